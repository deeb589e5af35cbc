#pragma once
// Where a window goes on the screens: its whole frame, title bar included, inside the area the
// panels leave free. The rules are plain functions of rectangles, so that they can be tried on
// any arrangement of screens.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vendrisa
{

// Whether the platform tells a window where it is and takes it where it asks. Wayland does
// neither: there a window's position reads 0,0 and a move does nothing.
bool PosizioniDellaPiattaforma();

// Where a window opens wholly inside area: cornice is its frame rectangle (the window and
// margini, its frame), shrunk to fit but never below minima, centred in area when centra, else
// moved only as much as it takes to lie inside. Returns the frame rectangle.
QRect RettangoloNelloSchermo(const QRect& cornice, const QMargins& margini, const QRect& area,
                             const QSize& minima, bool centra);

// Where a window left with its frame's top-left corner at salvato.topLeft() and its client area
// salvato.size() goes now: on the available area of the screen its frame overlaps most (the
// first one when it overlaps none), the whole frame inside it. Its client area is never smaller
// than minima, unless the screen is smaller than that. Returns the frame rectangle.
QRect PostoSulloSchermo(const QRect& salvato, const QMargins& margini, const QSize& minima,
                        const QList<QRect>& disponibili);

// Where a window with a client area of dimensione opens the first time on the screen of
// geometry schermo and available area area: its frame's top-left corner progetto away from the
// screen's when the frame fits there, otherwise centred in the area. Returns the frame rectangle.
QRect PostoIniziale(const QSize& dimensione, const QMargins& margini, const QPoint& progetto,
                    const QRect& schermo, const QRect& area, const QSize& minima);

// The size of a window on a platform that places windows itself, over an output that has no
// area set aside for panels: maximised when the size asked for covers the whole output, else
// at most the output less a title bar.
struct DimensioneSenzaPosto {
    QSize dimensione; // of the client area; when maximised, once no longer
    bool massimizzata = false;
};
DimensioneSenzaPosto DimensioneSullUscita(const QSize& salvata, const QSize& uscita,
                                          const QMargins& margini, const QSize& minima);

} // namespace vendrisa
