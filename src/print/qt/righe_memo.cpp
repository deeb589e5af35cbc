#include "righe_memo.h"

#include "card/qt/testo_qt.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <climits>

namespace vendrisa
{

namespace
{

bool StessaOpzione(const QTextOption& a, const QTextOption& b)
{
    return a.wrapMode() == b.wrapMode() && a.flags() == b.flags() &&
           a.tabStopDistance() == b.tabStopDistance() && a.alignment() == b.alignment() &&
           a.textDirection() == b.textDirection();
}

void Impagina(QTextLayout& layout, const GeometriaMemo& g)
{
    ImpaginaBloccoMemo(layout, layout.text(), g.opzione, LarghezzaRigaMemo(g), 0);
}

bool InizioDopoSpazi(const QString& t, int p)
{
    return p > 0 && p < t.size() && t.at(p - 1) == QLatin1Char(' ') && t.at(p) != QLatin1Char(' ');
}

int Fine(const QTextLine& riga)
{
    return riga.textStart() + riga.textLength();
}

// Gives riga the width at which it ends at fine. riga now ends beyond fine, at larghezza.
void FiniscaA(QTextLine& riga, const QString& t, int fine, qreal larghezza)
{
    const int inizio = riga.textStart();
    int contenuto = fine;
    while (contenuto > inizio && t.at(contenuto - 1) == QLatin1Char(' '))
        --contenuto;
    // The words up to the blanks fit, the first grapheme after them does not: a width a little
    // over the words' own leaves room for the last glyph's overhang, and the blanks and the
    // next letter (more than two pixels together) stay out.
    const qreal parole = riga.cursorToX(contenuto) - riga.cursorToX(inizio);
    riga.setLineWidth(parole + 2);
    if (Fine(riga) == fine)
        return;
    // Otherwise the width is searched for: where a line ends grows with its width.
    qreal basso = 0, alto = larghezza;
    for (int i = 0; i < 30; ++i) {
        const qreal mezzo = (basso + alto) / 2;
        riga.setLineWidth(mezzo);
        const int f = Fine(riga);
        if (f == fine)
            return;
        (f < fine ? basso : alto) = mezzo;
    }
    // No width ends the line there (a grapheme without width follows the blanks): the nearest
    // end beyond it.
    riga.setLineWidth(alto);
}

} // namespace

qreal LarghezzaRigaMemo(const GeometriaMemo& g)
{
    qreal w = g.larghezza <= 0 ? qreal(INT_MAX) : qreal(g.larghezza);
    w -= 2 * g.margine;
    if (g.opzione.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        w -= QFontMetrics(g.font).horizontalAdvance(QChar(0x21B5));
    return w;
}

void ImpaginaBloccoMemo(QTextLayout& layout, const QString& t, const QTextOption& opzione,
                        qreal larghezza, qreal margine)
{
    // Each line is laid out where any grapheme may end it, then pulled back to the last run
    // of blanks in it, when there is one; a line without one holds a word longer than the
    // line, which is cut where the line is full.
    QTextOption o = opzione;
    const bool aCapo =
        o.wrapMode() != QTextOption::NoWrap && o.wrapMode() != QTextOption::ManualWrap;
    if (aCapo)
        o.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(o);
    qreal altezza = 0;
    layout.beginLayout();
    for (QTextLine riga = layout.createLine(); riga.isValid(); riga = layout.createLine()) {
        riga.setLeadingIncluded(true);
        riga.setLineWidth(larghezza);
        const int fine = Fine(riga);
        if (aCapo && fine > riga.textStart() && fine < t.size() &&
            t.at(fine - 1) != QLatin1Char(' ')) {
            // Blanks that open the line do not end it: a line of blanks alone would only
            // push the word on.
            int primaParola = riga.textStart();
            while (primaParola < fine && t.at(primaParola) == QLatin1Char(' '))
                ++primaParola;
            int b = fine - 1;
            while (b > primaParola && !InizioDopoSpazi(t, b))
                --b;
            if (b > primaParola)
                FiniscaA(riga, t, b, larghezza);
        }
        // Placed as a plain text edit places its lines.
        riga.setPosition(QPointF(margine, altezza));
        altezza += riga.height();
        if (riga.leading() < 0)
            altezza += qCeil(riga.leading());
    }
    layout.endLayout();
}

bool GeometriaMemo::operator==(const GeometriaMemo& o) const
{
    return larghezza == o.larghezza && margine == o.margine && font == o.font &&
           StessaOpzione(opzione, o.opzione);
}

QFont CarattereMemo()
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(15);
    f.setWeight(QFont::Normal);
    f.setStyle(QFont::StyleNormal);
    f.setStretch(QFont::Unstretched);
    f.setUnderline(false);
    f.setStrikeOut(false);
    f.setOverline(false);
    f.setFixedPitch(false);
    f.setKerning(true);
    f.setCapitalization(QFont::MixedCase);
    f.setLetterSpacing(QFont::PercentageSpacing, 100);
    f.setWordSpacing(0);
    f.setStyleStrategy(QFont::PreferDefault);
    // Full hinting rounds every advance to a whole pixel; a desktop that asks for it would
    // break the lines elsewhere.
    f.setHintingPreference(QFont::PreferVerticalHinting);
    // Nothing left for a parent's or the application's font to fill in.
    f.setResolveMask(QFont::AllPropertiesResolved);
    return f;
}

GeometriaMemo GeometriaMemoFinestraNuova()
{
    GeometriaMemo g;
    g.larghezza = LarghezzaMemoFinestraNuova;
    g.font = CarattereMemo();
    // A plain text edit's own defaults.
    g.opzione.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    g.opzione.setTextDirection(Qt::LeftToRight);
    g.margine = MargineDocumentoMemo;
    return g;
}

QStringList RigheBlocco(const QString& blocco, const GeometriaMemo& g)
{
    QTextLayout layout(blocco, g.font);
    Impagina(layout, g);
    QStringList righe;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine riga = layout.lineAt(i);
        righe << blocco.mid(riga.textStart(), riga.textLength());
    }
    return righe;
}

