/*
 * Measures and draws text on a paged Qt device through one QPainter. Every font change goes
 * through AggiornaFont, which swaps in the metrics that both TextWidth and TextOut use, so
 * measuring works while the device is still closed. The first BeginDoc opens the device, later
 * ones only add a page, and Chiudi ends the job. Characters that the text layout treats apart are
 * measured and drawn glyph by glyph from the raw font.
 */
#include "superficie_qt.h"

#include "card/qt/testo_qt.h"

#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vendrisa
{

QPageLayout PaginaPdf()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void PreparaPdf(QPdfWriter& pdf, const QPageLayout& pagina)
{
    pdf.setResolution(RisoluzioneStampa);
    QPageLayout l = pagina;
    // The minimum is lowered first, since a page layout in standard mode refuses margins below it.
    // The caller's layout is left as it was.
    l.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    l.setMargins(QMarginsF(0, 0, 0, 0));
    pdf.setPageLayout(l);
}

SuperficieQt::SuperficieQt(QPagedPaintDevice& dispositivo, Avviso avviso)
    : dispositivo_(dispositivo), avviso_(std::move(avviso))
{
    // Sets corrente_ and the metrics, which the measuring methods use without checking that they
    // exist.
    AggiornaFont();
}

SuperficieQt::~SuperficieQt()
{
    // Covers a surface dropped without Chiudi, for instance after an exception; a failure reported
    // by end() is lost here.
    if (painter_.isActive())
        painter_.end();
}

// Ends the job and tells whether the device took it; a surface that never began a page has nothing
// to end and gives true.
bool SuperficieQt::Chiudi()
{
    pagina_ = 0;
    if (!painter_.isActive())
        return true;
    return painter_.end();
}

void SuperficieQt::BeginDoc()
{
    // The painter stays active between print-outs. Opening it already gives the first page, so
    // newPage is called only from the second print-out on.
    if (!painter_.isActive()) {
        if (!painter_.begin(&dispositivo_))
            throw std::runtime_error("Impossibile avviare la stampa");
    } else if (!dispositivo_.newPage()) {
        throw std::runtime_error("Impossibile avviare una nuova pagina di stampa");
    }
    pagina_ = 1;
    ++pagineDispositivo_;
    painter_.setFont(font_);
}

void SuperficieQt::NewPage()
{
    if (!dispositivo_.newPage())
        throw std::runtime_error("Impossibile avviare una nuova pagina di stampa");
    ++pagina_;
    ++pagineDispositivo_;
    painter_.setFont(font_);
}

void SuperficieQt::EndDoc()
{
    // Only the page number is reset; the device stays open for another BeginDoc until Chiudi.
    pagina_ = 0;
}

int SuperficieQt::PageWidth() const
{
    return dispositivo_.width();
}
int SuperficieQt::PageHeight() const
{
    return dispositivo_.height();
}

// Control codes, DEL, the range 0x80 to 0x9F and the soft hyphen. TextOut, TextWidth and
// Avanzamento must all choose by this same test, or drawn and measured widths would part.
bool SuperficieQt::PerGlifo(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0xAD;
}

// Built when first needed and dropped by AggiornaFont, so the reference holds only until the font
// is next set.
const QRawFont& SuperficieQt::FontGrezzo()
{
    if (!grezzo_)
        grezzo_.emplace(QRawFont::fromFont(font_));
    return *grezzo_;
}

void SuperficieQt::TextOut(int x, int y, const std::string& testo)
{
    if (testo.empty() || !painter_.isActive())
        return;
    // Qt places text by its baseline; the layout gives the top of the character cell.
    const int base = y + metriche_->ascent();
    const QString t = DaCp1252(testo);
    if (std::none_of(t.begin(), t.end(), PerGlifo)) {
        painter_.drawText(QPoint(x, base), t);
        return;
    }
    // Runs of ordinary text as usual, the others glyph by glyph, advancing by what each
    // measures, so that the drawing matches TextWidth.
    qreal xc = x;
    qsizetype inizio = 0;
    // Draws the pending ordinary text from inizio up to fine and moves xc past it. For "ab", a tab
    // and "cd", it is called with 2 before the tab's glyph, then with 5 after the loop, when
    // inizio is 3.
    auto corsa = [&](qsizetype fine) {
        if (fine > inizio) {
            const QString parte = t.mid(inizio, fine - inizio);
            painter_.drawText(QPointF(xc, base), parte);
            xc += metricheF_->horizontalAdvance(parte);
        }
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!PerGlifo(t.at(i)))
            continue;
        corsa(i);
        inizio = i + 1;
        const QRawFont& f = FontGrezzo();
        const QList<quint32> glifi = f.glyphIndexesForString(QString(t.at(i)));
        if (glifi.isEmpty())
            continue;
        QGlyphRun glifo;
        glifo.setRawFont(f);
        glifo.setGlyphIndexes(glifi);
        glifo.setPositions({QPointF(0, 0)});
        painter_.drawGlyphRun(QPointF(xc, base), glifo);
        xc += f.advancesForGlyphIndexes(glifi).value(0).x();
    }
    corsa(t.size());
}

