// vd4 pdf in-process, and the argument handling of the whole tool.
#include "pdf_testo.h"
#include "supporto.h"

#include "cli/comandi.h"

#include "card/formato.h"
#include "operazioni_guaste.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <set>
#include <sstream>

#include <unistd.h>

namespace vendrisa::cli
{
namespace
{

using test::CartellaTemporanea;
using test::Dati;
using test::LeggiFile;
using test::PagineDelPdf;

const std::string Avviso = "Attenzione: la scheda supera le due facciate, si prega di ridurre.";
const std::string Intestazione = "Provveditorato agli Studi - Ostravena";

// Created when the tests run, not when they are only listed.
class AmbienteQt : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char nome[] = "test_cli";
        static char* argv[] = {nome, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
const auto* const ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteQt);

// A card whose description prints one line for each of n short paragraphs.
Scheda SchedaLunga(const std::string& titolo, int paragrafi)
{
    Scheda s = test::SchedaDiProva(titolo);
    Righe& r = s.righe(Campo::MDescriz);
    r.clear();
    for (int i = 0; i < paragrafi; ++i) {
        r.push_back(titolo + " paragrafo " + std::to_string(i + 1));
        r.push_back("");
    }
    return s;
}

class Pdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::PdftotextDisponibile()) {
            GTEST_SKIP() << "pdftotext not found";
        }
    }
    int Esegui(const std::vector<std::string>& file, bool avanzamento = false)
    {
        OpzioniPdf o;
        o.file = file;
        o.uscita = uscita;
        o.avanzamento = avanzamento;
        return ComandoPdf(o, err);
    }
    CartellaTemporanea dir;
    std::string uscita = dir / "schede.pdf";
    std::ostringstream err;
};

TEST_F(Pdf, DueSchedeInOrdineOgnunaDallaSuaPagina)
{
    ScriviScheda(dir / "a.vd4", test::SchedaDiProva("Primo orto"));
    ScriviScheda(dir / "b.vd4", test::SchedaDiProva("Secondo orto"));
    ASSERT_EQ(Esegui({dir / "a.vd4", dir / "b.vd4"}), EsitoOk) << err.str();
    EXPECT_EQ(err.str(), "");
    const auto pagine = PagineDelPdf(uscita);
    ASSERT_EQ(pagine.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const std::string& p = pagine[i];
        const std::string titolo = i == 0 ? "Primo orto" : "Secondo orto";
        const auto h = p.find(Intestazione);
        const auto t = p.find(titolo);
        const auto d = p.find("descrizione uno");
        const auto c = p.find("commento fine");
        ASSERT_NE(h, std::string::npos) << p;
        EXPECT_LT(h, t);
        EXPECT_LT(t, d);
        EXPECT_LT(d, c);
        EXPECT_NE(c, std::string::npos) << p;
        EXPECT_EQ(p.find("pag."), std::string::npos) << "no header on a card's first page";
    }
}

TEST_F(Pdf, SchedaDiTrePagineSegnalataENumeriDacapo)
{
    ScriviScheda(dir / "lunga.vd4", SchedaLunga("Lunga", 200));
    ScriviScheda(dir / "media.vd4", SchedaLunga("Media", 80));
    ASSERT_EQ(Esegui({dir / "lunga.vd4", dir / "media.vd4"}), EsitoOk) << err.str();
    EXPECT_EQ(err.str(), dir / "lunga.vd4" + ": " + Avviso + "\n");

    const auto pagine = PagineDelPdf(uscita);
    ASSERT_GE(pagine.size(), 5u);
    size_t inizioMedia = 0;
    for (size_t i = 1; i < pagine.size(); ++i) {
        if (pagine[i].find(Intestazione) != std::string::npos) {
            inizioMedia = i;
            break;
        }
    }
    ASSERT_GE(inizioMedia, 3u) << "the long card has three pages or more";
    EXPECT_NE(pagine[2].find("pag. 3"), std::string::npos);
    EXPECT_NE(pagine[inizioMedia].find("Media"), std::string::npos);
    EXPECT_EQ(pagine[inizioMedia].find("pag."), std::string::npos);
    ASSERT_EQ(pagine.size(), inizioMedia + 2) << "the second card takes two pages";
    EXPECT_NE(pagine[inizioMedia + 1].find("pag. 2"), std::string::npos);
    EXPECT_NE(pagine[inizioMedia + 1].find("Media paragrafo 80"), std::string::npos);
}

