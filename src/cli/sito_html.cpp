/*
 * Builds, in memory, the text of the site's pages and of its search data from a list of cards, and
 * returns it as strings. Card values arrive in the single-byte code page, while the site's title
 * and introduction are UTF-8, so each kind has its own path to the escaping that both share. The
 * index page and the search data compute the same filters from the same cards: positions and row
 * order agree only if both get the same list in the same order. Folding and number-aware
 * comparison decide which filter values merge and how they are sorted.
 */
#include "sito_html.h"

#include "utf8.h"

#include "card/catalogo.h"
#include "card/cp1252.h"

#include <algorithm>
#include <map>

namespace vendrisa::cli
{

namespace
{

// This and the next text go into pages as finished HTML, without escaping, so neither may hold a
// markup character.
constexpr const char* TitoloSito = "Catalogo delle schede";
constexpr const char* SenzaTitolo = "(senza titolo)";

// True for control characters other than tab and newline, carriage return included, and for 0x7F
// to 0x9F. The escaping below writes U+FFFD in their place.
bool VietatoInHtml(char32_t c)
{
    return (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F);
}

// Both quote marks are escaped along with the markup signs, so the same output is good inside a
// quoted attribute as well as between tags; the description and the links of the index depend on
// that.
void AggiungiCarattereHtml(std::string& dest, char32_t c)
{
    switch (c) {
    case '&':
        dest += "&amp;";
        break;
    case '<':
        dest += "&lt;";
        break;
    case '>':
        dest += "&gt;";
        break;
    case '"':
        dest += "&quot;";
        break;
    case '\'':
        dest += "&#39;";
        break;
    default:
        AggiungiUtf8(dest, VietatoInHtml(c) ? U'\uFFFD' : c);
    }
}

std::string Html(std::string_view cp1252)
{
    std::string r;
    AggiungiTestoHtml(r, cp1252);
    return r;
}

// Text without blanks at its ends (a value picked from a list may end with one).
std::string_view Rifilato(std::string_view s)
{
    // Only the space counts as a blank here, not tabs. For "  ab " the first other character is at
    // 2 and the last at 3, so the length is 3 - 2 + 1 = 2. The result is a view into the argument,
    // which must outlive it.
    const auto inizio = s.find_first_not_of(' ');
    if (inizio == std::string_view::npos) {
        return {};
    }
    return s.substr(inizio, s.find_last_not_of(' ') - inizio + 1);
}

// Folding of one character of the code page: lower case, accents dropped, as the search
// script does with NFD and lower case on the same characters.
char32_t Piegato(char32_t c)
{
    // Indexed by c - 0xC0: U+00C8 gives entry 8, 'e'. Letters that do not split into a base and an
    // accent only lose their case (0xC6 to 0xE6, 0xD8 to 0xF8), and the signs 0xD7 and 0xF7 stand
    // for themselves.
    static const char32_t latino1[64] = {
        // U+00C0 .. U+00FF
        'a',  'a', 'a', 'a', 'a', 'a', 0xE6, 'c',  'e',  'e', 'e', 'e', 'i', 'i', 'i',  'i',
        0xF0, 'n', 'o', 'o', 'o', 'o', 'o',  0xD7, 0xF8, 'u', 'u', 'u', 'u', 'y', 0xFE, 0xDF,
        'a',  'a', 'a', 'a', 'a', 'a', 0xE6, 'c',  'e',  'e', 'e', 'e', 'i', 'i', 'i',  'i',
        0xF0, 'n', 'o', 'o', 'o', 'o', 'o',  0xF7, 0xF8, 'u', 'u', 'u', 'u', 'y', 0xFE, 'y'};
    if (c >= 'A' && c <= 'Z') {
        return c + 32;
    }
    if (c >= 0xC0 && c <= 0xFF) {
        return latino1[c - 0xC0];
    }
    // Letters that the code page holds outside the Latin-1 range, so the table above cannot reach
    // them. U+0153 needs no case, being lower case already.
    switch (c) {
    case 0x160:
    case 0x161:
        return 's';
    case 0x17D:
    case 0x17E:
        return 'z';
    case 0x178:
        return 'y';
    case 0x152:
        return 0x153;
    default:
        return c;
    }
}

// Writes a whole string literal, quotes included. The caller passes UTF-8, so card text has to be
// converted first.
void AggiungiStringaJs(std::string& dest, std::string_view utf8)
{
    static const char cifre[] = "0123456789abcdef";
    dest += '"';
    PerOgniCarattere(utf8, [&](char32_t c) {
        if (c == '"' || c == '\\') {
            dest += '\\';
            AggiungiUtf8(dest, c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || (c >= 0x7F && c <= 0x9F) ||
                   c == 0x2028 || c == 0x2029) {
            // Escaped so that the data can never end a script or read as markup anywhere.
            dest += "\\u";
            dest += cifre[(c >> 12) & 0xF];
            dest += cifre[(c >> 8) & 0xF];
            dest += cifre[(c >> 4) & 0xF];
            dest += cifre[c & 0xF];
        } else {
            AggiungiUtf8(dest, c);
        }
    });
    dest += '"';
}

// UTF-8 text as HTML text; a byte that is not UTF-8 becomes U+FFFD.
void AggiungiUtf8Html(std::string& dest, std::string_view utf8)
{
    PerOgniCarattere(utf8, [&](char32_t c) { AggiungiCarattereHtml(dest, c); });
}

std::string Utf8Html(std::string_view utf8)
{
    std::string r;
    AggiungiUtf8Html(r, utf8);
    return r;
}

// The result is already HTML, whether default or given, and must not be escaped again: an "&" in
// it would show as "&amp;".
std::string TitoloDelSito(const PresentazioneSito& p)
{
    return p.titolo.empty() ? std::string(TitoloSito) : Utf8Html(p.titolo);
}

// Writes everything from the doctype to the closing head tag; the caller goes on with the body.
// titoloHtml must be escaped already. radice is the relative way back to the site's folder, empty
// for the index and "../" for a page one folder down.
void Intestazione(std::string& r, std::string_view titoloHtml, const char* radice, bool avvio,
                  const PresentazioneSito& presentazione)
{
    r += "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta name=\"generator\" content=\"vd4 sito\">\n"
         // Only the site's own files: should a value ever slip through, it could not run.
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "script-src 'self'; style-src 'self'; img-src 'self'; base-uri 'none'; "
         "form-action 'none'\">\n<title>";
    r += titoloHtml;
    r += "</title>\n";
    // The description is plain UTF-8, not HTML, so it is escaped here as it enters the attribute.
    // Without an introduction it is empty and the tag is left out.
    const std::string descrizione = DescrizioneSito(presentazione);
    if (!descrizione.empty()) {
        r += "<meta name=\"description\" content=\"";
        AggiungiUtf8Html(r, descrizione);
        r += "\">\n";
    }
    r += "<link rel=\"icon\" href=\"";
    r += radice;
    r += "favicon.svg\" type=\"image/svg+xml\">\n<link rel=\"stylesheet\" href=\"";
    r += radice;
    r += "stile.css\">\n";
    // Loaded without defer, so the script runs before the browser parses the body.
    if (avvio) {
        r += "<script src=\"";
        r += radice;
        r += "avvio.js\"></script>\n";
    }
    r += "</head>\n";
}

std::string TitoloHtml(const Scheda& s)
{
    // Trimming only decides whether there is a title; the value is written as stored, since HTML
    // does not show blanks at its ends.
    const std::string_view t = Rifilato(s.valore(Campo::ETitolo));
    return t.empty() ? std::string(SenzaTitolo) : Html(s.valore(Campo::ETitolo));
}

void Valore(std::string& r, std::string_view cp1252)
{
    if (Rifilato(cp1252).empty()) {
        r += "<span class=\"vuoto\">non compilato</span>";
    } else {
        AggiungiTestoHtml(r, cp1252);
    }
}

// The pages of the editor, in its order, each with the fields it holds.
const std::vector<std::pair<std::string, std::vector<Campo>>>& PagineEditor()
{
    // Built at the first call and kept for the life of the program. Every page in the list has at
    // least one field, because an entry is created just before a field is added to it;
    // PaginaScheda relies on this when it reads campi.front().
    static const auto pagine = [] {
        std::vector<std::pair<std::string, std::vector<Campo>>> p;
        const char* ordine[] = {"1.1", "1.2", "1.3", "2.1", "2.2", "3"};
        for (const char* prefisso : ordine) {
            for (const VoceCatalogo& v : Catalogo()) {
                // A test for "starts with". Catalogue pages that begin with none of the six
                // prefixes do not appear on the card's page.
                if (std::string_view(v.pagina).rfind(prefisso, 0) != 0) {
                    continue;
                }
                // A new group starts whenever the page name changes, so the fields of one page
                // must follow one another in the catalogue, or its section would be split in two.
                if (p.empty() || p.back().first != v.pagina) {
                    p.push_back({v.pagina, {}});
                }
                p.back().second.push_back(v.campo);
            }
        }
        return p;
    }();
    return pagine;
}

std::vector<std::string> Discipline(const Scheda& s)
{
    std::vector<std::string> d;
    // Walks the fields by index, which needs the six discipline fields to be numbered one after
    // the other. Blank ones are skipped and the rest keep the card's order, repetitions included.
    for (int i = indice(Campo::CBDisciplina1); i <= indice(Campo::CBDisciplina6); ++i) {
        const std::string_view v = Rifilato(s.valore(campoDaIndice(i)));
        if (!v.empty()) {
            d.emplace_back(v);
        }
    }
    return d;
}

// The distinct values of one filter, in the order of the index, with how many cards hold each.
struct Filtro {
    // valori and conteggi run in parallel: the same index gives the value shown and its number of
    // cards.
    std::vector<std::string> valori;
    std::vector<std::size_t> conteggi;
    // From every spelling found to its index in valori. Spellings that were merged share one
    // index, so this map can hold more entries than valori.
    std::map<std::string, std::size_t> posizione;
};

// Values that differ only in case and accents ("Informatica", "informatica") are one entry,
// shown in the spelling most cards use (ties: the first in sort order), counting each card
// once.
Filtro CreaFiltro(const std::vector<std::vector<std::string>>& perScheda)
{
    struct Voce {
        // How often each spelling occurs, used only to choose the one to show.
        std::map<std::string, std::size_t> grafie;
        std::size_t schede = 0;
    };
    std::map<std::string, Voce> voci; // by folded value
    for (const auto& valori : perScheda) {
        // Folded values already counted for this card. A card with both "Musica" and "musica" adds
        // one to schede, but one to the tally of each spelling.
        std::vector<std::string> contate;
        for (const std::string& v : valori) {
            std::string chiave = ChiaveOrdine(v);
            Voce& voce = voci[chiave];
            ++voce.grafie[v];
            if (std::find(contate.begin(), contate.end(), chiave) == contate.end()) {
                ++voce.schede;
                // The key can be moved away only here, after its last use; the map made its own
                // copy above.
                contate.push_back(std::move(chiave));
            }
        }
    }
    // The map is in plain byte order, which would put "10" before "9", so its entries are sorted
    // again. The pointers stay good because voci is not changed any more.
    std::vector<std::pair<std::string, const Voce*>> ordinate;
    for (const auto& [chiave, voce] : voci) {
        ordinate.emplace_back(chiave, &voce);
    }
    std::stable_sort(ordinate.begin(), ordinate.end(),
                     [](const auto& a, const auto& b) { return PrimaInOrdine(a.first, b.first); });
    Filtro f;
    for (const auto& [chiave, voce] : ordinate) {
        // Never null when read below: an entry exists only because a spelling was counted, so the
        // first n is at least 1 and beats the starting 0.
        const std::string* scelta = nullptr;
        std::size_t piuUsata = 0;
        for (const auto& [grafia, n] : voce->grafie) { // in byte order: ties go to the first
            if (n > piuUsata) {
                scelta = &grafia;
                piuUsata = n;
            }
        }
        for (const auto& [grafia, n] : voce->grafie) {
            // The size before the push_back below is the index this value is about to get, so this
            // loop must come first.
            f.posizione[grafia] = f.valori.size();
        }
        f.valori.push_back(*scelta);
        f.conteggi.push_back(voce->schede);
    }
    return f;
}

struct Filtri {
    Filtro provincia, tipo, disciplina;
};

Filtri CreaFiltri(const std::vector<SchedaSito>& schede)
{
    std::vector<std::vector<std::string>> p, t, d;
    for (const SchedaSito& s : schede) {
        // A blank province or type is kept as an empty string and so becomes a filter entry of its
        // own, which Selettore shows with the text it gets in vuoto.
        p.push_back({std::string(Rifilato(s.scheda.valore(Campo::MEProv)))});
        t.push_back({std::string(Rifilato(s.scheda.valore(Campo::CBTipo)))});
        std::vector<std::string> dd = Discipline(s.scheda);
        // Sorted because std::unique drops only neighbours. A discipline entered twice on one card
        // then counts once when the commonest spelling is chosen.
        std::sort(dd.begin(), dd.end());
        dd.erase(std::unique(dd.begin(), dd.end()), dd.end());
        d.push_back(dd);
    }
    return {CreaFiltro(p), CreaFiltro(t), CreaFiltro(d)};
}

// Each option's value is a position in f.valori, the same number DatiRicerca writes in the card's
// row; the empty value stands for no filter. The id and the fixed texts are written unescaped, so
// they must be good HTML as passed.
void Selettore(std::string& r, const char* id, const char* etichetta, const char* tutte,
               const char* vuoto, const Filtro& f, std::size_t totale)
{
    r += "<div class=\"campo\"><label for=\"";
    r += id;
    r += "\">";
    r += etichetta;
    r += "</label>\n<select id=\"";
    r += id;
    r += "\">\n<option value=\"\">";
    r += tutte;
    r += " (" + std::to_string(totale) + ")</option>\n";
    for (std::size_t i = 0; i < f.valori.size(); ++i) {
        r += "<option value=\"" + std::to_string(i) + "\">";
        if (f.valori[i].empty()) {
            r += vuoto;
        } else {
            AggiungiTestoHtml(r, f.valori[i]);
        }
        r += " (" + std::to_string(f.conteggi[i]) + ")</option>\n";
    }
    r += "</select></div>\n";
}

} // namespace

void AggiungiTestoHtml(std::string& dest, std::string_view cp1252)
{
    // One byte is one character in this code page. Without the cast, a byte from 0x80 up would be
    // a negative number wherever char is signed.
    for (char ch : cp1252) {
        AggiungiCarattereHtml(dest, CarattereDaByte(static_cast<unsigned char>(ch)));
    }
}

// Joins the lines of a memo with blanks and starts a new paragraph after an empty line: "Uno",
// "due", "", "tre" give "Uno due" and "tre". A line made only of blanks is not empty and does not
// split the text.
std::vector<std::string> ParagrafiMemo(const Righe& righe)
{
    std::vector<std::string> paragrafi;
    std::string a;
    const auto chiudi = [&] {
        // Text made only of blanks gives no paragraph, so an empty memo yields an empty list.
        // substr(1) drops the blank that is put before every line, the first included.
        if (a.find_first_not_of(' ') != std::string::npos) {
            paragrafi.push_back(a.substr(1));
        }
        a.clear();
    };
    for (const std::string& riga : righe) {
        if (riga.empty() && !a.empty()) {
            chiudi();
        } else {
            a += ' ';
            a += riga;
        }
    }
    chiudi();
    return paragrafi;
}

// Orders text so that numbers inside it go by value: for "Aula 9" and "Aula 10" the runs are "9"
// and "10", and the shorter comes first. Bytes are compared as they are, so callers who want case
// and accents ignored pass keys from ChiaveOrdine.
bool PrimaInOrdine(std::string_view a, std::string_view b)
{
    const auto cifra = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (cifra(a[i]) && cifra(b[j])) {
            // A number against a number: by value, leading zeros aside.
            std::size_t fi = i, fj = j;
            while (fi < a.size() && cifra(a[fi])) {
                ++fi;
            }
            while (fj < b.size() && cifra(b[fj])) {
                ++fj;
            }
            std::string_view na = a.substr(i, fi - i), nb = b.substr(j, fj - j);
            // For a run of zeros alone the search gives npos, and the minimum then removes the
            // whole run: "0" and "00" both become empty, equal to each other and below any other
            // number.
            na.remove_prefix(std::min(na.find_first_not_of('0'), na.size()));
            nb.remove_prefix(std::min(nb.find_first_not_of('0'), nb.size()));
            // Without leading zeros, more digits means a larger number, and equal lengths compare
            // as text. Nothing is converted to an integer, so a run of any length cannot overflow.
            if (na.size() != nb.size()) {
                return na.size() < nb.size();
            }
            if (na != nb) {
                return na < nb;
            }
            i = fi;
            j = fj;
            continue;
        }
        if (a[i] != b[j]) {
            // Compared as unsigned, so bytes of accented or other non-ASCII characters sort after
            // the ASCII ones whatever the sign of char.
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        }
        ++i;
        ++j;
    }
    // At least one side is used up here, and the one with nothing left comes first. What counts is
    // the remainder, not the full length: "07" and "7a" are both two long, but after the equal
    // numbers 0 and 1 bytes remain.
    if ((a.size() - i) != (b.size() - j)) {
        return a.size() - i < b.size() - j;
    }
    return a < b; // equal in value: "07" and "7" keep one order all the same
}

// Takes code page text and returns folded UTF-8: "Università" becomes "universita". CreaFiltro
// treats values with equal keys as one entry, so a change in the folding also changes which values
// merge.
std::string ChiaveOrdine(std::string_view cp1252)
{
    std::string r;
    r.reserve(cp1252.size());
    for (char ch : cp1252) {
        AggiungiUtf8(r, Piegato(CarattereDaByte(static_cast<unsigned char>(ch))));
    }
    return r;
}

std::optional<std::vector<std::string>> ParagrafiIntroduzione(std::string_view utf8)
{
    // Text that the replacement of bad bytes would alter is refused with nullopt. That differs
    // from the empty list, which means a good text holding nothing but blank lines.
    if (Utf8Sostituito(utf8) != utf8) {
        return std::nullopt;
    }
    std::vector<std::string> paragrafi;
    std::string a;
    const auto chiudi = [&] {
        if (!a.empty()) {
            paragrafi.push_back(std::move(a));
        }
        // Needed after the move too, which leaves the string in an unspecified state.
        a.clear();
    };
    std::size_t inizio = 0;
    // The end position itself is allowed, so an empty text or the piece after a final newline is
    // handled as one last empty line. inizio then becomes size + 1 and the loop stops.
    while (inizio <= utf8.size()) {
        auto fine = utf8.find('\n', inizio);
        if (fine == std::string_view::npos) {
            fine = utf8.size();
        }
        std::string_view riga = utf8.substr(inizio, fine - inizio);
        // The carriage return is among the blanks, so files with CRLF line ends split in the same
        // way. Unlike in a memo, a line holding only blanks ends the paragraph.
        const auto primo = riga.find_first_not_of(" \t\r\f\v");
        if (primo == std::string_view::npos) {
            chiudi();
        } else {
            riga = riga.substr(primo, riga.find_last_not_of(" \t\r\f\v") - primo + 1);
            if (!a.empty()) {
                a += ' ';
            }
            a += riga;
        }
        inizio = fine + 1;
    }
    chiudi();
    return paragrafi;
}

// Gives the first paragraph of the introduction as plain UTF-8, shortened when it has more than
// 160 characters; 160 exactly are kept whole.
std::string DescrizioneSito(const PresentazioneSito& p)
{
    if (p.introduzione.empty()) {
        return {};
    }
    constexpr std::size_t Massimo = 160;
    const std::string& primo = p.introduzione.front();
    // caratteri counts characters, while taglio and i are byte offsets into the paragraph. A
    // taglio of 0 means that no blank has been met yet.
    std::size_t caratteri = 0, taglio = 0, i = 0;
    while (i < primo.size()) {
        char32_t c;
        // At least one byte is consumed each time, so the loop moves on even if the decoder
        // reports 0.
        const std::size_t n = std::max<std::size_t>(1, DecodificaUtf8(primo, i, c));
        // Fires on character 161, before its own blank could be noted, so a cut falls among the
        // first 160. If there was no blank, i is the start of character 161 and no UTF-8 sequence
        // is split.
        if (++caratteri > Massimo) {
            // Cut at the last blank before the limit, or within the word if it is the only one.
            return std::string(primo.substr(0, taglio > 0 ? taglio : i)) + "\u2026";
        }
        if (primo[i] == ' ') {
            taglio = i;
        }
        i += n;
    }
    return primo;
}

std::string PaginaScheda(const Scheda& s, const PresentazioneSito& presentazione)
{
    std::string r;
    r.reserve(8192);
    const std::string titolo = TitoloHtml(s);
    Intestazione(r, titolo + " – " + TitoloDelSito(presentazione), "../", true, presentazione);
    r += "<body class=\"pagina-scheda\">\n<header>\n";
    // The site's name stands above the card only when one was given; the default title appears
    // just in the page's title tag.
    if (!presentazione.titolo.empty()) {
        r += "<p class=\"nome-sito\">" + TitoloDelSito(presentazione) + "</p>\n";
    }
    r += "<nav aria-label=\"Navigazione\"><a href=\"../index.html\">← Torna all'indice delle "
         "schede</a></nav>\n</header>\n<main>\n<article>\n<h1>";
    r += titolo;
    r += "</h1>\n";
    // Numbers the sections from 1 so that each heading has a unique id for its section's
    // aria-labelledby.
    int numero = 0;
    for (const auto& [pagina, campi] : PagineEditor()) {
        const std::string id = "sezione-" + std::to_string(++numero);
        r += "<section aria-labelledby=\"" + id + "\">\n<h2 id=\"" + id + "\">";
        AggiungiTestoHtml(r, pagina);
        r += "</h2>\n";
        // The section's heading names a memo and the disciplines; the captions beside them in
        // the editor are instructions to whoever fills the card in, not part of what it says.
        if (eMemo(campi.front())) {
            // The first field alone decides how a section is drawn, and here it is also the only
            // one written: another field on a memo's page would not be shown.
            const Campo c = campi.front();
            r += "<div class=\"memo\">\n";
            const std::vector<std::string> paragrafi = ParagrafiMemo(s.righe(c));
            if (paragrafi.empty()) {
                r += "<p><span class=\"vuoto\">non compilato</span></p>\n";
            }
            for (const std::string& p : paragrafi) {
                r += "<p>";
                AggiungiTestoHtml(r, p);
                r += "</p>\n";
            }
            r += "</div>\n";
        } else if (VoceDi(campi.front()).lista == ListaValori::Discipline) {
            // Reads the card's disciplines directly and not through campi, so blank fields leave
            // no empty items in the list.
            const std::vector<std::string> discipline = Discipline(s);
            if (discipline.empty()) {
                r += "<p><span class=\"vuoto\">non compilato</span></p>\n";
            } else {
                r += "<ol class=\"discipline\">\n";
                for (const std::string& d : discipline) {
                    r += "<li>";
                    AggiungiTestoHtml(r, d);
                    r += "</li>\n";
                }
                r += "</ol>\n";
            }
        } else {
            r += "<dl>\n";
            for (Campo c : campi) {
                r += "<dt>";
                // "Nome del coordinatore", not a bare "Nome" a few lines below the school's.
                AggiungiTestoHtml(r, EtichettaVisibile(c));
                r += "</dt><dd>";
                Valore(r, s.valore(c));
                r += "</dd>\n";
            }
            r += "</dl>\n";
        }
        r += "</section>\n";
    }
    r += "</article>\n</main>\n<footer>\n<p><a href=\"../index.html\">Torna all'indice delle "
         "schede</a></p>\n</footer>\n</body>\n</html>\n";
    return r;
}

// Rows follow the order of schede, and the page tells the reader it is by title, so the caller
// must pass the cards already sorted.
std::string PaginaIndice(const std::vector<SchedaSito>& schede,
                         const PresentazioneSito& presentazione)
{
    const Filtri filtri = CreaFiltri(schede);
    const std::string totale = std::to_string(schede.size());
    std::string r;
    // An estimate that saves reallocations; a longer page still grows as needed.
    r.reserve(512 + schede.size() * 400);
    const std::string titoloSito = TitoloDelSito(presentazione);
    Intestazione(r, titoloSito, "", true, presentazione);
    // The skip link lands on the count, on show whatever the search finds: the table is
    // hidden when nothing is found.
    r += "<body class=\"pagina-indice\">\n<a class=\"salta\" href=\"#conteggio\">Vai all'elenco "
         "delle schede</a>\n<header>\n<h1>";
    r += titoloSito;
    r += "</h1>\n";
    for (const std::string& p : presentazione.introduzione) {
        r += "<p class=\"introduzione\">";
        // The introduction is UTF-8, unlike the card values below; the code page helper would turn
        // each accented letter into two wrong characters.
        AggiungiUtf8Html(r, p);
        r += "</p>\n";
    }
    r += "<p>";
    r += schede.size() == 1 ? "1 scheda" : totale + " schede";
    // The form starts hidden while the table is written in full, so without scripts the reader
    // still gets the whole list and no dead controls.
    r += ", in ordine di titolo.</p>\n</header>\n<main>\n"
         "<form id=\"ricerca\" role=\"search\" aria-label=\"Ricerca e filtri\" hidden>\n"
         "<div class=\"campo cerca\"><label for=\"testo\">Cerca in tutti i campi della "
         "scheda</label>\n<input type=\"search\" id=\"testo\" autocomplete=\"off\" "
         "spellcheck=\"false\"></div>\n";
    Selettore(r, "provincia", "Provincia", "Tutte", "(non indicata)", filtri.provincia,
              schede.size());
    Selettore(r, "tipo", "Tipo di scuola", "Tutti", "(non indicato)", filtri.tipo, schede.size());
    Selettore(r, "disciplina", "Disciplina", "Tutte", "(nessuna)", filtri.disciplina,
              schede.size());
    r += "<div class=\"campo\"><button type=\"reset\" id=\"azzera\">Azzera la ricerca</button>"
         "</div>\n</form>\n<p id=\"conteggio\" role=\"status\" aria-live=\"polite\">";
    r += "Schede: " + totale;
    r += "</p>\n<table id=\"elenco\">\n<caption>Elenco delle schede</caption>\n<thead>\n<tr><th "
         "scope=\"col\">Titolo</th><th scope=\"col\">Scuola</th><th scope=\"col\">Comune</th>"
         "<th scope=\"col\">Discipline</th></tr>\n</thead>\n<tbody>\n";
    for (const SchedaSito& s : schede) {
        const Scheda& c = s.scheda;
        r += "<tr><td><a href=\"";
        AggiungiTestoHtml(r, s.pagina);
        r += "\">";
        r += TitoloHtml(c);
        r += "</a></td><td>";
        const std::string_view tipo = Rifilato(c.valore(Campo::CBTipo));
        AggiungiTestoHtml(r, tipo);
        // The blank is written only between two texts that are both there, so a missing type or
        // name leaves no stray space.
        if (!tipo.empty() && !Rifilato(c.valore(Campo::ENomes)).empty()) {
            r += ' ';
        }
        AggiungiTestoHtml(r, Rifilato(c.valore(Campo::ENomes)));
        r += "</td><td>";
        AggiungiTestoHtml(r, Rifilato(c.valore(Campo::EComune)));
        const std::string_view prov = Rifilato(c.valore(Campo::MEProv));
        if (!prov.empty()) {
            r += " (";
            AggiungiTestoHtml(r, prov);
            r += ')';
        }
        r += "</td><td>";
        bool primo = true;
        for (const std::string& d : Discipline(c)) {
            if (!primo) {
                r += ", ";
            }
            primo = false;
            AggiungiTestoHtml(r, d);
        }
        r += "</td></tr>\n";
    }
    r += "</tbody>\n</table>\n<button type=\"button\" id=\"altre\" hidden>Mostra altre "
         "schede</button>\n<p id=\"nessuna\" hidden>Nessuna scheda corrisponde alla "
         "ricerca.</p>\n</main>\n<footer>\n<p>Catalogo scritto da vd4 sito.</p>\n</footer>\n"
         // Deferred: the parser does not wait for the search's data, which grows with the
         // catalogue, and nothing counts it as holding up the first drawing of the list;
         // the two still run in this order.
         "<script src=\"dati.js\" defer></script>\n<script src=\"ricerca.js\" defer></script>\n"
         "</body>\n</html>\n";
    return r;
}

// Writes a script that sets one global array. A card at position 4 of the provinces and 0 of the
// types, with disciplines 2 and 7, gives [4,0,[2,7],"..."].
std::string DatiRicerca(const std::vector<SchedaSito>& schede)
{
    const Filtri filtri = CreaFiltri(schede);
    std::string r = "\"use strict\";\n// One row per card of the index: province, school type, "
                    "disciplines (positions in the filters' lists) and the searchable text.\n"
                    "window.VD4_SCHEDE = [\n";
    r.reserve(schede.size() * 512);
    for (const SchedaSito& s : schede) {
        const Scheda& c = s.scheda;
        r += '[';
        // at() throws when the key is missing. It finds each value because CreaFiltri recorded
        // every spelling, trimmed in the same way; trimming differently in one of the two places
        // would break that.
        r += std::to_string(
            filtri.provincia.posizione.at(std::string(Rifilato(c.valore(Campo::MEProv)))));
        r += ',';
        r += std::to_string(
            filtri.tipo.posizione.at(std::string(Rifilato(c.valore(Campo::CBTipo)))));
        r += ",[";
        bool primo = true;
        for (const std::string& d : Discipline(c)) {
            if (!primo) {
                r += ',';
            }
            primo = false;
            r += std::to_string(filtri.disciplina.posizione.at(d));
        }
        r += "],";
        // Every field that holds text: a coordinator's surname, the code, the classes are
        // looked for as much as a title.
        std::string testo = c.valore(Campo::ETitolo);
        // Memos are skipped here because their text is held as lines and is added below. The blank
        // before each value keeps the end of one field from running into the start of the next.
        for (const VoceCatalogo& v : Catalogo()) {
            if (v.campo != Campo::ETitolo && !eMemo(v.campo)) {
                testo += ' ';
                testo += c.valore(v.campo);
            }
        }
        // The memos are named one by one, so a new memo field becomes searchable only when it is
        // added to this list.
        for (Campo campo : {Campo::MDescriz, Campo::MHardware, Campo::MCommenti}) {
            for (const std::string& p : ParagrafiMemo(c.righe(campo))) {
                testo += ' ';
                testo += p;
            }
        }
        // The text stays in the code page until all of it is joined, then is converted once, as
        // the literal writer expects UTF-8.
        AggiungiStringaJs(r, Cp1252aUtf8(testo));
        // The comma after the last row is harmless: JavaScript adds no element for it.
        r += "],\n";
    }
    r += "];\n";
    return r;
}

} // namespace vendrisa::cli