int SuperficieQt::TextWidth(const std::string& testo)
{
    if (testo.empty())
        return 0;
    const QString t = DaCp1252(testo);
    if (std::none_of(t.begin(), t.end(), PerGlifo)) {
        // What QFontMetrics::horizontalAdvance gives: the sum of the advances, rounded once.
        std::int64_t somma = 0;
        // Pairs byte i of testo with character i of t, which relies on DaCp1252 giving one
        // character for each byte.
        for (qsizetype i = 0; i < t.size(); ++i)
            somma +=
                Avanzamento64(static_cast<unsigned char>(testo[static_cast<size_t>(i)]), t.at(i));
        // The sum is in 64ths of a pixel, and adding 32 rounds it to the nearest: 1000 gives 1032
        // >> 6 = 16, for 15.625 pixels.
        return static_cast<int>((somma + 32) >> 6);
    }
    qreal w = 0;
    qsizetype inizio = 0;
    // Goes one step past the end so that the last run of ordinary text is added as well. Rounding
    // waits until the whole width is summed.
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i < t.size() && !PerGlifo(t.at(i)))
            continue;
        if (i > inizio)
            w += metricheF_->horizontalAdvance(t.mid(inizio, i - inizio));
        if (i < t.size())
            w += AvanzamentoGlifo(t.at(i));
        inizio = i + 1;
    }
    return qRound(w);
}

std::int32_t SuperficieQt::Avanzamento64(unsigned char byte, QChar c)
{
    std::int32_t& a = corrente_->avanzamenti[byte];
    if (a < 0)
        a = static_cast<std::int32_t>(qRound64(metricheF_->horizontalAdvance(QString(c)) * 64));
    return a;
}

qreal SuperficieQt::AvanzamentoGlifo(QChar c)
{
    const QRawFont& f = FontGrezzo();
    return f.advancesForGlyphIndexes(f.glyphIndexesForString(QString(c))).value(0).x();
}

double SuperficieQt::Avanzamento(unsigned char byte)
{
    const QChar c = DaCp1252(std::string(1, static_cast<char>(byte))).at(0);
    return PerGlifo(c) ? AvanzamentoGlifo(c) : Avanzamento64(byte, c) / 64.0;
}

// The height of the character cell, the same for any text, even an empty one.
int SuperficieQt::TextHeight(const std::string&)
{
    return metriche_->ascent() + metriche_->descent();
}

void SuperficieQt::SetFontName(const std::string& nome)
{
    nome_ = nome;
    AggiornaFont();
}

void SuperficieQt::SetFontSize(int punti)
{
    punti_ = punti;
    AggiornaFont();
}

void SuperficieQt::SetFontStyle(StileCarattere s)
{
    stile_ = s;
    AggiornaFont();
}

void SuperficieQt::AggiornaFont()
{
    // Points become device pixels: 10 points at 600 dpi are 83.33, rounded to 83. The floor of 1
    // keeps the size valid for setPixelSize, which refuses zero.
    const int pixel = qMax(1, qRound(punti_ * dispositivo_.logicalDpiY() / 72.0));
    corrente_ = nullptr;
    // A font used before comes back with the advances already measured for it, so switching
    // between a few fonts does not measure them again.
    for (const auto& u : usati_) {
        if (u->pixel == pixel && u->stile == stile_ && u->nome == nome_)
            corrente_ = u.get();
    }
    if (!corrente_) {
        QFont f(DaCp1252(nome_));
        f.setPixelSize(pixel);
        f.setBold(stile_ == StileCarattere::Grassetto);
        f.setItalic(stile_ == StileCarattere::Corsivo);
        // Widths must be plain sums of advances, as the reflow and the centring expect.
        f.setKerning(false);
        f.setStyleStrategy(QFont::PreferNoShaping);
        // Measured on the device itself, never on the screen.
        auto u = std::unique_ptr<FontUsato>(new FontUsato{nome_,
                                                          pixel,
                                                          stile_,
                                                          f,
                                                          QFontMetrics(f, &dispositivo_),
                                                          QFontMetricsF(f, &dispositivo_),
                                                          {}});
        u->avanzamenti.fill(-1);
        // Taken before the move; the object itself stays where it is on the heap, so corrente_
        // remains valid while usati_ grows.
        corrente_ = u.get();
        usati_.push_back(std::move(u));
    }
    font_ = corrente_->font;
    metriche_.emplace(corrente_->metriche);
    metricheF_.emplace(corrente_->metricheF);
    // The raw font belongs to the previous font; FontGrezzo makes a new one on demand.
    grezzo_.reset();
    // A font changed in the middle of a page must reach the painter now; before BeginDoc there is
    // none active, and BeginDoc sets the font itself.
    if (painter_.isActive())
        painter_.setFont(font_);
}

void SuperficieQt::MessageBox(const std::string& testo, const std::string& titolo)
{
    if (avviso_)
        avviso_(testo, titolo);
}

} // namespace vendrisa
