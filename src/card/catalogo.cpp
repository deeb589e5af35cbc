/*
 * Holds the fixed table that describes the card's fields, the two value lists its combo boxes
 * refer to, and the helpers that derive names and lengths from them. A field is the index into the
 * table, a row names its list by an enumerator, and ValoriDi turns that into the strings. All of
 * it is constant data handed out by reference, so callers share it and must not expect a copy.
 */
#include "catalogo.h"

namespace vendrisa
{

namespace
{

constexpr const char* kScuola = "1.1 Scuola";
constexpr const char* kAutori = "1.2 Autori e riferimenti";
constexpr const char* kDiscipline = "1.3 Discipline coinvolte";
// The six discipline rows share this caption, so it cannot tell them apart; EtichettaVisibile
// numbers them instead.
constexpr const char* kTitoloDiscipline = "Indica le discipline coinvolte nell'esperienza";

using T = TipoCampo;
using L = ListaValori;

// Rows must stand in the order of the Campo values, because VoceDi indexes the table by position
// and does not look at the campo member. Adding a field means changing the enumeration,
// NumeroCampi and this table together: a row too few still compiles and leaves null string
// pointers in the last place. Rows that leave out the final value get segnaModifiche = true; the
// experience code alone sets it to false.
const std::array<VoceCatalogo, NumeroCampi> kCatalogo = {{
    {Campo::ETitolo, "ETitolo", T::Edit, kAutori, "Titolo", 80, "", L::Nessuna,
     "Titolo dell'esperienza |", 15},
    {Campo::MECodice, "MECodice", T::MaskedEdit, kAutori, "Codice", 5, ">aaaaa;0;.", L::Nessuna,
     "Codice esperienza | Inserire il codice assegnato all'esperienza", 33, false},
    {Campo::CBTipo, "CBTipo", T::Combo, kScuola, "Tipo", 0, "", L::TipiScuola,
     "Tipo della scuola | Utilizza i campi previsti (clicca la freccia...)", 4},
    {Campo::ENomes, "ENomes", T::Edit, kScuola, "Nome", 65, "", L::Nessuna, "Nome della scuola |",
     5},
    {Campo::EIndirizzo, "EIndirizzo", T::Edit, kScuola, "Indirizzo", 30, "", L::Nessuna,
     "Indirizzo della scuola |", 6},
    {Campo::MECap, "MECap", T::MaskedEdit, kScuola, "CAP", 5, "00000;0;.", L::Nessuna,
     "Codice di Avviamento Postale | Per compilarlo portare il cursore a inizio campo", 7},
    {Campo::EComune, "EComune", T::Edit, kScuola, "Comune", 30, "", L::Nessuna, "Comune |", 8},
    {Campo::MEProv, "MEProv", T::MaskedEdit, kScuola, "Prov", 2, ">LL;0;.", L::Nessuna,
     "Provincia |", 9},
    {Campo::METel, "METel", T::MaskedEdit, kScuola, "Tel", 15, "999999999999999;0;.", L::Nessuna,
     "Telefono | Fissa il prefisso!!! Per compilarlo portare il cursore a inizio campo ", 10},
    {Campo::EEmails, "EEmails", T::Edit, kScuola, "Indirizzo di posta elettronica della scuola", 45,
     "", L::Nessuna, "e-mail della scuola", 11},
    {Campo::EUrls, "EUrls", T::Edit, kScuola, "URL della scuola", 60, "", L::Nessuna,
     "Pagine WEB della scuola | Indirizzo web della scuola (se esiste)", 12},
    {Campo::EUrle, "EUrle", T::Edit, kAutori, "URL specifica dell'esperienza", 60, "", L::Nessuna,
     "L'esperienza sul web | Indirizzo delle pagine web SPECIFICHE dell'esperienza (se "
     "esistono!)",
     16},
    {Campo::ENomec, "ENomec", T::Edit, kAutori, "Nome", 25, "", L::Nessuna,
     "Nome del coordinatore |", 17},
    {Campo::ECognomec, "ECognomec", T::Edit, kAutori, "Cognome", 25, "", L::Nessuna,
     "Cognome del coordinatore |", 17},
    {Campo::EEmailc, "EEmailc", T::Edit, kAutori, "e-mail", 45, "", L::Nessuna,
     "Indirizzo di posta elettronica del coordinatore", 17},
    {Campo::EAltri, "EAltri", T::Edit, kAutori, "Altri insegnanti", 200, "", L::Nessuna,
     "Altri insegnanti coinvolti (della scuola) | Inserisci nome e cognome, separa le persone "
     "con una virgola",
     18},
    {Campo::EClassi, "EClassi", T::Edit, kAutori, "Classi coinvolte", 200, "", L::Nessuna,
     "Classi coinvolte | Elenca le classi separndole con una virgola", 19},
    {Campo::ECollaboraz, "ECollaboraz", T::Edit, kAutori, "Collaborazioni esterne", 200, "",
     L::Nessuna, "Collaborazioni esterne | Eventuali collaboratori esterni alla scuola", 20},
    {Campo::CBDisciplina1, "CBDisciplina1", T::Combo, kDiscipline, kTitoloDiscipline, 25, "",
     L::Discipline, "", 21},
    {Campo::CBDisciplina2, "CBDisciplina2", T::Combo, kDiscipline, kTitoloDiscipline, 25, "",
     L::Discipline, "", 21},
    {Campo::CBDisciplina3, "CBDisciplina3", T::Combo, kDiscipline, kTitoloDiscipline, 25, "",
     L::Discipline, "", 21},
    {Campo::CBDIsciplina4, "CBDIsciplina4", T::Combo, kDiscipline, kTitoloDiscipline, 25, "",
     L::Discipline, "", 21},
    {Campo::CBDisciplina5, "CBDisciplina5", T::Combo, kDiscipline, kTitoloDiscipline, 25, "",
     L::Discipline, "", 21},
    {Campo::CBDisciplina6, "CBDisciplina6", T::Combo, kDiscipline, kTitoloDiscipline, 25, "",
     L::Discipline, "", 21},
    {Campo::MDescriz, "MDescriz", T::Memo, "2.1 Descrizione generale",
     "Descrivi l'esperienza ... (N.B. Leggere le note di formattazione sull'aiuto)", 2000, "",
     L::Nessuna, "", 22},
    {Campo::MHardware, "MHardware", T::Memo, "2.2 Hardware e software",
     "Descrivi hardware e software...  (N.B. Leggere le note di formattazione sull'aiuto)", 500, "",
     L::Nessuna, "", 24},
    {Campo::MCommenti, "MCommenti", T::Memo, "3 - Commenti",
     "Commenti e suggerimenti ... (N.B. Leggere le note di formattazione sull'aiuto)", 500, "",
     L::Nessuna, "", 26},
}};

} // namespace

const std::array<VoceCatalogo, NumeroCampi>& Catalogo()
{
    return kCatalogo;
}

const std::vector<std::string>& TipiScuola()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. "LS" stands at positions 5 and 10, so a search by text from the start stops at 5 and
    // the second is reached only by position.
    static const std::vector<std::string> tipi = {
        "MAT", "SE", "SM",  "IC",  "LG",  "LS",  "LA",   "IA",    "ABA",    "CM",   "LS",
        "IM",  "PS", "ITI", "ITC", "ITA", "ITG", "ITCG", "IPSAR", "IPSCTP", "IPIA",
    };
    return tipi;
}