TEST_F(Pdf, NonSchedaSaltataConEsito1)
{
    ScriviScheda(dir / "a.vd4", test::SchedaDiProva("Unica valida"));
    ASSERT_EQ(Esegui({Dati("inizio_errato.vd4"), dir / "a.vd4"}), EsitoNonValido);
    EXPECT_EQ(err.str().rfind(Dati("inizio_errato.vd4") + ": ", 0), 0u);
    const auto pagine = PagineDelPdf(uscita);
    ASSERT_EQ(pagine.size(), 1u);
    EXPECT_NE(pagine[0].find("Unica valida"), std::string::npos);
    EXPECT_EQ(pagine[0].find("Orto in rete"), std::string::npos);
}

TEST_F(Pdf, NessunaSchedaValidaNessunFile)
{
    test::ScriviFile(uscita, "vecchio");
    EXPECT_EQ(Esegui({Dati("inizio_errato.vd4"), Dati("fine_mancante.vd4")}), EsitoNonValido);
    EXPECT_EQ(LeggiFile(uscita), "vecchio");
    EXPECT_EQ(Esegui({dir / "manca.vd4"}), EsitoErrore);
    EXPECT_EQ(LeggiFile(uscita), "vecchio");
}

TEST_F(Pdf, CartellaDiUscitaMancante)
{
    uscita = dir / "manca/schede.pdf";
    EXPECT_EQ(Esegui({Dati("valida.vd4")}), EsitoErrore);
    EXPECT_EQ(err.str().rfind(uscita + ": ", 0), 0u) << err.str();
    EXPECT_FALSE(test::Esiste(uscita));
}

TEST_F(Pdf, UscitaUgualeAUnaSchedaRifiutata)
{
    ScriviScheda(dir / "a.vd4", test::SchedaDiProva("Titolo"));
    const std::string prima = LeggiFile(dir / "a.vd4");
    uscita = dir.percorso() + "/./a.vd4";
    EXPECT_EQ(Esegui({dir / "a.vd4"}), EsitoErrore);
    EXPECT_EQ(LeggiFile(dir / "a.vd4"), prima);
}

TEST_F(Pdf, AvanzamentoNonSporcaIMessaggi)
{
    ScriviScheda(dir / "lunga.vd4", SchedaLunga("Lunga", 200));
    ASSERT_EQ(Esegui({dir / "lunga.vd4", Dati("valida.vd4")}, true), EsitoOk);
    const std::string e = err.str();
    EXPECT_NE(e.find("\r\x1b[K" + dir / "lunga.vd4" + ": " + Avviso + "\n"), std::string::npos)
        << e;
    EXPECT_NE(e.find("2/2"), std::string::npos);
    EXPECT_EQ(e.substr(e.size() - 4), "\r\x1b[K") << "the progress line is cleared at the end";
}

