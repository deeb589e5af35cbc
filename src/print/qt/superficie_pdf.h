#pragma once
// The page surface of every PDF the program writes: it measures exactly as SuperficieQt on a
// 600 dpi PDF device (so lines and pages break as on paper) and writes the PDF itself, in the
// subsets of the very fonts it measured with, embedded, with the advances it measured.

#include "print/scrittura_pdf.h"
#include "superficie_qt.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vendrisa
{

class SuperficiePdf : public SuperficiePagina
{
public:
    // The PDF kept in memory, for Chiudi to give.
    explicit SuperficiePdf(SuperficieQt::Avviso avviso, const QPageLayout& pagina = PaginaPdf());
    // The PDF handed to uscita as it is written (see ScritturaPdf).
    SuperficiePdf(UscitaPdf& uscita, SuperficieQt::Avviso avviso,
                  const QPageLayout& pagina = PaginaPdf());
    SuperficiePdf(const SuperficiePdf&) = delete;
    SuperficiePdf& operator=(const SuperficiePdf&) = delete;

    // Every BeginDoc starts a new page; page numbers start again from 1.
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    int PageNumber() const override { return pagina_; }
    // Pages begun so far, over every document: the 0-based page the next one starts on.
    int PagineDispositivo() const { return pdf_.Pagine(); }
    int PageWidth() const override { return misure_.PageWidth(); }
    int PageHeight() const override { return misure_.PageHeight(); }

    void TextOut(int x, int y, const std::string& testo) override;
    void NuovaParte(ParteTesto p) override { pdf_.NuovoElemento(p); }
    void Arredo(bool si) override { pdf_.Arredo(si); }
    void NumeriDiPagina() { pdf_.NumeriDiPagina(); }
    int TextWidth(const std::string& testo) override { return misure_.TextWidth(testo); }
    int TextHeight(const std::string& testo) override { return misure_.TextHeight(testo); }

    std::string FontName() const override { return misure_.FontName(); }
    void SetFontName(const std::string& nome) override;
    int FontSize() const override { return misure_.FontSize(); }
    void SetFontSize(int punti) override;
    StileCarattere FontStyle() const override { return misure_.FontStyle(); }
    void SetFontStyle(StileCarattere s) override;

    void MessageBox(const std::string& testo, const std::string& titolo) override
    {
        misure_.MessageBox(testo, titolo);
    }

    // Ends the PDF (see ScritturaPdf::Chiudi): its bytes when it was kept in memory, empty
    // when it went to an output or no page was begun. A surface writes one PDF: after this,
    // BeginDoc, NewPage, EndDoc and Chiudi throw std::logic_error.
    std::string Chiudi(const std::string& titolo = {},
                       const std::vector<SegnalibroPdf>& indice = {});

private:
    SuperficiePdf(UscitaPdf* uscita, SuperficieQt::Avviso avviso, const QPageLayout& pagina);
    int FontAttuale();

    // Never opened: it only gives the page size and the font metrics of a PDF device.
    QBuffer nulla_;
    QPdfWriter dispositivo_;
    SuperficieQt misure_;
    double altezzaPunti_;
    ScritturaPdf pdf_;
    int pagina_ = 0;

    struct FontScritto {
        std::string nome;
        int pixel;
        StileCarattere stile;
        int indice; // in pdf_
    };
    std::vector<FontScritto> scritti_;
    // The tables of each face, read once (none for a face without TrueType outlines).
    std::map<QString, std::shared_ptr<const ProgrammaFont>> programmi_;
    int attuale_ = -1; // of the current font in pdf_, -1 until the next text needs it
};

} // namespace vendrisa
