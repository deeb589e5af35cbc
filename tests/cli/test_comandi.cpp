// check, json, csv and make run in-process over the committed fixtures and temporary files.
#include "supporto.h"

#include "cli/comandi.h"
#include "cli/scheda_json.h"
#include "cli/utf8.h"

#include "card/file_sicuro.h"
#include "card/formato.h"
#include "salvataggio_interrotto.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

namespace vendrisa::cli
{
namespace
{

using test::CartellaTemporanea;
using test::Dati;
using test::LeggiFile;
using test::ScriviFile;

std::vector<std::string> Righe(const std::string& testo)
{
    std::vector<std::string> r;
    std::istringstream in(testo);
    for (std::string riga; std::getline(in, riga);) {
        r.push_back(riga);
    }
    return r;
}

// ---- check ----

struct CasoCheck {
    const char* fixture;
    int esito;
    int riga; // line of the failed test, 0 for a valid card
};
void PrintTo(const CasoCheck& c, std::ostream* os)
{
    *os << c.fixture;
}

class Check : public ::testing::TestWithParam<CasoCheck>
{
};

TEST_P(Check, UnaRigaConEsitoERiga)
{
    const std::string f = Dati(GetParam().fixture);
    std::ostringstream out, err;
    EXPECT_EQ(ComandoCheck({f}, out, err), GetParam().esito);
    EXPECT_EQ(err.str(), "");
    if (GetParam().riga == 0) {
        EXPECT_EQ(out.str(), f + ": ok\n");
    } else {
        const RisultatoLettura l = LeggiScheda(f);
        ASSERT_FALSE(l.ok());
        EXPECT_EQ(l.errore.riga, GetParam().riga);
        EXPECT_EQ(out.str(), f + ": " + l.errore.descrizione() + "\n");
        EXPECT_NE(out.str().find(std::to_string(GetParam().riga)), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixture, Check,
                         ::testing::Values(CasoCheck{"valida.vd4", 0, 0},
                                           CasoCheck{"inizio_errato.vd4", 1, 7},
                                           CasoCheck{"conteggio_errato.vd4", 1, 32},
                                           CasoCheck{"fine_mancante.vd4", 1, 37}));

TEST(CheckMolti, ContinuaDopoUnFileErratoEIlPeggioreVince)
{
    CartellaTemporanea dir;
    const std::string manca = dir / "manca.vd4";
    const std::vector<std::string> file = {Dati("valida.vd4"), Dati("inizio_errato.vd4"), manca,
                                           Dati("fine_mancante.vd4"), Dati("valida.vd4")};
    std::ostringstream out, err;
    EXPECT_EQ(ComandoCheck(file, out, err), EsitoErrore);
    const auto righe = Righe(out.str());
    ASSERT_EQ(righe.size(), 4u);
    EXPECT_EQ(righe[0], file[0] + ": ok");
    EXPECT_EQ(righe[1].rfind(file[1] + ": ", 0), 0u);
    EXPECT_EQ(righe[2].rfind(file[3] + ": ", 0), 0u);
    EXPECT_EQ(righe[3], file[4] + ": ok");
    EXPECT_EQ(err.str(), manca + ": " + ErroreIO(2).what() + "\n");
}

TEST(CheckMolti, SoloErroriDiFormatoDanno1)
{
    std::ostringstream out, err;
    EXPECT_EQ(ComandoCheck({Dati("valida.vd4"), Dati("conteggio_errato.vd4")}, out, err),
              EsitoNonValido);
    EXPECT_EQ(Righe(out.str()).size(), 2u);
}

// Names that would split a line, fake one, or are not UTF-8: each file still gives exactly one
// line, the name quoted.
class CheckNomeOstile : public ::testing::TestWithParam<const char*>
{
};

TEST_P(CheckNomeOstile, UnaRigaPerFile)
{
    CartellaTemporanea dir;
    const std::string nome = dir / GetParam();
    const std::string manca = dir / (std::string(GetParam()) + ".manca");
    ScriviScheda(nome, Scheda{});
    ScriviFile(dir / "guasta.vd4", "non una scheda\r\n");
    const std::string guasta = dir / "guasta.vd4";
    std::ostringstream out, err;
    EXPECT_EQ(ComandoCheck({nome, manca, guasta}, out, err), EsitoErrore);
    const auto righe = Righe(out.str());
    ASSERT_EQ(righe.size(), 2u) << out.str();
    EXPECT_EQ(righe[0], NomePerRiga(nome) + ": ok");
    EXPECT_EQ(righe[0].front(), '"');
    EXPECT_EQ(righe[1].rfind(guasta + ": ", 0), 0u);
    const auto errori = Righe(err.str());
    ASSERT_EQ(errori.size(), 1u) << err.str();
    EXPECT_EQ(errori[0], NomePerRiga(manca) + ": " + ErroreIO(2).what());
}

INSTANTIATE_TEST_SUITE_P(Nomi, CheckNomeOstile,
                         ::testing::Values("a\nb.vd4", "finto.vd4: ok\naltro.vd4", "a\rb.vd4",
                                           "caff\xE8.vd4", "\x1b[31mrosso.vd4", "\"q\".vd4"));

// ---- json and make ----

// Every byte a card can hold: all 256 but CR and 26.
std::string TuttiIByte()
{
    std::string s;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != 26) {
            s += static_cast<char>(b);
        }
    }
    return s;
}

TEST(JsonMake, TuttiIByteTornanoIdentici)
{
    CartellaTemporanea dir;
    Scheda s = test::SchedaDiProva("titolo");
    const std::string tutti = TuttiIByte();
    s.valore(Campo::ETitolo) = tutti;
    s.valore(Campo::CBDisciplina6) = " Sostegno ";
    s.righe(Campo::MDescriz) = {tutti, "", tutti.substr(100)};
    s.righe(Campo::MHardware) = {"\n"};
    const std::string originale = dir / "originale.vd4";
    ScriviScheda(originale, s);

    std::ostringstream json, err;
    ASSERT_EQ(ComandoJson({originale}, json, err), EsitoOk) << err.str();
    EXPECT_EQ(err.str(), "");
    ASSERT_EQ(Righe(json.str()).size(), 1u);

    std::istringstream in(json.str());
    const std::string copia = dir / "copia.vd4";
    ASSERT_EQ(ComandoMake(copia, in, err), EsitoOk) << err.str();
    EXPECT_EQ(LeggiFile(copia), LeggiFile(originale));
}

TEST(Json, UnOggettoPerSchedaValidaNellOrdine)
{
    CartellaTemporanea dir;
    ScriviScheda(dir / "a.vd4", test::SchedaDiProva("primo"));
    ScriviScheda(dir / "b.vd4", test::SchedaDiProva("secondo"));
    std::ostringstream out, err;
    EXPECT_EQ(ComandoJson({dir / "a.vd4", Dati("inizio_errato.vd4"), dir / "b.vd4"}, out, err),
              EsitoNonValido);
    const auto righe = Righe(out.str());
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].rfind("{\"file\":\"" + dir / "a.vd4" + "\",\"ETitolo\":\"primo\",", 0), 0u);
    EXPECT_EQ(righe[1].rfind("{\"file\":\"" + dir / "b.vd4" + "\",\"ETitolo\":\"secondo\",", 0),
              0u);
    EXPECT_NE(righe[0].find("\"MDescriz\":[\"descrizione uno\",\"\",\"descrizione due\"]"),
              std::string::npos);
    EXPECT_NE(righe[0].find("\"MHardware\":[]"), std::string::npos);
    EXPECT_EQ(Righe(err.str()).size(), 1u);
    EXPECT_EQ(err.str().rfind(Dati("inizio_errato.vd4") + ": ", 0), 0u);
}