// A memo line stored longer than the memo (vd4 make, another program) comes back as the
// memo's display lines before the reflow, so that none of it runs off the paper.
TEST_F(Pdf, RigaLungaDiUnMemoStampataTutta)
{
    Scheda s = test::SchedaDiProva("Riga lunga");
    std::string lunga;
    int parole = 0;
    while (lunga.size() < 4500)
        lunga += "esperienza" + std::to_string(parole++) + " ";
    s.righe(Campo::MDescriz) = {lunga};
    ScriviScheda(dir / "lunga.vd4", s);
    ASSERT_EQ(Esegui({dir / "lunga.vd4"}), EsitoOk) << err.str();
    std::string testo;
    for (const std::string& p : PagineDelPdf(uscita))
        testo += p;
    std::set<std::string> stampate;
    for (size_t p = testo.find("esperienza"); p != std::string::npos;
         p = testo.find("esperienza", p + 1)) {
        size_t fine = p + 10;
        while (fine < testo.size() && std::isdigit(static_cast<unsigned char>(testo[fine])))
            ++fine;
        stampate.insert(testo.substr(p, fine - p));
    }
    for (int i = 0; i < parole; ++i) {
        const std::string parola = "esperienza" + std::to_string(i);
        EXPECT_EQ(stampate.count(parola), 1u) << parola << " is off the paper";
    }
}

// The memo wraps a stored line only at its blanks, and the print-out joins the memo's lines
// with one: a hyphenated word comes out of the PDF as it was typed, never "area7- tecnico".
TEST_F(Pdf, ParoleColTrattinoStampateIntere)
{
    Scheda s = test::SchedaDiProva("Trattini");
    std::string lunga;
    int parole = 0;
    while (lunga.size() < 3000)
        lunga += "area" + std::to_string(parole++) + "-tecnico-scientifica Emilia-Romagna ";
    s.righe(Campo::MDescriz) = {lunga};
    ScriviScheda(dir / "trattini.vd4", s);
    ASSERT_EQ(Esegui({dir / "trattini.vd4"}), EsitoOk) << err.str();
    std::string testo;
    for (const std::string& p : PagineDelPdf(uscita))
        testo += p;
    for (int i = 0; i < parole; ++i) {
        // Followed by the blank or, at the end of a printed line, by the line break.
        const std::string parola = "area" + std::to_string(i) + "-tecnico-scientifica";
        const size_t a = testo.find(parola);
        ASSERT_NE(a, std::string::npos) << parola << " is not printed whole";
        EXPECT_TRUE(std::isspace(static_cast<unsigned char>(testo[a + parola.size()])));
    }
    int emilia = 0;
    for (size_t a = testo.find("Emilia-Romagna"); a != std::string::npos;
         a = testo.find("Emilia-Romagna", a + 1))
        ++emilia;
    EXPECT_EQ(emilia, parole);
}

// Any failure of the write leaves the old PDF whole and is reported with the system's message.
TEST(PdfGuasti, ScritturaFallitaLasciaIlVecchioPdf)
{
    struct Caso {
        const char* operazione;
        int errnoGuasto;
        const char* messaggio;
    };
    const Caso casi[] = {
        {"scrivi", ENOSPC, "Disk full"},
        {"scrivi", EIO, "I/O error 29"},
        {"sincronizza", EIO, "I/O error 29"},
        {"rinomina", EDQUOT, "Disk full"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.operazione) + " " + std::to_string(c.errnoGuasto));
        CartellaTemporanea dir;
        ScriviScheda(dir / "a.vd4", test::SchedaDiProva("Titolo"));
        const std::string uscita = dir / "schede.pdf";
        test::ScriviFile(uscita, "vecchio");
        OpzioniPdf o;
        o.file = {dir / "a.vd4"};
        o.uscita = uscita;
        std::ostringstream err;
        OperazioniConGuasto guasti;
        guasti.preparaPerNome(c.operazione, c.errnoGuasto);
        {
            SostituzioneOperazioni sostituzione(guasti);
            EXPECT_EQ(ComandoPdf(o, err), EsitoErrore);
        }
        EXPECT_TRUE(guasti.guastoAvvenuto());
        EXPECT_EQ(err.str().rfind(uscita + ": " + c.messaggio, 0), 0u) << err.str();
        EXPECT_EQ(LeggiFile(uscita), "vecchio");
    }
}

// ---- the tool's arguments ----

