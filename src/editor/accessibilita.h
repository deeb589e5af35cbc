#pragma once
// What screen readers are told about the window's own kinds of control. On Linux Qt names an
// editable combo box after its current text and only falls back to its accessible name while
// it is empty, so a filled "Tipo" is announced as "LS": ours keep their name (the label) and
// give their text as their value. The fill gauge is a progress bar with its percentage as its
// value, and a window that is a plain widget (the help) is a window, not a panel.

class QComboBox;
class QWidget;

namespace vendrisa
{

// Installs, once per process, the accessibility factory for the fill gauge and for the combo
// boxes and windows marked below; everything else keeps Qt's own interface.
void InstallaAccessibilita();
// Marks a combo box whose accessible name is its label. Before it is filled or shown: Qt asks
// for its interface at the first change, and keeps the one it got.
void SegnaComboConEtichetta(QComboBox* combo);
// Marks a top-level plain widget as a window (a frame for AT-SPI), before it is shown.
void SegnaFinestra(QWidget* finestra);

} // namespace vendrisa