int NumeroRigheBlocco(const QString& blocco, const GeometriaMemo& g)
{
    QTextLayout layout(blocco, g.font);
    Impagina(layout, g);
    return layout.lineCount();
}

Righe RigheDopoApertura(const Righe& righe, const GeometriaMemo& g)
{
    // The memo's own document splits the text into blocks; only a stray CR ends one inside a
    // stored line.
    const bool conCr = std::any_of(righe.begin(), righe.end(), [](const std::string& r) {
        return r.find('\r') != std::string::npos;
    });
    if (conCr) {
        QString testo;
        for (const std::string& r : righe) {
            AggiungiCp1252(testo, r);
            testo += QLatin1Char('\n');
        }
        QTextDocument documento;
        documento.setPlainText(testo);
        Righe out;
        for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
            for (const QString& riga : RigheBlocco(b.text(), g))
                out.push_back(ACp1252(riga).value_or(std::string()));
        }
        if (!out.empty() && out.back().empty())
            out.pop_back();
        return out;
    }
    // Each stored line is a block; the block after the last line break is empty and reports
    // no line. A line that is plainly narrower than the memo stays one line, as the layout
    // would leave it: measured without the line breaking, with room left for the last glyph's
    // overhang. Characters the layout treats apart (tabs, soft hyphens, controls) always go
    // through the layout.
    const QFontMetricsF metriche(g.font);
    const qreal spazio = LarghezzaRigaMemo(g) - metriche.height();
    Righe out;
    out.reserve(righe.size());
    QString t;
    for (const std::string& r : righe) {
        t.clear();
        AggiungiCp1252(t, r);
        const bool semplice = std::none_of(t.begin(), t.end(), [](QChar c) {
            return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) ||
                   c.unicode() == 0xad;
        });
        if (semplice && (t.isEmpty() || metriche.horizontalAdvance(t) <= spazio)) {
            out.push_back(ACp1252(t).value_or(std::string()));
            continue;
        }
        for (const QString& riga : RigheBlocco(t, g))
            out.push_back(ACp1252(riga).value_or(std::string()));
    }
    return out;
}

Scheda SchedaDopoApertura(Scheda scheda)
{
    const GeometriaMemo g = GeometriaMemoFinestraNuova();
    for (Righe& r : scheda.memo)
        r = RigheDopoApertura(r, g);
    return scheda;
}

} // namespace vendrisa
