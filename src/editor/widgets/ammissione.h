#pragma once
// The card's rule for arriving text (card/memorizzabile.h) over QString, for the editor's
// input paths: typing, paste, the X selection, drag and drop, input methods.

#include <QString>

#include <cstddef>
#include <vector>

namespace vendrisa
{

struct TestoInCampo {
    QString testo;
    std::size_t rifiutati = 0; // characters left out: the card cannot store them
    // Where position pos of the text given lands in testo.
    int posizioneDi(int pos) const;
    std::vector<int> mappa; // one entry per UTF-16 position of the text given, and its end
};

// suUnaRiga: a single-line field or a combo box (each line break becomes one blank);
// otherwise a memo (each becomes the memo's line break).
TestoInCampo AmmettiInCampo(const QString& arrivo, bool suUnaRiga);

} // namespace vendrisa
