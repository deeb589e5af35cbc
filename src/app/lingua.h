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

// Translates the strings that Qt now asks for under a newer context than its Italian catalogue
// knows (the file dialog's "Folder"), with the catalogue's own words. Owned by app.
void InstallaTraduzioniMancanti(QCoreApplication& app);

} // namespace vendrisa