const std::vector<std::string>& Discipline()
{
    // The order is close to alphabetical but not strictly so ("Ed. all'immagine" follows "Ed.
    // fisica"), which rules out a binary search. "Sostegno " and "Topologia " keep their final
    // blank, and an exact comparison must include it.
    static const std::vector<std::string> discipline = {
        "Aritmetica",
        "Attivita' aggiuntiva",
        "Chimica",
        "Diritto",
        "Disegno",
        "Economia aziendale",
        "Economia politica",
        "Ed. al suono e alla musica",
        "Ed. ambientale",
        "Ed. artistica",
        "Ed. civica",
        "Ed. fisica",
        "Ed. all'immagine",
        "Ed. stradale",
        "Ed. tecnica",
        "Fisica",
        "Fisica nucleare",
        "Francese",
        "Geografia",
        "Geometria",
        "Informatica",
        "Informatica generale",
        "Informatica gestionale",
        "Inglese",
        "Italiano",
        "Laboratorio di informatica",
        "Latino",
        "Lettere",
        "Lingua straniera",
        "Logica",
        "Matematica",
        "Moda",
        "Modellistica/moda",
        "Multiculturale",
        "Musica",
        "Religione",
        "Scienze",
        "Sistemi e automazione",
        "Sostegno ",
        "Spagnolo",
        "Statistica",
        "Storia",
        "Storia dell'arte",
        "Tecnologia e disegno",
        "Tedesco",
        "Telematica",
        "Topologia ",
        "Trattamento testi",
    };
    return discipline;
}

const std::vector<std::string>& ValoriDi(ListaValori l)
{
    // A static empty list, because the function returns a reference and a local one would be gone
    // on return.
    static const std::vector<std::string> nessuna;
    // No default case, so a compiler that warns about unhandled enumerators points here when a
    // list is added. Nessuna leaves the switch and gets the empty list.
    switch (l) {
    case ListaValori::TipiScuola:
        return TipiScuola();
    case ListaValori::Discipline:
        return Discipline();
    case ListaValori::Nessuna:
        break;
    }
    return nessuna;
}

// Tries three rules in turn: the coordinator's fields, the disciplines, then the label itself,
// shortened for a memo. The result is a new string and the catalogue's own label is untouched.
std::string EtichettaVisibile(Campo c)
{
    const VoceCatalogo& voce = VoceDi(c);
    // "Nome" is also the label of the school's name, so the coordinator's fields get a suffix:
    // "e-mail" becomes "e-mail del coordinatore".
    switch (c) {
    case Campo::ENomec:
    case Campo::ECognomec:
    case Campo::EEmailc:
        return std::string(voce.etichetta) + " del coordinatore";
    default:
        break;
    }
    // The number is the distance from the first discipline plus one: CBDisciplina3 lies 2 after
    // CBDisciplina1 and gives "Disciplina 3". This holds only while the six fields stay
    // consecutive in Campo.
    if (voce.lista == ListaValori::Discipline)
        return "Disciplina " + std::to_string(indice(c) - indice(Campo::CBDisciplina1) + 1);
    std::string e = voce.etichetta;
    if (voce.tipo == TipoCampo::Memo) {
        // Without "..." find returns npos and substr keeps the whole label. "Descrivi l'esperienza
        // ... (N.B." is cut to "Descrivi l'esperienza " with a blank at the end, which the loop
        // below removes.
        e = e.substr(0, e.find("..."));
        // The empty test must come first, since back() on an empty string is undefined.
        while (!e.empty() && e.back() == ' ')
            e.pop_back();
    }
    return e;
}

// Works on bytes, so a character counts one only in a single-byte encoding such as Windows-1252;
// in UTF-8 an accented letter would count two. "a\nb" gives 1 + 2 + 1 = 4, and an empty text 0. A
// '\r' is an ordinary character here, so "\r\n" would count three.
size_t LunghezzaPerLimite(const std::string& testo)
{
    size_t n = 0;
    for (char c : testo)
        n += static_cast<size_t>(PesoPerLimite(c == '\n'));
    return n;
}

} // namespace vendrisa
