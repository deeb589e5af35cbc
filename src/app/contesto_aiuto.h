#pragma once
// The F1 rule: which help context a key press of F1 asks for.

#include "editor/servizi.h"

class QAction;
class QWidget;

namespace vendrisa
{

// From w up through its parents to its window (included): the first non-zero context, or 0.
// The walk never leaves w's window, so a dialog does not borrow the context of its owner.
int ContestoDiWidget(const QWidget* w);

// From a menu entry up through the entries of the menus that hold it: the first non-zero
// context of an entry or of its menu, or 0.
int ContestoDiAzione(const QAction* azione);

} // namespace vendrisa
