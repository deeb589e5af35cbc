#pragma once
// What the page layout needs of a printer, its canvas and its font. Device units are the
// printer's pixels of the printable area, origin top-left; text is placed by the top-left of
// its character cell. Text is Windows-1252 bytes.

#include <string>

namespace vendrisa
{

enum class StileCarattere { Normale, Grassetto, Corsivo };

// What a text is to a reader of the document's structure (a screen reader).
enum class ParteTesto { Paragrafo, Titolo, Etichetta };

class SuperficiePagina
{
public:
    virtual ~SuperficiePagina() = default;

    virtual void BeginDoc() = 0; // opens the document and starts page 1; PageNumber() == 1
    virtual void NewPage() = 0;  // ends the page, starts the next; the font is kept
    virtual void EndDoc() = 0;   // ends the last page; PageNumber() == 0
    virtual int PageNumber() const = 0;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;

    virtual void TextOut(int x, int y, const std::string& testo) = 0;
    virtual int TextWidth(const std::string& testo) = 0;  // sum of advances; 0 for ""
    virtual int TextHeight(const std::string& testo) = 0; // the font's cell height

    virtual std::string FontName() const = 0;
    virtual void SetFontName(const std::string& nome) = 0;
    virtual int FontSize() const = 0; // points
    virtual void SetFontSize(int punti) = 0;
    virtual StileCarattere FontStyle() const = 0;
    virtual void SetFontStyle(StileCarattere s) = 0;

    // For a surface that writes a tagged document; the others ignore them. NuovaParte: the
    // texts drawn from now on are one new part of the document. Arredo: while true, the texts
    // drawn are the page's furniture (a running header), outside the parts; the part they
    // interrupt goes on after.
    virtual void NuovaParte(ParteTesto) {}
    virtual void Arredo(bool) {}

    // Modal informational message with a single OK button; returns when acknowledged.
    virtual void MessageBox(const std::string& testo, const std::string& titolo) = 0;
};

} // namespace vendrisa
