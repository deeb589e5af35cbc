#pragma once
// The program speaks Italian in every locale: numbers, sizes and dates in Qt's standard dialogs
// too, and the few of Qt's strings that its Italian catalogue misses.

class QCoreApplication;

namespace vendrisa
{

// Before the application object exists: the system locale that Qt reports, and the default
// locale, become Italian (Italy) whatever LANG and LC_* say. The environment itself is left as
// it was, so the C library keeps the user's character set.
void ImpostaLinguaItaliana();

// Translates the strings of Qt 6 that its Italian catalogue misses: those it asks for under a
// newer context than the catalogue knows (the file dialog's "Folder"), with the catalogue's own
// words, and the print dialog's new ones ("Pages", "Double Sided Printing"). Owned by app.
void InstallaTraduzioniMancanti(QCoreApplication& app);

} // namespace vendrisa
