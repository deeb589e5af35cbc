#pragma once
// The Qt page surface that also counts the device pages begun, so that each card's first page
// is known for the PDF outline.

#include "print/qt/superficie_qt.h"

namespace vendrisa::cli
{

class SuperficieQtContata : public SuperficieQt
{
public:
    using SuperficieQt::SuperficieQt;

    // Device pages begun so far: the 0-based page where the next document begins.
    int pagineIniziate() const { return pagine_; }

    void BeginDoc() override
    {
        SuperficieQt::BeginDoc();
        ++pagine_;
    }
    void NewPage() override
    {
        SuperficieQt::NewPage();
        ++pagine_;
    }

private:
    int pagine_ = 0;
};

} // namespace vendrisa::cli
