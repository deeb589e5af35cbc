#pragma once
// A print-out laid out against another surface's measurements and kept, so that the device it
// is meant for is opened only once the whole print-out has been laid out, and then drawn on it
// exactly as laid out.

#include "evento_superficie.h"
#include "superficie.h"

#include <string>
#include <vector>

namespace vendrisa
{

// The pages of copie copies of a print-out of pagine pages, in the order they come out: whole
// copies one after the other (fascicolate) or each page that many times, all reversed when
// inversa. Pages count from 1.
std::vector<int> OrdineDellePagine(int pagine, int copie, bool fascicolate, bool inversa);

class SuperficieDifferita : public SuperficiePagina
{
public:
    // misure gives the page size, the font handling, every measurement and the message box;
    // nothing is drawn on it and it is never opened.
    explicit SuperficieDifferita(SuperficiePagina& misure) : misure_(misure) {}

    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    int PageNumber() const override { return pagina_; }
    int PageWidth() const override { return misure_.PageWidth(); }
    int PageHeight() const override { return misure_.PageHeight(); }

    void TextOut(int x, int y, const std::string& testo) override;
    void NuovaParte(ParteTesto p) override
    {
        parte_ = p;
        nuovaParte_ = true;
    }
    void Arredo(bool si) override { arredo_ = si; }
    int TextWidth(const std::string& testo) override { return misure_.TextWidth(testo); }
    int TextHeight(const std::string& testo) override { return misure_.TextHeight(testo); }

    std::string FontName() const override { return misure_.FontName(); }
    void SetFontName(const std::string& nome) override { misure_.SetFontName(nome); }
    int FontSize() const override { return misure_.FontSize(); }
    void SetFontSize(int punti) override { misure_.SetFontSize(punti); }
    StileCarattere FontStyle() const override { return misure_.FontStyle(); }
    void SetFontStyle(StileCarattere s) override { misure_.SetFontStyle(s); }

    // Shown at once: it belongs to the layout, not to the device.
    void MessageBox(const std::string& testo, const std::string& titolo) override
    {
        misure_.MessageBox(testo, titolo);
    }

    // Draws what was laid out on destinazione: its documents, pages and texts, each text in
    // the font it was laid out in. Exceptions of destinazione pass through.
    void Riproduci(SuperficiePagina& destinazione) const;

    // Pages laid out (of the last document), and the texts of one of them drawn on
    // destinazione's current page, for copies and page orders the layout knows nothing of.
    int Pagine() const;
    void RiproduciPagina(int pagina, SuperficiePagina& destinazione) const;

    const std::vector<EventoSuperficie>& Eventi() const { return eventi_; }

private:
    void Registra(EventoSuperficie::Tipo tipo, int x = 0, int y = 0, std::string testo = {});
    static void Disegna(const EventoSuperficie& e, SuperficiePagina& destinazione);

    SuperficiePagina& misure_;
    int pagina_ = 0;
    ParteTesto parte_ = ParteTesto::Paragrafo;
    bool nuovaParte_ = false;
    bool arredo_ = false;
    std::vector<EventoSuperficie> eventi_;
};

} // namespace vendrisa
