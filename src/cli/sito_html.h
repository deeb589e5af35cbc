#pragma once
// The pages of the catalogue site written by "vd4 sito": plain functions from cards to HTML
// text (UTF-8), so that tests can read them without a folder.

#include "card/scheda.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisa::cli
{

// Appends Windows-1252 bytes as HTML text, escaping & < > " and '. Characters that HTML does
// not allow in a document (the C0 and C1 controls but the tab) become U+FFFD.
void AggiungiTestoHtml(std::string& dest, std::string_view cp1252);

// A memo as the print-out reflows it, without a width: the lines joined with one blank, an
// empty line ending a paragraph. Paragraphs that hold only blanks are dropped, the blank that
// leads each one is not kept. Windows-1252 bytes.
std::vector<std::string> ParagrafiMemo(const Righe& righe);

// Key of the order of the index: case and accents folded (Windows-1252 letters).
std::string ChiaveOrdine(std::string_view cp1252);
// The order of two sort keys: numbers in them by their value ("numero 2" before "numero 10"),
// the rest character by character.
bool PrimaInOrdine(std::string_view a, std::string_view b);

struct SchedaSito {
    Scheda scheda;
    std::string pagina; // path of its page relative to the index, e.g. "schede/00001.html"
};

// What the organiser says of the site, UTF-8 text: its title (empty: "Catalogo delle
// schede") and an introduction, in paragraphs. Both are shown as text, escaped like a value.
struct PresentazioneSito {
    std::string titolo;
    std::vector<std::string> introduzione;
};

// The paragraphs of a plain-text introduction: blank lines part them, the lines of one are
// joined with a blank, blanks at their ends dropped. Nullopt when the text is not UTF-8.
std::optional<std::vector<std::string>> ParagrafiIntroduzione(std::string_view utf8);

// The page description for search engines and link previews: the introduction's first
// paragraph, cut at a word within 160 characters ("…" then marks the cut).
std::string DescrizioneSito(const PresentazioneSito& presentazione);

// The page of one card; its links are relative to "schede/".
std::string PaginaScheda(const Scheda& scheda, const PresentazioneSito& presentazione = {});

// The index page and the data its search script reads, for cards already in index order.
std::string PaginaIndice(const std::vector<SchedaSito>& schede,
                         const PresentazioneSito& presentazione = {});
std::string DatiRicerca(const std::vector<SchedaSito>& schede);

// The style sheet, the small script of the index's head and the search script (fixed texts).
std::string_view FoglioStile();
std::string_view ScriptAvvio();
std::string_view ScriptRicerca();
// The site's icon (SVG), favicon.svg beside the index.
std::string_view Icona();

} // namespace vendrisa::cli
