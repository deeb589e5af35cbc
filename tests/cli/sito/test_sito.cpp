// vd4 sito in-process: escaping, memo paragraphs, the pages, and the folder it replaces or
// refuses to replace.
#include "cli/sito.h"
#include "cli/sito_html.h"

#include "card/catalogo.h"
#include "card/formato.h"
#include "file_di_prova.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include <cstdlib>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vendrisa
{
namespace
{

using cli::ComandoSito;
using cli::OpzioniSito;
using test::CartellaTemporanea;
using test::LeggiFile;
using test::ScriviFile;

namespace fs = std::filesystem;

// nome doubles as the gtest case name, so it must be unique in the list and hold just letters,
// digits and underscores. ingresso is a std::string, not a C string, because one case carries a
// NUL byte in the middle of its text.
struct CasoTesto {
    const char* nome;
    std::string ingresso; // Windows-1252
    std::string atteso;   // UTF-8 HTML text
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CasoTesto. Without it a failing parameter is printed as a dump of the object's bytes.
void PrintTo(const CasoTesto& c, std::ostream* os)
{
    *os << c.nome;
}

class TestoHtml : public ::testing::TestWithParam<CasoTesto>
{
};

TEST_P(TestoHtml, DiventaSoloTesto)
{
    std::string r;
    // The function appends to its first argument, so r starts empty and the comparison covers the
    // whole output.
    cli::AggiungiTestoHtml(r, GetParam().ingresso);
    EXPECT_EQ(r, GetParam().atteso);
}

// "entita" shows that text which already looks escaped is escaped once more: &amp; comes out as
// &amp;amp;, so the reader sees exactly what was typed. "controlli" passes a length of 8 because
// the NUL would end a C string early; its literal is split so that \x01 does not swallow the hex
// digit b after it. Each control byte, and 0x81, which Windows-1252 leaves undefined, becomes
// U+FFFD (EF BF BD). The tab passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Casi, TestoHtml,
                         ::testing::Values(CasoTesto{"nominale", "Scuola media", "Scuola media"},
                                           CasoTesto{"markup", "<script>alert(1)</script>",
                                                     "&lt;script&gt;alert(1)&lt;/script&gt;"},
                                           CasoTesto{"attributo", "\" onmouseover='x' a=\"",
                                                     "&quot; onmouseover=&#39;x&#39; a=&quot;"},
                                           CasoTesto{"entita", "&amp; &#60;",
                                                     "&amp;amp; &amp;#60;"},
                                           CasoTesto{"cp1252", "Citt\xE0 \x80 \x9C", "Città € œ"},
                                           CasoTesto{"controlli",
                                                     std::string("a\x01"
                                                                 "b\x00"
                                                                 "c\x7F"
                                                                 "d\x81",
                                                                 8),
                                                     "a\xEF\xBF\xBD"
                                                     "b\xEF\xBF\xBD"
                                                     "c\xEF\xBF\xBD"
                                                     "d\xEF\xBF\xBD"},
                                           CasoTesto{"tabulazione", "a\tb", "a\tb"}),
                         [](const auto& i) { return std::string(i.param.nome); });

// righe is the memo as a card stores it, line by line; paragrafi is the expected result, with
// lines joined and no width limit.
struct CasoMemo {
    const char* nome;
    Righe righe;
    std::vector<std::string> paragrafi;
};

void PrintTo(const CasoMemo& c, std::ostream* os)
{
    *os << c.nome;
}

class ParagrafiMemo : public ::testing::TestWithParam<CasoMemo>
{
};

TEST_P(ParagrafiMemo, ComeLaStampaSenzaLarghezza)
{
    EXPECT_EQ(cli::ParagrafiMemo(GetParam().righe), GetParam().paragrafi);
}

// An empty line closes an open paragraph, but when none is open it starts one, with itself as
// first line. So in Uno, "", "", Due the first empty line closes "Uno", the second opens a
// paragraph, and "Due" joins it after a blank, giving " Due". With three empty lines the third
// closes a paragraph that holds nothing but blanks, which is dropped, and "Due" starts afresh.
// Blanks at the end of a line are kept and the joining blank is added to them: two plus one give
// the three in "a   b".
INSTANTIATE_TEST_SUITE_P(
    Casi, ParagrafiMemo,
    ::testing::Values(
        CasoMemo{"nominale_righe_unite", {"Uno", "due"}, {"Uno due"}},
        CasoMemo{"riga_vuota_chiude", {"Uno", "", "Due"}, {"Uno", "Due"}},
        CasoMemo{"due_vuote_un_blank_in_testa", {"Uno", "", "", "Due"}, {"Uno", " Due"}},
        CasoMemo{"tre_vuote_paragrafo_di_blank_tolto", {"Uno", "", "", "", "Due"}, {"Uno", "Due"}},
        CasoMemo{"prima_riga_vuota", {"", "a"}, {" a"}},
        CasoMemo{"vuote_in_fondo", {"a", "", ""}, {"a"}},
        CasoMemo{"blank_propri_tenuti", {"a  ", "b"}, {"a   b"}}, CasoMemo{"nessuna_riga", {}, {}},
        CasoMemo{"solo_vuote", {"", "", ""}, {}},
        CasoMemo{"riga_lunga_intera", {std::string(5000, 'x')}, {std::string(5000, 'x')}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(SitoOrdine, MaiuscoleEAccentiNonContano)
{
    EXPECT_EQ(cli::ChiaveOrdine("Citt\xE0"), cli::ChiaveOrdine("CITTA"));
    // In Windows-1252 the three bytes are Ÿ, Š and Æ. The first two lose their accents and become
    // y and s; Æ is put in lower case but stays one letter, æ, and is not split into "ae".
    EXPECT_EQ(cli::ChiaveOrdine("\x9F\x8A\xC6"), "ys\xC3\xA6");
    // Compared as raw bytes, È (0xC8) would come after F (0x46), so "Ècco" would land behind every
    // unaccented title. The literal is split because the c that follows is a hex digit and would
    // be read as part of the escape.
    EXPECT_LT(cli::ChiaveOrdine("\xC8"
                                "cco"),
              cli::ChiaveOrdine("Fine"));
}

// A card whose every value and memo tries to break out of the page. Tests overwrite the few fields
// they want to read back and leave the rest hostile.
Scheda Ostile()
{
    Scheda s;
    for (int i = 0; i < NumeroValori; ++i) {
        // The index in the id makes each value distinct, so a test can look for one given field,
        // as with v3 in the card page.
        s.valori[static_cast<size_t>(i)] =
            "<b id=v" + std::to_string(i) + ">\"'&</b><script>x()</script>";
    }
    for (auto& m : s.memo) {
        // The empty line puts "</p><p>" in a paragraph of its own, which lets a test look for it
        // as the complete content of one <p>.
        m = {"<img src=x onerror=y()>", "", "</p><p>"};
    }
    return s;
}

TEST(SitoPagine, SchedaConTuttiICampiEIValoriSoloTesto)
{
    Scheda s = Ostile();
    s.valore(Campo::ECognomec) = "Rossi";
    s.righe(Campo::MHardware) = {"due", "righe", "", "e un paragrafo"};
    const std::string p = cli::PaginaScheda(s);
    // Each value under the name the editor gives it in full; the captions that instruct the
    // teacher (memos, disciplines) stay in the editor.
    for (const VoceCatalogo& v : Catalogo()) {
        std::string etichetta;
        // The page holds escaped text, so the captions go through the same escaping before the
        // search. A caption with an apostrophe or an accent would otherwise never match, and the
        // check that an instruction is absent would pass for the wrong reason.
        cli::AggiungiTestoHtml(etichetta, EtichettaVisibile(v.campo));
        std::string istruzione;
        cli::AggiungiTestoHtml(istruzione, v.etichetta);
        if (eMemo(v.campo) || v.lista == ListaValori::Discipline) {
            EXPECT_EQ(p.find(istruzione), std::string::npos) << v.nome;
        } else {
            EXPECT_NE(p.find("<dt>" + etichetta + "</dt>"), std::string::npos) << v.nome;
        }
    }
    EXPECT_NE(p.find("<dt>Cognome del coordinatore</dt><dd>Rossi</dd>"), std::string::npos);
    // One script, the site's own, that returns the back links to the index's search.
    const auto script = p.find("<script");
    const std::string avvio = "<script src=\"../avvio.js\"></script>\n";
    // If the page had no script, script would be npos and substr would throw, which gtest reports
    // as a failure. The search on the next line starts one character further on, so it finds a
    // second script but not this one again.
    EXPECT_EQ(p.substr(script, avvio.size()), avvio);
    EXPECT_EQ(p.find("<script", script + 1), std::string::npos);
    EXPECT_EQ(p.find("<img"), std::string::npos);
    EXPECT_EQ(p.find("<b "), std::string::npos);
    // The absence of raw tags would also hold if the values were dropped or stripped. This checks
    // that the hostile text is still there, written out in full as text.
    EXPECT_NE(p.find("&lt;b id=v3&gt;&quot;&#39;&amp;&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(p.find("<dd>Rossi</dd>"), std::string::npos);
    EXPECT_NE(p.find("<p>due righe</p>\n<p>e un paragrafo</p>"), std::string::npos);
    EXPECT_NE(p.find("<p>&lt;/p&gt;&lt;p&gt;</p>"), std::string::npos);
    EXPECT_NE(p.find("href=\"../index.html\""), std::string::npos);
    size_t dt = 0;
    // Each search starts one character after the last hit; from the same position it would find
    // the same tag for ever.
    for (size_t i = p.find("<dt>"); i != std::string::npos; i = p.find("<dt>", i + 1)) {
        ++dt;
    }
    EXPECT_EQ(dt, 18u); // 27 fields: 18 single values, 6 disciplines in a list, 3 memos
}

// Unused discipline slots are left out; a card with none says so once.
TEST(SitoPagine, SoloLeDisciplineScelte)
{
    // Two of the six slots are filled, with gaps before and between them. The list must close the
    // gaps, keep the slot order and trim the blank at the end of "Musica ".
    Scheda s;
    s.valore(Campo::CBDisciplina2) = "Storia";
    s.valore(Campo::CBDisciplina5) = "Musica ";
    std::string p = cli::PaginaScheda(s);
    EXPECT_NE(p.find("<ol class=\"discipline\">\n<li>Storia</li>\n<li>Musica</li>\n</ol>"),
              std::string::npos)
        << p;
    // A slot holding a blank counts as unused, the same as an empty one.
    s.valore(Campo::CBDisciplina2) = s.valore(Campo::CBDisciplina5) = " ";
    p = cli::PaginaScheda(s);
    EXPECT_EQ(p.find("<ol class=\"discipline\">"), std::string::npos);
    const auto sezione = p.find(">1.3 Discipline coinvolte</h2>");
    // Fatal, because the position is used in a sum below; npos plus a length would wrap round to a
    // small, meaningless number.
    ASSERT_NE(sezione, std::string::npos);
    const std::string titolo = ">1.3 Discipline coinvolte</h2>\n";
    // find returns the first match from the heading on, and it must start exactly where the
    // heading and its newline end. That proves the sentence belongs to this section and not to a
    // later empty one.
    EXPECT_EQ(p.find("<p><span class=\"vuoto\">non compilato</span></p>", sezione),
              sezione + titolo.size())
        << p;
}

struct CasoOrdine {
    const char* prima;
    const char* dopo;
};

TEST(SitoOrdine, NumeriPerValore)
{
    // Runs of digits compare as whole numbers: 2 comes before 10 although the character '2' is
    // greater than '1'. In "a2b" and "a10" the numbers decide before the b is looked at. A dot
    // separates two runs, so 1.9 comes before 1.10, which is not the order of decimals. A text
    // that is the beginning of another comes first.
    const CasoOrdine casi[] = {
        {"esperienza numero 2", "esperienza numero 10"},
        {"9 schede", "10 schede"},
        {"a2b", "a10"},
        {"versione 1.9", "versione 1.10"},
        {"007", "7"}, // equal in value: still one order
        {"numero", "numero 1"},
        {"alfa", "beta"},
    };
    for (const CasoOrdine& c : casi) {
        // The three checks together ask for a strict order, as std::sort needs from its
        // comparison: one direction true, the reverse false, and nothing before itself. For "007"
        // and "7" they also show that a tie in value is settled the same way whichever comes
        // first.
        EXPECT_TRUE(cli::PrimaInOrdine(c.prima, c.dopo)) << c.prima << " < " << c.dopo;
        EXPECT_FALSE(cli::PrimaInOrdine(c.dopo, c.prima)) << c.dopo << " < " << c.prima;
        EXPECT_FALSE(cli::PrimaInOrdine(c.prima, c.prima)) << c.prima;
    }
}

// The filters fold case and accents into one entry, shown as most cards spell it, and the
// search data points every spelling at it.
TEST(SitoPagine, FiltriSenzaDoppioniDiGrafia)
{
    std::vector<cli::SchedaSito> schede(4);
    // The last spelling is INFORMÀTICA in Windows-1252, so the list varies both case and accent.
    // "Informatica" is the commonest and must give the entry its label.
    const char* grafie[] = {"informatica", "Informatica", "Informatica", "INFORM\xC0TICA"};
    for (std::size_t i = 0; i < schede.size(); ++i) {
        schede[i].pagina = "schede/" + std::to_string(i) + ".html";
        schede[i].scheda.valore(Campo::CBDisciplina1) = grafie[i];
    }
    // Two spellings of the same discipline on one card count it once.
    schede[0].scheda.valore(Campo::CBDisciplina2) = "Informatica";
    const std::string indice = cli::PaginaIndice(schede);
    EXPECT_NE(indice.find("<option value=\"0\">Informatica (4)</option>"), std::string::npos)
        << indice;
    // Every other filter is empty: no list has a second entry.
    EXPECT_EQ(indice.find("<option value=\"1\">"), std::string::npos) << indice;
    const std::string dati = cli::DatiRicerca(schede);
    // The first card holds both spellings: entry 0 twice, as the index counts it once.
    EXPECT_NE(dati.find(",[0,0],"), std::string::npos) << dati;
    // An entry numbered 1 would mean that one spelling had been given a number of its own, which
    // the index has no option for.
    EXPECT_EQ(dati.find(",[1]"), std::string::npos) << dati;
}

// The search reads every field that holds text, not only the title, school and memos.
TEST(SitoPagine, RicercaInOgniCampo)
{
    std::vector<cli::SchedaSito> schede(1);
    schede[0].pagina = "schede/1.html";
    Scheda& s = schede[0].scheda;
    s.valore(Campo::ECognomec) = "Montalcini";
    s.valore(Campo::MECodice) = "GIO01";
    s.valore(Campo::EClassi) = "3B e 4C";
    s.valore(Campo::ECollaboraz) = "Museo civico";
    s.valore(Campo::EEmailc) = "coord@example.org";
    const std::string dati = cli::DatiRicerca(schede);
    // Each text sits in a different field and appears nowhere else on the card, so leaving one
    // field out of the search data makes exactly one of these fail.
    for (const char* cercato : {"Montalcini", "GIO01", "3B e 4C", "Museo civico", "coord@"}) {
        EXPECT_NE(dati.find(cercato), std::string::npos) << cercato;
    }
}

using Paragrafi = std::vector<std::string>;

// paragrafi tells two outcomes apart: an empty vector is a valid text with nothing in it, while
// nullopt is a text that could not be read as UTF-8.
struct CasoIntroduzione {
    const char* nome;
    std::string testo;
    std::optional<std::vector<std::string>> paragrafi;
};

TEST(SitoPresentazione, ParagrafiDellIntroduzione)
{
    // Unlike the memos, lines are trimmed before they are joined, and a line of blanks and tabs
    // counts as empty. In the CR LF case two such lines follow each other and still make one
    // break, with no empty paragraph and no blank in front of "Due".
    const CasoIntroduzione casi[] = {
        {"lines joined, blank lines part", "Prima riga\nseconda\n\nAltro",
         Paragrafi{"Prima riga seconda", "Altro"}},
        {"CR LF and blanks at the ends", "  Uno \r\n\r\n \t \r\n Due\r\n", Paragrafi{"Uno", "Due"}},
        {"accents kept", "Citt\xC3\xA0 e perch\xC3\xA9", Paragrafi{"Citt\xC3\xA0 e perch\xC3\xA9"}},
        {"empty", "", Paragrafi{}},
        {"not UTF-8", "Citt\xE0", std::nullopt},
    };
    for (const CasoIntroduzione& c : casi) {
        EXPECT_EQ(cli::ParagrafiIntroduzione(c.testo), c.paragrafi) << c.nome;
    }
    cli::PresentazioneSito p;
    EXPECT_EQ(cli::DescrizioneSito(p), "");
    p.introduzione = {"Breve."};
    EXPECT_EQ(cli::DescrizioneSito(p), "Breve.");
    std::string lunga;
    // Seven bytes a turn: the loop stops at 301, well past the length at which a description is
    // cut, and the text is a single paragraph with no full stop to end on.
    while (lunga.size() < 300) {
        lunga += "parola ";
    }
    p.introduzione = {lunga};
    const std::string d = cli::DescrizioneSito(p);
    // The limit is 160 bytes of text plus the ellipsis, which takes three bytes in UTF-8. That is
    // why the last three bytes are compared as one character on the next line.
    EXPECT_LE(d.size(), 160u + 3);
    EXPECT_EQ(d.substr(d.size() - 3), "\u2026");
    EXPECT_EQ(d[d.size() - 4], 'a') << d; // cut after a whole word
}

// The organiser's words on the index and in each page's header, as text.
TEST(SitoPresentazione, TitoloEIntroduzioneComeTesto)
{
    cli::PresentazioneSito p;
    p.titolo = "Mostra <2026> & \"scuole\"";
    p.introduzione = {"Le esperienze <script>x()</script> delle scuole.", "Secondo paragrafo."};
    std::vector<cli::SchedaSito> schede(1);
    schede[0].pagina = "schede/1.html";
    schede[0].scheda.valore(Campo::ETitolo) = "Orto";
    const std::string indice = cli::PaginaIndice(schede, p);
    const std::string titolo = "Mostra &lt;2026&gt; &amp; &quot;scuole&quot;";
    EXPECT_NE(indice.find("<title>" + titolo + "</title>"), std::string::npos) << indice;
    EXPECT_NE(indice.find("<h1>" + titolo + "</h1>"), std::string::npos);
    EXPECT_NE(
        indice.find("<p class=\"introduzione\">Le esperienze &lt;script&gt;x()&lt;/script&gt; "
                    "delle scuole.</p>\n<p class=\"introduzione\">Secondo paragrafo.</p>"),
        std::string::npos);
    // The description sits inside an attribute and comes from the first paragraph, so the escaping
    // has to hold there too, quotes included.
    EXPECT_NE(indice.find("<meta name=\"description\" content=\"Le esperienze &lt;script&gt;"),
              std::string::npos);
    EXPECT_NE(indice.find("<link rel=\"icon\" href=\"favicon.svg\""), std::string::npos);
    // The site's own scripts carry a src attribute and do not match "<script>"; a match could come
    // just from the organiser's text.
    EXPECT_EQ(indice.find("<script>"), std::string::npos);
    const std::string pagina = cli::PaginaScheda(schede[0].scheda, p);
    EXPECT_NE(pagina.find("<title>Orto – " + titolo + "</title>"), std::string::npos) << pagina;
    EXPECT_NE(pagina.find("<header>\n<p class=\"nome-sito\">" + titolo + "</p>"),
              std::string::npos);
    // Card pages live one folder below the index, so their links to shared files go up one level,
    // while the index names the same icon without "../".
    EXPECT_NE(pagina.find("<link rel=\"icon\" href=\"../favicon.svg\""), std::string::npos);
    // Without them, the site's own name and no description.
    const std::string semplice = cli::PaginaIndice(schede);
    EXPECT_NE(semplice.find("<h1>Catalogo delle schede</h1>"), std::string::npos);
    EXPECT_EQ(semplice.find("name=\"description\""), std::string::npos);
}

TEST(SitoPagine, IndiceEDatiNonDiventanoMarkupNeScript)
{
    std::vector<cli::SchedaSito> schede = {{Ostile(), "schede/00001.html"},
                                           {Scheda{}, "schede/00002.html"}};
    schede[1].scheda.valore(Campo::MEProv) = "RM";
    const std::string indice = cli::PaginaIndice(schede);
    EXPECT_EQ(indice.find("<b "), std::string::npos);
    EXPECT_EQ(indice.find("<script>"), std::string::npos);
    size_t script = 0;
    for (size_t i = indice.find("<script"); i != std::string::npos;
         i = indice.find("<script", i + 1)) {
        ++script;
    }
    EXPECT_EQ(script, 3u); // avvio.js, dati.js, ricerca.js
    // The hostile card has a province too, and its text starts with "<", which sorts before "RM".
    // It takes entry 0, so RM must be entry 1, with one card.
    EXPECT_NE(indice.find("<option value=\"1\">RM (1)</option>"), std::string::npos);
    EXPECT_NE(indice.find("(senza titolo)"), std::string::npos);
    EXPECT_NE(indice.find("Schede: 2"), std::string::npos);

    const std::string dati = cli::DatiRicerca(schede);
    EXPECT_EQ(dati.find('<'), std::string::npos);
    EXPECT_EQ(dati.find('&'), std::string::npos);
    EXPECT_NE(dati.find("\\u003cscript\\u003ex()\\u003c/script\\u003e"), std::string::npos);
    EXPECT_NE(dati.find("\\\"'\\u0026"), std::string::npos);
}

// The site's folder: what is replaced, what is refused, and that nothing is left behind.
struct CasoCartella {
    const char* nome;
    std::function<void(const CartellaTemporanea&)> prepara; // makes "sito" and around it
    int esito;
    bool sitoNuovo;                   // the new index is in place
    std::vector<std::string> restano; // paths (under the temporary folder) still there
};

void PrintTo(const CasoCartella& c, std::ostream* os)
{
    *os << c.nome;
}

// Writes a card that has just a title and returns its path, so that calls can be put straight into
// a list of files.
std::string Scheda1(const CartellaTemporanea& t, const std::string& nome, const std::string& titolo)
{
    Scheda s;
    s.valore(Campo::ETitolo) = titolo;
    ScriviScheda(t / nome, s);
    return t / nome;
}

// Runs the command and returns its exit code. err is overwritten, not extended, so one string can
// serve several runs and holds the messages of the last.
int Sito(const CartellaTemporanea& t, std::vector<std::string> file, std::string& err,
         const std::string& uscita = "sito")
{
    OpzioniSito o;
    o.file = std::move(file);
    o.uscita = t / uscita;
    std::ostringstream e;
    const int r = ComandoSito(o, e);
    err = e.str();
    return r;
}

// Makes a real earlier site with three pages, two more than the run under test writes; pages 00002
// and 00003 would give away a folder that was merged instead of replaced. ASSERT_EQ returns from
// this function alone, so the calling test goes on after a failure here.
void SitoPrecedente(const CartellaTemporanea& t)
{
    std::string err;
    ASSERT_EQ(Sito(t,
                   {Scheda1(t, "v1.vd4", "Vecchia uno"), Scheda1(t, "v2.vd4", "Vecchia due"),
                    Scheda1(t, "v3.vd4", "Vecchia tre")},
                   err),
              0)
        << err;
}

class CartellaSito : public ::testing::TestWithParam<CasoCartella>
{
};

TEST_P(CartellaSito, SostituitaSoloSeSua)
{
    const CasoCartella& c = GetParam();
    CartellaTemporanea t;
    // The card is written outside "sito" and before prepara runs, so a case may make "sito" a
    // file, a FIFO or a link without getting in its way.
    const std::string nuova = Scheda1(t, "nuova.vd4", "Scheda nuova");
    c.prepara(t);
    std::string err;
    EXPECT_EQ(Sito(t, {nuova}, err), c.esito) << err;
    // An index alone proves nothing, since an earlier site has one as well; the new title must be
    // in it. The existence test comes first so that a missing index is never opened.
    const bool nuovo = fs::exists(t / "sito/index.html") &&
                       LeggiFile(t / "sito/index.html").find("Scheda nuova") != std::string::npos;
    EXPECT_EQ(nuovo, c.sitoNuovo) << err;
    if (c.sitoNuovo) {
        // Pages of the earlier, longer run are gone; the folder holds only this run's files.
        EXPECT_EQ(test::VociDi(t / "sito/schede"), std::set<std::string>{"00001.html"});
    } else {
        EXPECT_FALSE(err.empty());
    }
    for (const std::string& r : c.restano) {
        // symlink_status looks at the link itself. Plain exists would follow it, and would report
        // a link as missing when just its target had gone.
        EXPECT_TRUE(fs::exists(fs::symlink_status(t / r))) << r;
    }
    // Neither the new folder nor the lock file.
    for (const std::string& v : t.voci()) {
        EXPECT_EQ(v.find(".vd4-sito"), std::string::npos) << "lasciato: " << v;
    }
}

// Exit code 0 goes with a new site in place, and 2 with a refusal that leaves the destination as
// it was. A folder is accepted when it is absent, empty, or holds exactly what an earlier run
// wrote; each robustezza case breaks one of these conditions.
INSTANTIATE_TEST_SUITE_P(
    Casi, CartellaSito,
    ::testing::Values(
        CasoCartella{"nominale_assente", [](const auto&) {}, 0, true, {}},
        CasoCartella{
            "nominale_vuota", [](const auto& t) { fs::create_directory(t / "sito"); }, 0, true, {}},
        CasoCartella{"nominale_sito_precedente", SitoPrecedente, 0, true, {}},
        CasoCartella{"robustezza_cartella_altrui",
                     [](const auto& t) {
                         fs::create_directory(t / "sito");
                         ScriviFile(t / "sito/tesi.odt", "mia");
                     },
                     2,
                     false,
                     {"sito/tesi.odt"}},
        CasoCartella{"robustezza_sito_con_file_altrui",
                     [](const auto& t) {
                         // One foreign file is enough to refuse the whole folder. Page 00003 is in
                         // the list of what remains to show that the refusal comes before anything
                         // is deleted.
                         SitoPrecedente(t);
                         ScriviFile(t / "sito/note.txt", "mie");
                     },
                     2,
                     false,
                     {"sito/note.txt", "sito/schede/00003.html"}},
        CasoCartella{"robustezza_file_altrui_in_schede",
                     [](const auto& t) {
                         SitoPrecedente(t);
                         ScriviFile(t / "sito/schede/foto.jpg", "mia");
                     },
                     2,
                     false,
                     {"sito/schede/foto.jpg"}},
        CasoCartella{"robustezza_pagina_diventata_collegamento",
                     [](const auto& t) {
                         SitoPrecedente(t);
                         ScriviFile(t / "fuori.html", "mio");
                         // The name is still one the earlier run wrote, but the entry is now a
                         // link to a file elsewhere. Matching names is not enough; the kind of
                         // entry counts as well.
                         fs::remove(t / "sito/schede/00002.html");
                         fs::create_symlink(t / "fuori.html", t / "sito/schede/00002.html");
                     },
                     2,
                     false,
                     {"fuori.html", "sito/schede/00002.html"}},
        CasoCartella{"robustezza_marcatore_contraffatto",
                     [](const auto& t) {
                         fs::create_directory(t / "sito");
                         ScriviFile(t / "prezioso.txt", "mio");
                         ScriviFile(t / "sito/prezioso.txt", "mio");
                         // The marker has a proper first line but lists a path that climbs out of
                         // the folder. Both the file it points to and the one of the same name
                         // inside "sito" must survive.
                         ScriviFile(t / "sito/.vd4-sito", "vd4 sito 1\n../prezioso.txt\n");
                     },
                     2,
                     false,
                     {"prezioso.txt", "sito/prezioso.txt"}},
        CasoCartella{"robustezza_marcatore_collegamento",
                     [](const auto& t) {
                         fs::create_directory(t / "sito");
                         ScriviFile(t / "marcatore", "vd4 sito 1\n");
                         // The text behind the link is a valid first line, so what is refused here
                         // is the marker being a link and not its content.
                         fs::create_symlink(t / "marcatore", t / "sito/.vd4-sito");
                     },
                     2,
                     false,
                     {"marcatore", "sito/.vd4-sito"}},
        CasoCartella{"robustezza_destinazione_file",
                     [](const auto& t) { ScriviFile(t / "sito", "un file"); },
                     2,
                     false,
                     {"sito"}},
        CasoCartella{"robustezza_destinazione_fifo",
                     [](const auto& t) { ASSERT_EQ(::mkfifo((t / "sito").c_str(), 0600), 0); },
                     2,
                     false,
                     {"sito"}},
        CasoCartella{"robustezza_collegamento_a_cartella_vuota",
                     [](const auto& t) {
                         // The link leads to an empty folder, which would be accepted under its
                         // own name. Neither the link nor the folder behind it may be replaced.
                         fs::create_directory(t / "vera");
                         fs::create_symlink(t / "vera", t / "sito");
                     },
                     2,
                     false,
                     {"sito", "vera"}}),
    [](const auto& i) { return std::string(i.param.nome); });

// Run as another user (root in CI): the folder beside which the site would go is not theirs.
TEST(SitoBinario, CartellaDiUnAltroUtente)
{
    // Changing user takes root, and setpriv does the change; where either is missing the test is
    // skipped and not failed.
    if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0) {
        GTEST_SKIP() << "serve root e setpriv";
    }
    CartellaTemporanea t;
    // The other user must be able to pass through this folder and read the card, hence the wider
    // modes here and below. What is left to stop the command is that it cannot write in "di-root".
    fs::permissions(t.percorso(), fs::perms(0755));
    fs::create_directory(t / "di-root");
    fs::permissions(t / "di-root", fs::perms(0755));
    const std::string scheda = Scheda1(t, "a.vd4", "A");
    fs::permissions(scheda, fs::perms(0644));
    // The shell that std::system starts is still root and opens err.txt itself before setpriv
    // changes the user, so the messages can be saved in a folder the command cannot write to.
    const std::string comando = "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                std::string(VD4_BINARIO) + " sito -o '" + t / "di-root/sito" +
                                "' '" + scheda + "' 2>'" + t / "err.txt" + "'";
    const int r = std::system(comando.c_str());
    ASSERT_TRUE(WIFEXITED(r));
    EXPECT_EQ(WEXITSTATUS(r), 2);
    // Nothing may remain, hidden files included: is_empty counts those too.
    EXPECT_TRUE(fs::is_empty(t / "di-root"));
    EXPECT_NE(LeggiFile(t / "err.txt").find(t / "di-root"), std::string::npos);
}

// The new commands' arguments, through the built binary: each refusal is a usage error.
TEST(SitoBinario, ErroriDiUsoDeiNuoviComandi)
{
    CartellaTemporanea t;
    const std::string scheda = Scheda1(t, "a.vd4", "A");
    const std::vector<std::pair<std::string, std::string>> casi = {
        {"sito '" + scheda + "'", "manca la cartella del sito"},
        {"sito -o '' '" + scheda + "'", "il nome della cartella del sito è vuoto"},
        {"sito -o x -o y '" + scheda + "'", "l'opzione -o è ripetuta"},
        {"sito -o x", "nessun file indicato"},
        {"xlsx '" + scheda + "'", "manca il file XLSX"},
        {"make -d x '" + scheda + "'", "make -d legge solo lo standard input"},
        {"make -d x -d y", "l'opzione -d è ripetuta"},
        {"make --numera x.vd4", "--numera e --sovrascrivi vanno con make -d"},
        {"make -d", "manca il nome della cartella"},
        {"csv -d x '" + scheda + "'", "opzione sconosciuta"},
        {"sito --numera -o x '" + scheda + "'", "opzione sconosciuta"},
    };
    for (const auto& [argomenti, messaggio] : casi) {
        // The command runs inside the temporary folder, so a relative "x" created by mistake would
        // end up there, where the last check looks for it. Standard input is /dev/null, so a make
        // that got past its arguments finds the end of input at once and does not wait.
        const std::string comando = "cd '" + t.percorso() + "' && " + VD4_BINARIO + " " +
                                    argomenti + " </dev/null 2>'" + t / "err.txt" + "' >/dev/null";
        const int r = std::system(comando.c_str());
        ASSERT_TRUE(WIFEXITED(r)) << argomenti;
        EXPECT_EQ(WEXITSTATUS(r), 2) << argomenti;
        EXPECT_NE(LeggiFile(t / "err.txt").find(messaggio), std::string::npos)
            << argomenti << ": " << LeggiFile(t / "err.txt");
    }
    EXPECT_FALSE(fs::exists(t / "x"));
}

TEST(SitoSchede, NonValideSegnalateESaltate)
{
    CartellaTemporanea t;
    ScriviFile(t / "rotta.vd4", "non una scheda\r\n");
    std::string err;
    // One good card, one that is not a card and one that does not exist: the site is still made
    // from the good one, and the exit code 2 reports the others.
    EXPECT_EQ(Sito(t, {Scheda1(t, "a.vd4", "A"), t / "rotta.vd4", t / "manca.vd4"}, err), 2);
    EXPECT_NE(err.find(t / "rotta.vd4" + ": "), std::string::npos);
    EXPECT_NE(err.find(t / "manca.vd4" + ": "), std::string::npos);
    EXPECT_EQ(test::VociDi(t / "sito/schede"), std::set<std::string>{"00001.html"});

    // With no valid card left the result is 1 instead of 2, and the destination is not created at
    // all.
    EXPECT_EQ(Sito(t, {t / "rotta.vd4"}, err, "altro"), 1);
    EXPECT_FALSE(fs::exists(t / "altro"));
    EXPECT_NE(err.find("nessuna scheda valida"), std::string::npos);
}

TEST(SitoSchede, OrdinatePerTitoloEAvanzamento)
{
    CartellaTemporanea t;
    OpzioniSito o;
    o.file = {Scheda1(t, "1.vd4", "zeta"), Scheda1(t, "2.vd4", ""), Scheda1(t, "3.vd4", "\xC8ra"),
              Scheda1(t, "4.vd4", "Alfa")};
    // The slash at the end must not change the result: the site is still the folder "sito".
    o.uscita = t / "sito/";
    o.avanzamento = true;
    std::ostringstream err;
    ASSERT_EQ(ComandoSito(o, err), 0) << err.str();
    EXPECT_NE(err.str().find("\rvd4 sito: pagine 4/4"), std::string::npos);
    const std::string indice = LeggiFile(t / "sito/index.html");
    const auto a = indice.find(">Alfa<"), e = indice.find(">Èra<"), z = indice.find(">zeta<"),
               v = indice.find(">(senza titolo)<");
    // npos is the largest value of its type, so an increasing chain whose last member is not npos
    // proves that all four titles were found. The card without a title goes last, although an
    // empty key would sort first.
    EXPECT_TRUE(a < e && e < z && z < v && v != std::string::npos) << indice;

    // Numbers by their value; the same title by school, whatever the order of the files.
    {
        CartellaTemporanea u;
        const auto con = [&](const std::string& nome, const std::string& titolo,
                             const std::string& scuola) {
            Scheda s;
            s.valore(Campo::ETitolo) = titolo;
            s.valore(Campo::ENomes) = scuola;
            ScriviScheda(u / nome, s);
            return u / nome;
        };
        OpzioniSito n;
        // The files are given in the wrong order on purpose, 10 before 2 and Zanella before Bassi,
        // so that keeping the order of the arguments fails the test.
        n.file = {con("a.vd4", "Esperienza numero 10", "A"),
                  con("b.vd4", "Esperienza numero 2", "B"), con("c.vd4", "Laboratorio", "Zanella"),
                  con("d.vd4", "Laboratorio", "Bassi")};
        n.uscita = u / "sito";
        std::ostringstream e4;
        ASSERT_EQ(ComandoSito(n, e4), 0) << e4.str();
        const std::string i = LeggiFile(u / "sito/index.html");
        const auto due = i.find(">Esperienza numero 2<"), dieci = i.find(">Esperienza numero 10<");
        EXPECT_TRUE(due < dieci && dieci != std::string::npos) << i;
        const auto bassi = i.find("Bassi"), zanella = i.find("Zanella");
        EXPECT_TRUE(bassi < zanella && zanella != std::string::npos) << i;
    }

    // None of these ends in a name that a new folder could take. The options are otherwise those
    // of the successful run above, so the destination alone causes the refusal.
    for (const char* cattiva : {".", "..", "/", "x/.."}) {
        OpzioniSito u = o;
        u.uscita = cattiva;
        std::ostringstream e2;
        EXPECT_EQ(ComandoSito(u, e2), 2) << cattiva;
    }
    // The names of another site's hidden folder and lock: cleaning beside that site would
    // take this one for its own. Another hidden name is a name like any.
    for (const char* riservato : {".altro.vd4-sito-abc123", ".altro.vd4-sito.lock"}) {
        OpzioniSito u = o;
        u.uscita = t / riservato;
        std::ostringstream e2;
        EXPECT_EQ(ComandoSito(u, e2), 2) << riservato;
        EXPECT_NE(e2.str().find("è un nome che vd4 sito dà ai suoi file nascosti"),
                  std::string::npos)
            << e2.str();
        EXPECT_FALSE(fs::exists(fs::symlink_status(u.uscita))) << riservato;
    }
    OpzioniSito nascosto = o;
    nascosto.uscita = t / ".sito";
    std::ostringstream e3;
    EXPECT_EQ(ComandoSito(nascosto, e3), 0) << e3.str();
}

TEST(SitoPresentazione, FileDellIntroduzione)
{
    CartellaTemporanea t;
    OpzioniSito o;
    o.file = {Scheda1(t, "1.vd4", "Uno")};
    o.titolo = "Mostra";
    o.uscita = t / "sito";
    // A FIFO, a file that is not UTF-8 and a missing one: refused at once, nothing written.
    ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
    ScriviFile(t / "latino1.txt", "Citt\xE0");
    for (const char* nome : {"fifo", "latino1.txt", "manca.txt"}) {
        // A copy for each bad file, so that o reaches the successful run below without an
        // introduction left over from the loop.
        OpzioniSito u = o;
        u.introduzione = t / nome;
        std::ostringstream err;
        EXPECT_EQ(ComandoSito(u, err), 2) << nome;
        EXPECT_NE(err.str().find(t / nome), std::string::npos) << err.str();
        // The introduction is checked before the destination is touched, even though the card
        // itself is valid.
        EXPECT_FALSE(fs::exists(t / "sito")) << nome;
    }
    ScriviFile(t / "intro.txt", "Benvenuti.\n");
    o.introduzione = t / "intro.txt";
    std::ostringstream err;
    ASSERT_EQ(ComandoSito(o, err), 0) << err.str();
    EXPECT_NE(LeggiFile(t / "sito/index.html").find("<p class=\"introduzione\">Benvenuti.</p>"),
              std::string::npos);
    // rfind with position 0 can match at the very start only, so this asks whether the file begins
    // with the svg element.
    EXPECT_EQ(LeggiFile(t / "sito/favicon.svg").rfind("<svg ", 0), 0u);
}

} // namespace
} // namespace vendrisa
