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

#include <map>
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

// An object as text, whatever the numbers of the objects it reaches: what it refers to is
// written out in its place (a stream as its dictionary and its decoded data), a page as its
// index, and the way back up (/P, /Parent) and the parent tree are left out.
inline std::string Disteso(QPDFObjectHandle o, const std::map<QPDFObjGen, int>& pagine,
                           int profondita = 0)
{
    if (profondita > 64)
        return "...";
    if (o.isIndirect()) {
        const auto p = pagine.find(o.getObjGen());
        if (p != pagine.end())
            return "page " + std::to_string(p->second);
    }
    if (o.isArray()) {
        std::string r = "[";
        for (int i = 0; i < o.getArrayNItems(); ++i)
            r += Disteso(o.getArrayItem(i), pagine, profondita + 1) + " ";
        return r + "]";
    }
    if (o.isDictionary() || o.isStream()) {
        QPDFObjectHandle d = o.isStream() ? o.getDict() : o;
        std::string r = "<<";
        for (const std::string& k : d.getKeys()) {
            if (k == "/P" || k == "/Parent" || k == "/ParentTree" || k == "/Length")
                continue;
            r += k + " " + Disteso(d.getKey(k), pagine, profondita + 1);
        }
        r += ">>";
        if (o.isStream()) {
            const auto b = o.getStreamData(qpdf_dl_generalized);
            r += "stream:" +
                 std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
        }
        return r;
    }
    return o.unparse();
}

// The fonts of every page and the structure tree, as Disteso writes them.
inline std::string FontEStruttura(const std::string& pdf)
{
    QPDF documento;
    documento.processMemoryFile("pdf", pdf.data(), pdf.size());
    std::map<QPDFObjGen, int> pagine;
    std::vector<QPDFPageObjectHelper> elenco = QPDFPageDocumentHelper(documento).getAllPages();
    for (size_t i = 0; i < elenco.size(); ++i)
        pagine.emplace(elenco[i].getObjectHandle().getObjGen(), static_cast<int>(i));
    std::string r;
    for (QPDFPageObjectHelper& pagina : elenco)
        r += "fonts: " +
             Disteso(pagina.getObjectHandle().getKey("/Resources").getKey("/Font"), pagine) + "\n";
    QPDFObjectHandle radice = documento.getRoot();
    for (const char* chiave : {"/StructTreeRoot", "/MarkInfo", "/Lang", "/OutputIntents"})
        r += std::string(chiave) + ": " + Disteso(radice.getKey(chiave), pagine) + "\n";
    return r;
}

} // namespace vendrisa::test
