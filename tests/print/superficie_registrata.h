#pragma once
// A page surface with fixed, simple metrics that records every call, so that layout tests can
// assert exact texts, positions, fonts and pages. For the tests and benchmarks only.
//
// Metrics: each byte has an advance at 10 points (10 units unless changed), scaled linearly
// with the font size (integer arithmetic on the sum); the text height is fixed whatever the
// size. A TextOut of "" is recorded like any other call, though a real device draws nothing.

#include "print/evento_superficie.h"
#include "print/superficie.h"

#include <array>
#include <string>
#include <vector>

namespace vendrisa
{

class SuperficieRegistrata : public SuperficiePagina
{
public:
    // Roughly A4 at 600 dpi; a text height of 93 gives a pitch of 111.
    explicit SuperficieRegistrata(int larghezzaPagina = 4960, int altezzaPagina = 7016,
                                  int altezzaTesto = 93);

    void ImpostaPagina(int larghezza, int altezza);
    void ImpostaAltezzaTesto(int altezza) { altezzaTesto_ = altezza; }
    // Advance of one byte at 10 points.
    void ImpostaAvanzamento(unsigned char c, int unita) { avanzamenti_[c] = unita; }

    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    int PageNumber() const override { return pagina_; }
    int PageWidth() const override { return larghezza_; }
    int PageHeight() const override { return altezza_; }

    void TextOut(int x, int y, const std::string& testo) override;
    int TextWidth(const std::string& testo) override;
    int TextHeight(const std::string& testo) override;

    std::string FontName() const override { return font_; }
    void SetFontName(const std::string& nome) override { font_ = nome; }
    int FontSize() const override { return dimensione_; }
    void SetFontSize(int punti) override { dimensione_ = punti; }
    StileCarattere FontStyle() const override { return stile_; }
    void SetFontStyle(StileCarattere s) override { stile_ = s; }

    void MessageBox(const std::string& testo, const std::string& titolo) override;

    const std::vector<EventoSuperficie>& Eventi() const { return eventi_; }
    // Only the TextOut calls, in order.
    std::vector<EventoSuperficie> Testi() const;
    // Only the TextOut calls with a non-empty text: what a device would show.
    std::vector<EventoSuperficie> TestiVisibili() const;
    int Conta(EventoSuperficie::Tipo tipo) const;
    long long Misurazioni() const { return misurazioni_; }
    long long CaratteriMisurati() const { return caratteriMisurati_; }
    void Azzera();

private:
    EventoSuperficie Evento(EventoSuperficie::Tipo tipo) const;

    int larghezza_;
    int altezza_;
    int altezzaTesto_;
    std::array<int, 256> avanzamenti_;
    int pagina_ = 0;
    std::string font_;
    int dimensione_ = 10;
    StileCarattere stile_ = StileCarattere::Normale;
    std::vector<EventoSuperficie> eventi_;
    long long misurazioni_ = 0;
    long long caratteriMisurati_ = 0;
};

} // namespace vendrisa
