#pragma once
// What screen readers are told about the window's combo boxes. On Linux Qt names an editable
// combo box after its current text and only falls back to its accessible name while it is
// empty, so a filled "Tipo" is announced as "LS". Ours keep their name (the label) and give
// their text as their value.

class QComboBox;

namespace vendrisa
{

// Installs, once per process, the accessibility factory for the combo boxes marked below; the
// others keep Qt's own interface.
void InstallaAccessibilitaCombo();
// Marks a combo box whose accessible name is its label. Before it is filled or shown: Qt asks
// for its interface at the first change, and keeps the one it got.
void SegnaComboConEtichetta(QComboBox* combo);

} // namespace vendrisa
