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
};

// Writes index.html, stile.css, ricerca.js, dati.js and schede/NNNNN.html for every valid
// card. An existing folder is replaced only when it is empty or holds nothing but what an
// earlier run listed in its marker; otherwise nothing is touched and the result is 2.
int ComandoSito(const OpzioniSito& opzioni, std::ostream& err);

} // namespace vendrisa::cli
