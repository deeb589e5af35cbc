#pragma once
// The display lines of a memo, computed without a window: the editor's memo and vd4 use this one
// function, so that a card prints the same whether it was opened in the editor or not.

#include "card/scheda.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextOption>

class QTextLayout;

namespace vendrisa
{

// The memo's geometry, the same on every desktop. The editor draws its memos with a style of its
// own (a frame of CorniceMemo pixels on each side, a vertical scroll bar of BarraMemo pixels,
// always shown, no spacing between them) and lays their text out at LarghezzaViewportMemo of
// the memo's outer width, whatever the desktop's style, theme, style sheet or screen resolution
// say; the text keeps MargineDocumentoMemo on both sides of every line. So the lines follow the
// memo's outer width alone, and vd4 can compute them without a window.
inline constexpr int CorniceMemo = 1;
inline constexpr int BarraMemo = 14;
inline constexpr qreal MargineDocumentoMemo = 4;
constexpr int LarghezzaViewportMemo(int larghezzaEsterna)
{
    return larghezzaEsterna - 2 * CorniceMemo - BarraMemo;
}

// What a memo's display lines depend on besides its text.
struct GeometriaMemo {
    int larghezza = 0; // viewport width in pixels; 0 or less means no wrapping
    QFont font;
    QTextOption opzione;
    qreal margine = MargineDocumentoMemo; // the document margin, on both sides of every line
    bool operator==(const GeometriaMemo& o) const;
    bool operator!=(const GeometriaMemo& o) const { return !(*this == o); }
};

// The window opens 640 pixels wide and every memo fills the width of its page (the notebooks
// draw no frame around their pages).
inline constexpr int LarghezzaFinestraNuova = 640;
inline constexpr int LarghezzaMemoFinestraNuova = LarghezzaViewportMemo(LarghezzaFinestraNuova);

// The memos' font: "Arial" (a sans serif of Arial's metrics where it is missing) at 15 pixels,
// every property set, so that nothing of it comes from the desktop's font, and hinted the same
// way on every screen (how the glyphs are hinted changes their advances).
QFont CarattereMemo();
// Every memo as a freshly opened window shows it.
GeometriaMemo GeometriaMemoFinestraNuova();

// The width of every line of a memo's block: the viewport less the document margins.
qreal LarghezzaRigaMemo(const GeometriaMemo& g);

// Lays a block's text out into display lines as the memo breaks them: a line ends after a
// run of blanks (the space, code 32) and nowhere else, except inside a word longer than the
// line, which is cut where the line is full. Hyphens, soft hyphens and every other character
// stay inside their word, so a word typed without a blank is never split where a blank would
// be put back when the lines are joined. The lines stand at x = margine, one under the other
// as a plain text edit stacks them. testo is the layout's text (a document block's layout
// does not hold it); opzione gives everything but where lines may end.
void ImpaginaBloccoMemo(QTextLayout& layout, const QString& testo, const QTextOption& opzione,
                        qreal larghezza, qreal margine);

// One block (text without line breaks) broken into display lines as the memo breaks it.
QStringList RigheBlocco(const QString& blocco, const GeometriaMemo& g);
int NumeroRigheBlocco(const QString& blocco, const GeometriaMemo& g);

// The lines a memo reports after it was set from righe (each appended as a line of its own),
// at geometry g: every stored line longer than the memo's width comes back as several.
Righe RigheDopoApertura(const Righe& righe, const GeometriaMemo& g);

// The card as a freshly opened window holds it: its memos' lines at GeometriaMemoFinestraNuova.
Scheda SchedaDopoApertura(Scheda scheda);

} // namespace vendrisa