TEST(Csv, IntestazioneEUnaRigaPerSchedaValida)
{
    CartellaTemporanea dir;
    Scheda s;
    s.valore(Campo::ETitolo) = "Orto, \"verde\"";
    s.valore(Campo::ENomes) = "riga\nspezzata";
    s.righe(Campo::MCommenti) = {"uno", "due"};
    ScriviScheda(dir / "a.vd4", s);
    std::ostringstream out, err;
    EXPECT_EQ(ComandoCsv({dir / "a.vd4", dir / "manca.vd4"}, out, err), EsitoErrore);
    const std::string testo = out.str();
    const size_t fineIntestazione = testo.find("\r\n");
    ASSERT_NE(fineIntestazione, std::string::npos);
    EXPECT_EQ(testo.substr(0, 20), "file,ETitolo,MECodic");
    const std::string record = testo.substr(fineIntestazione + 2);
    EXPECT_EQ(record.rfind(dir / "a.vd4" + ",\"Orto, \"\"verde\"\"\",,,\"riga\nspezzata\",", 0),
              0u);
    EXPECT_EQ(record.substr(record.size() - 14), ",,,\"uno\ndue\"\r\n");
    EXPECT_EQ(Righe(err.str()).size(), 1u);
}

TEST(Csv, FormuleProtetteSalvoRawEBom)
{
    CartellaTemporanea dir;
    Scheda s;
    s.valore(Campo::ETitolo) = "=1+1";
    s.valore(Campo::MECodice) = "=HYPERLINK(\"http://x\",B2)";
    ScriviScheda(dir / "a.vd4", s);
    const std::string riga = dir / "a.vd4" + ",";

    std::ostringstream protetto, grezzo, conBom, err;
    ASSERT_EQ(ComandoCsv({dir / "a.vd4"}, protetto, err), EsitoOk);
    EXPECT_NE(protetto.str().find("\r\n" + riga + "'=1+1,\"'=HYPERLINK(\"\"http://x\"\",B2)\","),
              std::string::npos)
        << protetto.str();
    EXPECT_EQ(protetto.str().rfind("file,", 0), 0u) << "no byte order mark unless asked";

    OpzioniCsv raw;
    raw.testo = TestoCsv::Grezzo;
    ASSERT_EQ(ComandoCsv({dir / "a.vd4"}, grezzo, err, raw), EsitoOk);
    EXPECT_NE(grezzo.str().find("\r\n" + riga + "=1+1,\"=HYPERLINK(\"\"http://x\"\",B2)\","),
              std::string::npos)
        << grezzo.str();

    OpzioniCsv bom;
    bom.bom = true;
    ASSERT_EQ(ComandoCsv({dir / "a.vd4"}, conBom, err, bom), EsitoOk);
    EXPECT_EQ(conBom.str(), "\xEF\xBB\xBF" + protetto.str());
    EXPECT_EQ(err.str(), "");
}

