#pragma once
// What screen readers are told about the window's combo boxes. On Linux Qt names an editable
// combo box after its current text and only falls back to its accessible name while it is
// empty, so a filled "Tipo" is announced as "LS". Ours keep their name (the label) and give
// their text as their value.

namespace vendrisa
{

// Installs, once per process, the accessibility factory for combo boxes that carry an
// accessible name; the others keep Qt's own interface.
void InstallaAccessibilitaCombo();

} // namespace vendrisa
