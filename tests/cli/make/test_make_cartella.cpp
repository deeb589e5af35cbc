// vd4 make -d: one card per line of JSON Lines into a folder.
#include "cli/make_cartella.h"

#include "card/formato.h"
#include "file_di_prova.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace vendrisa
{
namespace
{

using cli::ComandoMakeCartella;
using cli::NomeSchedaInCartella;
using cli::OpzioniMakeCartella;
using test::CartellaTemporanea;
using test::LeggiFile;
using test::ScriviFile;
namespace fs = std::filesystem;

struct CasoNome {
    const char* nome;
    std::string daJson;
    std::string atteso; // "" = refused
};

void PrintTo(const CasoNome& c, std::ostream* os)
{
    *os << c.nome;
}

class NomeInCartella : public ::testing::TestWithParam<CasoNome>
{
};

TEST_P(NomeInCartella, NonEsceDallaCartella)
{
    std::string motivo;
    const auto n = NomeSchedaInCartella(GetParam().daJson, motivo);
    if (GetParam().atteso.empty()) {
        EXPECT_FALSE(n) << *n;
        EXPECT_FALSE(motivo.empty());
    } else {
        ASSERT_TRUE(n) << motivo;
        EXPECT_EQ(*n, GetParam().atteso);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, NomeInCartella,
    ::testing::Values(CasoNome{"nominale", "scuola.vd4", "scuola.vd4"},
                      CasoNome{"estensione_aggiunta", "scuola", "scuola.vd4"},
                      CasoNome{"accenti", "citt\xC3\xA0 2", "citt\xC3\xA0 2.vd4"},
                      CasoNome{"punti_in_mezzo", "a..b.vd4", "a..b.vd4"}, CasoNome{"vuoto", "", ""},
                      CasoNome{"punto", ".", ""}, CasoNome{"due_punti", "..", ""},
                      CasoNome{"sale", "../fuori.vd4", ""}, CasoNome{"assoluto", "/etc/passwd", ""},
                      CasoNome{"sottocartella", "a/b.vd4", ""}, CasoNome{"nascosto", ".bashrc", ""},
                      CasoNome{"due_punti_nome", "..a", ""}, CasoNome{"controllo", "a\x01.vd4", ""},
                      CasoNome{"a_capo", "a\n.vd4", ""},
                      CasoNome{"troppo_lungo", std::string(252, 'a'), ""},
                      CasoNome{"lungo_al_limite", std::string(251, 'a'),
                               std::string(251, 'a') + ".vd4"}),
    [](const auto& i) { return std::string(i.param.nome); });

struct Esito {
    int codice;
    std::string out, err;
};

Esito Make(const std::string& cartella, const std::string& ingresso, bool numera = false,
           bool sovrascrivi = false)
{
    OpzioniMakeCartella o;
    o.cartella = cartella;
    o.numera = numera;
    o.sovrascrivi = sovrascrivi;
    std::istringstream in(ingresso);
    std::ostringstream out, err;
    const int c = ComandoMakeCartella(o, in, out, err);
    return {c, out.str(), err.str()};
}

std::string Titolo(const std::string& file)
{
    const RisultatoLettura r = LeggiScheda(file);
    return r.ok() ? r.scheda.valore(Campo::ETitolo) : "<non valida>";
}

TEST(MakeCartella, UnaSchedaPerRigaConUnEsitoPerRiga)
{
    CartellaTemporanea t;
    const Esito e = Make(t / "nuova", "{\"ETitolo\":\"Uno\",\"MDescriz\":[\"a\",\"\",\"b\"]}\n"
                                      "\n"
                                      "{\"file\":\"due.vd4\",\"ETitolo\":\"Due\"}\r\n"
                                      "{\"ETitolo\":\n"
                                      "{\"ETitolo\":\"\xE2\x82\xAC tre\",\"CBTipo\":\"LS\"}\n"
                                      "[1]\n"
                                      "{\"ETitolo\":\"\\u4e00\"}\n");
    EXPECT_EQ(e.codice, 1);
    EXPECT_EQ(e.out, "riga 1: scheda-00001.vd4\nriga 3: due.vd4\nriga 5: scheda-00005.vd4\n");
    EXPECT_NE(e.err.find("riga 4: "), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("riga 6: "), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("riga 7: "), std::string::npos) << e.err;
    EXPECT_EQ(t.voci(), std::set<std::string>{"nuova"});
    EXPECT_EQ(test::VociDi(t / "nuova"),
              (std::set<std::string>{"scheda-00001.vd4", "due.vd4", "scheda-00005.vd4"}));
    EXPECT_EQ(Titolo(t / "nuova/due.vd4"), "Due");
    EXPECT_EQ(Titolo(t / "nuova/scheda-00005.vd4"), "\x80 tre");
    EXPECT_EQ(LeggiScheda(t / "nuova/scheda-00001.vd4").scheda.righe(Campo::MDescriz),
              (Righe{"a", "", "b"}));
}

TEST(MakeCartella, NonSovrascriveSenzaOpzione)
{
    CartellaTemporanea t;
    fs::create_directory(t / "c");
    ScriviFile(t / "c/a.vd4", "mia, non una scheda");
    const std::string righe = "{\"file\":\"a.vd4\",\"ETitolo\":\"Nuova\"}\n"
                              "{\"file\":\"b\",\"ETitolo\":\"B1\"}\n"
                              "{\"file\":\"b.vd4\",\"ETitolo\":\"B2\"}\n";
    Esito e = Make(t / "c", righe);
    EXPECT_EQ(e.codice, 1);
    EXPECT_EQ(LeggiFile(t / "c/a.vd4"), "mia, non una scheda");
    EXPECT_EQ(Titolo(t / "c/b.vd4"), "B1");
    EXPECT_EQ(e.out, "riga 2: b.vd4\n");
    EXPECT_NE(e.err.find("riga 1: a.vd4: esiste già"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("riga 3: b.vd4: ha lo stesso nome della scheda della riga 2"),
              std::string::npos)
        << e.err;

    // Replacing what is there, but never a card this same run has made: the second line with
    // a name is refused, whatever is on disk.
    e = Make(t / "c", righe, false, true);
    EXPECT_EQ(e.codice, 1) << e.err;
    EXPECT_EQ(e.out, "riga 1: a.vd4\nriga 2: b.vd4\n");
    EXPECT_NE(e.err.find("riga 3: b.vd4: ha lo stesso nome della scheda della riga 2, scheda "
                         "non scritta"),
              std::string::npos)
        << e.err;
    EXPECT_EQ(Titolo(t / "c/a.vd4"), "Nuova");
    EXPECT_EQ(Titolo(t / "c/b.vd4"), "B1");
    EXPECT_EQ(test::VociDi(t / "c"), (std::set<std::string>{"a.vd4", "b.vd4"}));
}

TEST(MakeCartella, NomiDalJsonNonEsconoDallaCartella)
{
    CartellaTemporanea t;
    fs::create_directory(t / "c");
    ScriviFile(t / "fuori.vd4", "mio");
    fs::create_symlink(t / "fuori.vd4", t / "c/link.vd4");
    const std::string righe = "{\"file\":\"../fuori.vd4\"}\n"
                              "{\"file\":\"/tmp/x.vd4\"}\n"
                              "{\"file\":\".nascosto\"}\n"
                              "{\"file\":\"..\"}\n"
                              "{\"file\":\"\\udc80.vd4\"}\n"
                              "{\"file\":\"link.vd4\"}\n";
    for (bool sovrascrivi : {false, true}) {
        const Esito e = Make(t / "c", righe, false, sovrascrivi);
        EXPECT_EQ(e.codice, 1);
        EXPECT_EQ(e.out, "");
        for (int r = 1; r <= 6; ++r) {
            EXPECT_NE(e.err.find("riga " + std::to_string(r) + ": "), std::string::npos) << r;
        }
        EXPECT_EQ(LeggiFile(t / "fuori.vd4"), "mio");
        EXPECT_TRUE(fs::is_symlink(t / "c/link.vd4"));
        EXPECT_EQ(test::VociDi(t / "c"), std::set<std::string>{"link.vd4"});
    }
    // The same lines numbered: the names from "file" play no part.
    const Esito n = Make(t / "c", righe, true);
    EXPECT_EQ(n.codice, 0) << n.err;
    EXPECT_EQ(test::VociDi(t / "c").size(), 7u);
}

// Temporaries of killed runs go, those of a live run stay: a live run holds the lock on its
// own; the earlier form, without a lock, goes when its process is gone. The batches cross
// their size: every line is made and reported in order.
TEST(MakeCartella, TemporaneiDiEsecuzioniUcciseELottiInteri)
{
    CartellaTemporanea t;
    const std::string c = t / "c";
    fs::create_directory(c);
    const std::string morto = c + "/.a.vd4.vd4-make-Ab3xYz.tmp";
    const std::string vivo = c + "/.b.vd4.vd4-make-Vivo01.tmp";
    const std::string vecchio = c + "/.vd4-make-4194305-7.tmp"; // above any pid Linux gives
    const std::string altro = c + "/.vd4-make-appunti.txt";
    for (const std::string& p : {morto, vivo, vecchio, altro})
        ScriviFile(p, "mezza scheda");
    const int fd = ::open(vivo.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::string righe, attese;
    for (int i = 1; i <= 700; ++i) {
        righe += "{\"ETitolo\":\"n" + std::to_string(i) + "\"}\n";
        char nome[40];
        std::snprintf(nome, sizeof nome, "riga %d: scheda-%05d.vd4\n", i, i);
        attese += nome;
    }
    const Esito e = Make(c, righe, true);
    ::close(fd);
    EXPECT_EQ(e.codice, 0) << e.err;
    EXPECT_EQ(e.out, attese);
    EXPECT_EQ(Titolo(c + "/scheda-00700.vd4"), "n700");
    const auto voci = test::VociDi(c);
    EXPECT_EQ(voci.size(), 702u);
    EXPECT_EQ(voci.count(".a.vd4.vd4-make-Ab3xYz.tmp"), 0u);
    EXPECT_EQ(voci.count(".vd4-make-4194305-7.tmp"), 0u);
    EXPECT_EQ(voci.count(".b.vd4.vd4-make-Vivo01.tmp"), 1u);
    EXPECT_EQ(voci.count(".vd4-make-appunti.txt"), 1u);
}

TEST(MakeCartella, CartellaCheNonSiPuoUsare)
{
    CartellaTemporanea t;
    ScriviFile(t / "file", "x");
    EXPECT_EQ(Make(t / "file", "{}\n").codice, 2);
    EXPECT_EQ(Make(t / "manca/sotto", "{}\n").codice, 2);
    EXPECT_EQ(Make(t / "vuota", "").codice, 0);
    EXPECT_TRUE(fs::is_directory(t / "vuota"));
}

} // namespace
} // namespace vendrisa