// ---- make ----

struct CasoRifiuto {
    const char* nome;
    std::string json;
    std::string atteso; // a piece of the message
};
void PrintTo(const CasoRifiuto& c, std::ostream* os)
{
    *os << c.nome;
}

class MakeRifiuta : public ::testing::TestWithParam<CasoRifiuto>
{
};

TEST_P(MakeRifiuta, NessunFileToccato)
{
    CartellaTemporanea dir;
    const std::string esistente = dir / "esistente.vd4";
    ScriviFile(esistente, "contenuto precedente");
    for (const std::string& uscita : {esistente, dir / "nuovo.vd4"}) {
        std::istringstream in(GetParam().json);
        std::ostringstream err;
        EXPECT_EQ(ComandoMake(uscita, in, err), EsitoNonValido);
        EXPECT_NE(err.str().find(GetParam().atteso), std::string::npos) << err.str();
    }
    EXPECT_EQ(LeggiFile(esistente), "contenuto precedente");
    EXPECT_FALSE(test::Esiste(dir / "nuovo.vd4"));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, MakeRifiuta,
    ::testing::Values(
        CasoRifiuto{"unknown key", R"({"ETitolo":"a","Titolo":"b"})",
                    "chiave sconosciuta \"Titolo\""},
        CasoRifiuto{"key case matters", R"({"CBDisciplina4":""})", "\"CBDisciplina4\""},
        CasoRifiuto{"number for a value", R"({"ETitolo":1})",
                    "\"ETitolo\" deve essere una stringa"},
        CasoRifiuto{"array for a value", R"({"MECap":["1"]})", "\"MECap\" deve essere una stringa"},
        CasoRifiuto{"string for a memo", R"({"MDescriz":"riga"})",
                    "\"MDescriz\" deve essere un array"},
        CasoRifiuto{"null for a memo", R"({"MHardware":null})",
                    "\"MHardware\" deve essere un array"},
        CasoRifiuto{"number in a memo", R"({"MCommenti":["a",2]})", "\"MCommenti\", riga 2"},
        CasoRifiuto{"omega", R"({"ENomes":"Ω"})", "\"ENomes\": il carattere U+03A9"},
        CasoRifiuto{"emoji in a memo", R"({"MDescriz":["ok","\ud83d\ude00"]})", "U+1F600"},
        CasoRifiuto{"lone surrogate", R"({"ETitolo":"\udc80"})", "U+DC80"},
        CasoRifiuto{"carriage return", R"({"EAltri":"a\rb"})",
                    "\"EAltri\": contiene un ritorno a capo"},
        CasoRifiuto{"ctrl-z in a memo", R"({"MCommenti":["\u001a"]})",
                    "\"MCommenti\", riga 1: contiene il carattere 26"},
        CasoRifiuto{"repeated key", R"({"ETitolo":"a","ETitolo":"b"})",
                    "chiave ripetuta \"ETitolo\""},
        CasoRifiuto{"file not a string", R"({"file":3})", "\"file\" deve essere una stringa"},
        CasoRifiuto{"not an object", R"(["ETitolo"])", "oggetto JSON"},
        CasoRifiuto{"invalid json", R"({"ETitolo":"a",})", "JSON non valido (riga 1, colonna 16)"},
        CasoRifiuto{"two objects", "{}\n{}", "JSON non valido (riga 2, colonna 1)"},
        CasoRifiuto{"empty input", "", "JSON non valido"}));

