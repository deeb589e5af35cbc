#pragma once
// The page surface over a QPainter on a paged device (QPrinter or QPdfWriter). Device units
// are the device's pixels; font sizes are points scaled by the device's vertical dpi.

#include "print/superficie.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPdfWriter;

namespace vendrisa
{

// A4 portrait with no page margins: the layout keeps its own margins and a PDF page has no
// unprintable area.
QPageLayout PaginaPdf();
// 600 dpi and the page given (margins always none): every PDF the program writes.
void PreparaPdf(QPdfWriter& pdf, const QPageLayout& pagina = PaginaPdf());
inline constexpr int RisoluzioneStampa = 600;

class SuperficieQt : public SuperficiePagina
{
public:
    using Avviso = std::function<void(const std::string& testo, const std::string& titolo)>;

    SuperficieQt(QPagedPaintDevice& dispositivo, Avviso avviso);
    ~SuperficieQt() override; // ends the painter if still open
    SuperficieQt(const SuperficieQt&) = delete;
    SuperficieQt& operator=(const SuperficieQt&) = delete;

    // Ends the painter; false if the device reported a failure.
    bool Chiudi();

    // A BeginDoc with no painter open opens it (page 1); a later one, after EndDoc, starts a new
    // device page for the next document, whose page numbers start again from 1.
    // Throws std::runtime_error when the device cannot be opened.
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override; // keeps the painter for a following BeginDoc
    int PageNumber() const override { return pagina_; }
    // Device pages begun so far, over every document: the 0-based page the next one starts on.
    int PagineDispositivo() const { return pagineDispositivo_; }
    int PageWidth() const override;
    int PageHeight() const override;

    void TextOut(int x, int y, const std::string& testo) override;
    int TextWidth(const std::string& testo) override;
    int TextHeight(const std::string& testo) override;

    std::string FontName() const override { return nome_; }
    void SetFontName(const std::string& nome) override;
    int FontSize() const override { return punti_; }
    void SetFontSize(int punti) override;
    StileCarattere FontStyle() const override { return stile_; }
    void SetFontStyle(StileCarattere s) override;

    void MessageBox(const std::string& testo, const std::string& titolo) override;

    const QFont& Font() const { return font_; }
    // What the surface measures of its current font, for a writer that draws elsewhere.
    int PixelCarattere() const { return corrente_->pixel; }
    int Ascendente() const { return metriche_->ascent(); }
    int Discendente() const { return metriche_->descent(); }
    // The advance of one byte in pixels, as TextWidth counts it.
    double Avanzamento(unsigned char byte);
    // The font face the current font measures with: its tables and its glyphs.
    const QRawFont& FontMisurato() { return FontGrezzo(); }

private:
    void AggiornaFont();
    // Characters Qt would not draw as themselves (a tab to a tab stop, a soft hyphen or a
    // control character as nothing): these go through their glyph in the font.
    static bool PerGlifo(QChar c);
    const QRawFont& FontGrezzo();
    // The advance of an ordinary character in 1/64 pixel, from the current font's table.
    std::int32_t Avanzamento64(unsigned char byte, QChar c);
    // The advance of a character drawn through its glyph (see PerGlifo), in pixels.
    qreal AvanzamentoGlifo(QChar c);

    QPagedPaintDevice& dispositivo_;
    Avviso avviso_;
    QPainter painter_;
    int pagina_ = 0;
    int pagineDispositivo_ = 0;
    std::string nome_ = "Arial";
    int punti_ = 10;
    StileCarattere stile_ = StileCarattere::Normale;
    QFont font_;
    std::optional<QFontMetrics> metriche_;
    std::optional<QFontMetricsF> metricheF_;
    std::optional<QRawFont> grezzo_; // built on the first character that needs it

    // Every font the surface has used, with the advance of each character in 1/64 pixel
    // (-1: not measured yet). Widths are plain sums of advances (no kerning, no shaping), so a
    // text is measured from the table instead of laying it out again: the reflow measures many
    // prefixes of each line.
    struct FontUsato {
        std::string nome;
        int pixel;
        StileCarattere stile;
        QFont font;
        QFontMetrics metriche;
        QFontMetricsF metricheF;
        std::array<std::int32_t, 256> avanzamenti;
    };
    std::vector<std::unique_ptr<FontUsato>> usati_;
    FontUsato* corrente_ = nullptr;
};

} // namespace vendrisa
