/*
 * Writes PDF pages whose text is measured by a SuperficieQt on a PDF device that is never opened.
 * The font setters change the measuring surface and forget the current PDF font; the next TextOut
 * asks FontAttuale for it, which finds or registers the font in pdf_ with the measured advances.
 * Coordinates arrive in device pixels from the top of the page and leave in points from the
 * bottom. Chiudi drops the registered fonts along with the finished document.
 */
#include "superficie_pdf.h"

#include "card/qt/testo_qt.h"

#include <QRawFont>

#include <utility>

namespace vendrisa
{

namespace
{

// Turns device pixels into PDF points: at 600 dpi, 600 pixels give 72 points.
constexpr double PuntiPerPixel = 72.0 / RisoluzioneStampa;

// What a PDF embeds of a face; none without TrueType outlines.
std::shared_ptr<const ProgrammaFont> Programma(const QRawFont& f)
{
    auto p = std::make_shared<ProgrammaFont>();
    for (const char* tag :
         {"glyf", "loca", "head", "hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep", "OS/2", "post"}) {
        const QByteArray t = f.fontTable(tag);
        if (!t.isEmpty())
            p->tabelle.emplace(tag, t.toStdString());
    }
    // Outlines need both tables, glyf for the shapes and loca to find them. The null result is
    // kept by FontAttuale too, which then leaves the glyph indexes unset.
    if (!p->tabelle.count("glyf") || !p->tabelle.count("loca"))
        return nullptr;
    QString nome = f.familyName();
    const QString stile = f.styleName();
    if (!stile.isEmpty() && stile != QLatin1String("Regular"))
        nome += QLatin1Char('-') + stile;
    // Only ASCII letters, digits and hyphens stay in the name: "Times New Roman" with style "Bold"
    // becomes TimesNewRoman-Bold.
    for (const QChar c : nome) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            p->nome += static_cast<char>(c.unicode());
    }
    if (p->nome.empty())
        p->nome = "Font";
    return p;
}

// Hands the writer back so that it can be prepared inside the constructor's initialiser list,
// before misure_ takes its first metrics from it.
QPdfWriter& Preparato(QPdfWriter& pdf, const QPageLayout& pagina)
{
    PreparaPdf(pdf, pagina);
    return pdf;
}

} // namespace

SuperficiePdf::SuperficiePdf(SuperficieQt::Avviso avviso, const QPageLayout& pagina)
    : SuperficiePdf(nullptr, std::move(avviso), pagina)
{
}

SuperficiePdf::SuperficiePdf(UscitaPdf& uscita, SuperficieQt::Avviso avviso,
                             const QPageLayout& pagina)
    : SuperficiePdf(&uscita, std::move(avviso), pagina)
{
}

// Both public constructors end here, a null uscita meaning that the PDF stays in memory. The
// members depend on each other in declaration order: the page height is read after Preparato has
// set the page, and pdf_ then uses it.
SuperficiePdf::SuperficiePdf(UscitaPdf* uscita, SuperficieQt::Avviso avviso,
                             const QPageLayout& pagina)
    : dispositivo_(&nulla_),
      // The resolution and the page first: the surface measures on the device as it is when
      // built.
      misure_(Preparato(dispositivo_, pagina), std::move(avviso)),
      altezzaPunti_(dispositivo_.pageLayout().fullRectPoints().height()),
      pdf_(dispositivo_.pageLayout().fullRectPoints().width(), altezzaPunti_,
           ScritturaPdf::LivelloPredefinito, uscita)
{
}

void SuperficiePdf::BeginDoc()
{
    pdf_.IniziaPagina();
    pagina_ = 1;
}

void SuperficiePdf::NewPage()
{
    pdf_.IniziaPagina();
    ++pagina_;
}

void SuperficiePdf::EndDoc()
{
    pdf_.FinisciPagina();
    pagina_ = 0;
}

void SuperficiePdf::SetFontName(const std::string& nome)
{
    misure_.SetFontName(nome);
    attuale_ = -1;
}

void SuperficiePdf::SetFontSize(int punti)
{
    misure_.SetFontSize(punti);
    attuale_ = -1;
}

void SuperficiePdf::SetFontStyle(StileCarattere s)
{
    misure_.SetFontStyle(s);
    attuale_ = -1;
}

// Gives the index in pdf_ of the font now set, registering it at the first text that needs it; a
// font set but never written with is not added.
int SuperficiePdf::FontAttuale()
{
    if (attuale_ >= 0)
        return attuale_;
    const int pixel = misure_.PixelCarattere();
    const StileCarattere stile = misure_.FontStyle();
    const std::string nome = misure_.FontName();
    for (const FontScritto& f : scritti_) {
        if (f.pixel == pixel && f.stile == stile && f.nome == nome)
            return attuale_ = f.indice;
    }
    // The advances this font has on the device, and its glyphs.
    FontPdf f;
    f.stile = stile;
    // A 12 point font at 600 dpi has 100 pixels, and 100 * 72 / 600 gives 12 points again.
    f.dimensione = pixel * PuntiPerPixel;
    // Widths go in thousandths of the font size: an advance of 50 pixels in a 100 pixel font is
    // 500.
    for (int b = 0; b < 256; ++b)
        f.larghezze[static_cast<size_t>(b)] =
            misure_.Avanzamento(static_cast<unsigned char>(b)) * 1000.0 / pixel;
    f.ascendente = misure_.Ascendente() * 1000.0 / pixel;
    f.discendente = misure_.Discendente() * 1000.0 / pixel;
    const QRawFont& grezzo = misure_.FontMisurato();
    // The line break keeps family and style apart, so that two different pairs do not run together
    // into one key. Size is not in the key: every size of a face shares one set of tables.
    const QString faccia = grezzo.familyName() + QLatin1Char('\n') + grezzo.styleName();
    auto programma = programmi_.find(faccia);
    if (programma == programmi_.end())
        programma = programmi_.emplace(faccia, Programma(grezzo)).first;
    f.programma = programma->second;
    if (f.programma) {
        for (int b = 0; b < 256; ++b) {
            const QString c = DaCp1252(std::string(1, static_cast<char>(b)));
            // value(0) gives glyph 0 when the face returns no index for the character.
            f.glifi[static_cast<size_t>(b)] =
                static_cast<std::uint16_t>(grezzo.glyphIndexesForString(c).value(0));
        }
    }
    attuale_ = pdf_.NuovoFont(f);
    scritti_.push_back({nome, pixel, stile, attuale_});
    return attuale_;
}

void SuperficiePdf::TextOut(int x, int y, const std::string& testo)
{
    if (testo.empty() || !pdf_.PaginaAperta())
        return;
    // Placed by the top of the character cell: the baseline is an ascent lower.
    const int base = y + misure_.Ascendente();
    // The vertical axis is turned over: on a page 842 points high, a baseline 600 pixels down at
    // 600 dpi lies at 842 - 72 = 770 points.
    pdf_.Testo(FontAttuale(), x * PuntiPerPixel, altezzaPunti_ - base * PuntiPerPixel, testo);
}

std::string SuperficiePdf::Chiudi(const std::string& titolo,
                                  const std::vector<SegnalibroPdf>& indice)
{
    pagina_ = 0;
    std::string r = pdf_.Chiudi(titolo, indice);
    // The writer's fonts went with its document.
    scritti_.clear();
    attuale_ = -1;
    return r;
}

} // namespace vendrisa
