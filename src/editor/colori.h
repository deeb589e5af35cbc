#pragma once
// The colours the card's windows were designed in: black text on the light grey of a window's
// face, fields white. Where the design fixes black text (the notebooks with the fields, the
// status cells, the about box), it fixes these backgrounds with it, so that a dark colour
// scheme of the desktop cannot put black text on dark grey.

#include <QPalette>

class QWidget;

namespace vendrisa
{

// Every role of every colour group set, so that nothing of the desktop's scheme shows through.
QPalette PaletteChiara();

// Gives w and what it holds the designed colours and has w paint its own background.
void UsaColoriChiari(QWidget* w);

} // namespace vendrisa
