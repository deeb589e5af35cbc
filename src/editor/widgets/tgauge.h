#pragma once
// The fill gauge of the status bar: a yellow bar on white in a black frame, with the
// percentage drawn as the inverse of the pixels beneath.

#include <QImage>
#include <QSize>
#include <QWidget>

class QPaintEvent;

namespace vendrisa
{

class TGauge : public QWidget
{
    Q_OBJECT
public:
    explicit TGauge(QWidget* parent = nullptr);

    int Progress() const { return progress_; }
    // Values outside 0..100 are ignored: the last value stays.
    void setProgress(int v);

    // The gauge as painted at the given size.
    QImage disegna(QSize dimensione) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int progress_ = 25;
};

} // namespace vendrisa