struct CasoUso {
    const char* nome;
    std::vector<std::string> argomenti;
};
void PrintTo(const CasoUso& c, std::ostream* os)
{
    *os << c.nome;
}

class ErroreDiUso : public ::testing::TestWithParam<CasoUso>
{
};

TEST_P(ErroreDiUso, Esito2ESuggerimento)
{
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(cli::Esegui(GetParam().argomenti, in, out, err, false), EsitoErrore);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str().rfind("vd4: ", 0), 0u);
    EXPECT_NE(err.str().find("vd4 --help"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ErroreDiUso,
    ::testing::Values(CasoUso{"nothing", {}}, CasoUso{"unknown command", {"controlla", "a.vd4"}},
                      CasoUso{"check without files", {"check"}},
                      CasoUso{"json without files", {"json", "--"}},
                      CasoUso{"csv unknown option", {"csv", "-x", "a.vd4"}},
                      CasoUso{"make without output", {"make"}},
                      CasoUso{"make two outputs", {"make", "a.vd4", "b.vd4"}},
                      CasoUso{"pdf without -o", {"pdf", "a.vd4"}},
                      CasoUso{"pdf -o without name", {"pdf", "a.vd4", "-o"}},
                      CasoUso{"pdf -o twice", {"pdf", "a.vd4", "-o", "x.pdf", "-o", "y.pdf"}},
                      CasoUso{"pdf without files", {"pdf", "-o", "x.pdf"}},
                      CasoUso{"-o outside pdf", {"check", "-o", "x.pdf", "a.vd4"}}));

TEST(Argomenti, AiutoEVersione)
{
    std::istringstream in;
    std::ostringstream out, err;
    ASSERT_EQ(cli::Esegui({"--help"}, in, out, err, false), EsitoOk);
    const std::string aiuto = out.str();
    for (const char* voce :
         {"check FILE", "json FILE", "csv FILE", "make USCITA.vd4", "pdf FILE... -o USCITA.pdf",
          "--output", "--help", "--version", "\n  0 ", "\n  1 ", "\n  2 "}) {
        EXPECT_NE(aiuto.find(voce), std::string::npos) << voce;
    }
    EXPECT_EQ(err.str(), "");

    std::ostringstream out2;
    ASSERT_EQ(cli::Esegui({"check", "--help"}, in, out2, err, false), EsitoOk);
    EXPECT_EQ(out2.str(), aiuto);

    std::ostringstream versione;
    ASSERT_EQ(cli::Esegui({"--version"}, in, versione, err, false), EsitoOk);
    EXPECT_EQ(versione.str(), "vd4 4.0.0\n");
}

TEST(Argomenti, DopoDoppioTrattinoSonoFile)
{
    CartellaTemporanea dir;
    ScriviScheda(dir / "-x.vd4", Scheda{});
    char prima[4096];
    ASSERT_NE(::getcwd(prima, sizeof prima), nullptr);
    ASSERT_EQ(::chdir(dir.percorso().c_str()), 0);
    std::istringstream in;
    std::ostringstream out, err, out2, err2;
    const int conTrattini = cli::Esegui({"check", "--", "-x.vd4"}, in, out, err, false);
    const int senza = cli::Esegui({"check", "-x.vd4"}, in, out2, err2, false);
    ASSERT_EQ(::chdir(prima), 0);
    EXPECT_EQ(conTrattini, EsitoOk) << err.str();
    EXPECT_EQ(out.str(), "-x.vd4: ok\n");
    EXPECT_EQ(senza, EsitoErrore);
    EXPECT_NE(err2.str().find("opzione sconosciuta"), std::string::npos);
}

TEST(Argomenti, UscitaStandardGuastaDaEsito2)
{
    std::istringstream in;
    std::ostringstream out, err;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(cli::Esegui({"check", Dati("valida.vd4")}, in, out, err, false), EsitoErrore);
    EXPECT_NE(err.str().find("standard output"), std::string::npos);
}

} // namespace
} // namespace vendrisa::cli
