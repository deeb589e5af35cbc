#include "righe_memo.h"

#include "card/qt/testo_qt.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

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
    g.margine = 4;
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
    QString testo;
    for (const std::string& r : righe) {
        testo += DaCp1252(r);
        testo += QLatin1Char('\n');
    }
    // The memo's own document splits the text into blocks (a stray CR ends one too).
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

Scheda SchedaDopoApertura(Scheda scheda)
{
    const GeometriaMemo g = GeometriaMemoFinestraNuova();
    for (Righe& r : scheda.memo)
        r = RigheDopoApertura(r, g);
    return scheda;
}

} // namespace vendrisa
