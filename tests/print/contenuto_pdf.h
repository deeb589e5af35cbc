#pragma once
// The drawing of each page of a PDF: its content streams, decoded, through libqpdf. Two PDFs
// that draw the same texts at the same places in the same fonts give the same strings.

// Only the current interface of the library, without its transition warning.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>
#include <utility>
#include <vector>

namespace vendrisa::test
{

inline std::vector<std::string> ContenutiPagine(const std::string& pdf)
{
    QPDF documento;
    documento.processMemoryFile("pdf", pdf.data(), pdf.size());
    std::vector<std::string> pagine;
    for (QPDFPageObjectHelper& pagina : QPDFPageDocumentHelper(documento).getAllPages()) {
        Pl_Buffer buffer("pagina");
        pagina.pipeContents(&buffer);
        auto dati = buffer.getBufferSharedPointer();
        pagine.emplace_back(reinterpret_cast<const char*>(dati->getBuffer()), dati->getSize());
    }
    return pagine;
}

// Width and height of each page in points, from its media box.
inline std::vector<std::pair<double, double>> DimensioniPagine(const std::string& pdf)
{
    QPDF documento;
    documento.processMemoryFile("pdf", pdf.data(), pdf.size());
    std::vector<std::pair<double, double>> pagine;
    for (QPDFPageObjectHelper& pagina : QPDFPageDocumentHelper(documento).getAllPages()) {
        const auto r = pagina.getMediaBox().getArrayAsRectangle();
        pagine.emplace_back(r.urx - r.llx, r.ury - r.lly);
    }
    return pagine;
}

} // namespace vendrisa::test
