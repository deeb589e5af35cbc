#pragma once
// vd4 sito: a static catalogue site of many cards, built beside the target and put in place
// whole.

#include <ostream>
#include <string>
#include <vector>

namespace vendrisa::cli
{

// The file in the site folder that marks it as written by vd4 sito, listing what it wrote.
constexpr const char* FileMarcatoreSito = ".vd4-sito";

struct OpzioniSito {
    std::vector<std::string> file;
    std::string uscita;       // the site's folder
    bool avanzamento = false; // show progress on err (when it is a terminal)
    std::string titolo;       // the site's title, UTF-8; empty: "Catalogo delle schede"
    std::string introduzione; // a plain-text UTF-8 file of paragraphs; empty: none
};

// Writes index.html, stile.css, avvio.js, ricerca.js, dati.js, favicon.svg and schede/NNNNN.html
// for every valid card. An existing folder is replaced only when it is empty or holds nothing but
// names the site writes, each listed in an earlier run's marker; otherwise nothing is touched and
// the result is 2, the message naming the first other entry. The new folder gets the old
// one's mode, group and extended attributes (the ACL), and, run as root, its owner.
//
// Runs on one target take turns: each holds a flock on .NAME.vd4-sito.lock beside it for its
// whole length, and removes the file last. The hidden folder .NAME.vd4-sito-XXXXXX a run fills
// (or empties, after the swap) is locked by it while it lives; a later run removes the
// unlocked ones, those of killed runs, when they hold only what the site writes.
int ComandoSito(const OpzioniSito& opzioni, std::ostream& err);

} // namespace vendrisa::cli
