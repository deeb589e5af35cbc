#include "righe_memo.h"

#include "card/qt/testo_qt.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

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

// The width QPlainTextDocumentLayout gives each line of a block.
qreal LarghezzaRiga(const GeometriaMemo& g)
{
    qreal w = g.larghezza <= 0 ? qreal(INT_MAX) : qreal(g.larghezza);
    w -= 2 * g.margine;
    if (g.opzione.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        w -= QFontMetrics(g.font).horizontalAdvance(QChar(0x21B5));
    return w;
}

void Impagina(QTextLayout& layout, const GeometriaMemo& g)
{
    layout.setTextOption(g.opzione);
    const qreal w = LarghezzaRiga(g);
    layout.beginLayout();
    for (QTextLine riga = layout.createLine(); riga.isValid(); riga = layout.createLine())
        riga.setLineWidth(w);
    layout.endLayout();
}

} // namespace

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
    const qreal spazio = LarghezzaRiga(g) - metriche.height();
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