TEST(Make, ChiaviMancantiSonoCampiVuotiEFileIgnorato)
{
    CartellaTemporanea dir;
    const std::string uscita = dir / "nuova.vd4";
    std::istringstream in(
        R"({"file":"altro.vd4","MECap":"40100","ETitolo":"\u20ac 5 \u00e8 \u0081","MDescriz":["a","","b\nc"]})");
    std::ostringstream err;
    ASSERT_EQ(ComandoMake(uscita, in, err), EsitoOk) << err.str();
    EXPECT_EQ(err.str(), "");
    Scheda attesa;
    attesa.valore(Campo::ETitolo) = "\x80 5 \xE8 \x81";
    attesa.valore(Campo::MECap) = "40100";
    attesa.righe(Campo::MDescriz) = {"a", "", "b\nc"};
    EXPECT_EQ(LeggiFile(uscita), SerializzaScheda(attesa));
    EXPECT_FALSE(test::Esiste(dir / "altro.vd4"));
}

TEST(Make, OggettoVuotoDaLaSchedaVuotaESostituisceIlFile)
{
    CartellaTemporanea dir;
    const std::string uscita = dir / "s.vd4";
    ScriviFile(uscita, "vecchio");
    std::istringstream in(" {} \n");
    std::ostringstream err;
    ASSERT_EQ(ComandoMake(uscita, in, err), EsitoOk) << err.str();
    EXPECT_EQ(LeggiFile(uscita), SerializzaScheda(Scheda{}));
}

TEST(Make, CartellaInesistenteEErroreDiIO)
{
    CartellaTemporanea dir;
    std::istringstream in("{}");
    std::ostringstream err;
    EXPECT_EQ(ComandoMake(dir / "manca/s.vd4", in, err), EsitoErrore);
    EXPECT_EQ(err.str().rfind(dir / "manca/s.vd4: ", 0), 0u);
}

