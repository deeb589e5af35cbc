#pragma once
// The display lines of a memo, computed without a window: the editor's memo and vd4 use this one
// function, so that a card prints the same whether it was opened in the editor or not.

#include "card/scheda.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextOption>

namespace vendrisa
{

// What a memo's display lines depend on besides its text.
struct GeometriaMemo {
    int larghezza = 0; // viewport width in pixels; 0 or less means no wrapping
    QFont font;
    QTextOption opzione;
    qreal margine = 4; // the document margin, on both sides of every line
    bool operator==(const GeometriaMemo& o) const;
    bool operator!=(const GeometriaMemo& o) const { return !(*this == o); }
};

// The window opens 640 pixels wide and every memo fills the width of its page (the notebooks
// draw no frame around their pages): 640 less the memo's frame (1 pixel on each side) less the
// vertical scroll bar, always shown (14 pixels in Qt's Fusion style).
inline constexpr int LarghezzaFinestraNuova = 640;
inline constexpr int LarghezzaMemoFinestraNuova = LarghezzaFinestraNuova - 2 * 1 - 14;

// The memos' font: "Arial" (a sans serif of Arial's metrics where it is missing) at 15 pixels.
QFont CarattereMemo();
// Every memo as a freshly opened window shows it.
GeometriaMemo GeometriaMemoFinestraNuova();

// One block (text without line breaks) broken into display lines as the memo breaks it.
QStringList RigheBlocco(const QString& blocco, const GeometriaMemo& g);
int NumeroRigheBlocco(const QString& blocco, const GeometriaMemo& g);

// The lines a memo reports after it was set from righe (each appended as a line of its own),
// at geometry g: every stored line longer than the memo's width comes back as several.
Righe RigheDopoApertura(const Righe& righe, const GeometriaMemo& g);

// The card as a freshly opened window holds it: its memos' lines at GeometriaMemoFinestraNuova.
Scheda SchedaDopoApertura(Scheda scheda);

} // namespace vendrisa