TEST(Make, TuttiGliErroriSegnalati)
{
    std::vector<std::string> errori;
    EXPECT_FALSE(SchedaDaJson(R"({"X":"","ETitolo":2,"MECodice":"Ω"})", errori));
    ASSERT_EQ(errori.size(), 3u);
    EXPECT_NE(errori[0].find("\"X\""), std::string::npos);
    EXPECT_NE(errori[1].find("\"ETitolo\""), std::string::npos);
    EXPECT_NE(errori[2].find("\"MECodice\""), std::string::npos);
}

TEST(Make, ValoriAnnidatiSiSaltanoInteri)
{
    std::vector<std::string> errori;
    EXPECT_FALSE(
        SchedaDaJson(R"({"X":{"ETitolo":1,"MDescriz":2},"MDescriz":["a",["b",{"ETitolo":3}],"c"],)"
                     R"("ETitolo":{"a":[1]},"MCommenti":[[]],"file":["x"]})",
                     errori));
    EXPECT_EQ(errori, (std::vector<std::string>{
                          "chiave sconosciuta \"X\"",
                          "\"MDescriz\", riga 2: deve essere una stringa, non un array",
                          "\"ETitolo\" deve essere una stringa, non un oggetto",
                          "\"MCommenti\", riga 1: deve essere una stringa, non un array",
                          "\"file\" deve essere una stringa, non un array",
                      }));

    errori.clear();
    const auto s =
        SchedaDaJson(R"({"MDescriz":["a","","c"],"MHardware":[],"ETitolo":"t"})", errori);
    ASSERT_TRUE(s) << errori.front();
    EXPECT_EQ(s->righe(Campo::MDescriz), (vendrisa::Righe{"a", "", "c"}));
    EXPECT_EQ(s->valore(Campo::ETitolo), "t");
}

// A card torn by a killed in-place save is put back from its copy by the first command that
// reads it, which says so on standard error, once, and goes on with the card.
TEST(Ripristino, IlComandoCheLoLeggeLoDice)
{
    using Comando = int (*)(const std::string&, std::ostream&, std::ostream&);
    const std::vector<std::pair<const char*, Comando>> comandi = {
        {"check", [](const std::string& f, std::ostream& o,
                     std::ostream& e) { return ComandoCheck({f}, o, e); }},
        {"json", [](const std::string& f, std::ostream& o,
                    std::ostream& e) { return ComandoJson({f}, o, e); }},
        {"csv", [](const std::string& f, std::ostream& o,
                   std::ostream& e) { return ComandoCsv({f}, o, e, OpzioniCsv{}); }},
    };
    for (const auto& [nome, comando] : comandi) {
        SCOPED_TRACE(nome);
        CartellaTemporanea cartella;
        test::CacheTemporanea cache(cartella / "cache");
        const std::string scheda = cartella / "scheda.vd4";
        const std::string altro = cartella / "altro.vd4"; // a second name: saves go in place
        Scheda vecchia;
        vecchia.valore(Campo::ETitolo) = "Prima";
        ScriviScheda(scheda, vecchia);
        ASSERT_EQ(::link(scheda.c_str(), altro.c_str()), 0);
        {
            test::MorteAMeta op(scheda);
            SostituzioneOperazioni sostituzione(op);
            Scheda nuova;
            nuova.valore(Campo::ETitolo) = std::string(5000, 'x');
            EXPECT_THROW(ScriviScheda(scheda, nuova), test::MorteAMeta::Morto);
        }
        ASSERT_NE(LeggiFile(scheda), SerializzaScheda(vecchia)) << "not torn";

        std::ostringstream out, err;
        EXPECT_EQ(comando(scheda, out, err), 0);
        EXPECT_EQ(err.str(), scheda + ": " + AvvisoRipristino + "\n");
        EXPECT_EQ(LeggiFile(scheda), SerializzaScheda(vecchia));

        std::ostringstream out2, err2;
        EXPECT_EQ(comando(scheda, out2, err2), 0);
        EXPECT_EQ(err2.str(), "") << "said twice";
    }
}

} // namespace
} // namespace vendrisa::cli
