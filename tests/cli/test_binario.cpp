// The built vd4 binary, end to end: exit codes, streams, stdin, and pdf with no display.
#include "pdf_testo.h"
#include "supporto.h"

#include "card/formato.h"
#include "cli/comandi.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>

namespace vendrisa
{
namespace
{

using test::CartellaTemporanea;
using test::Dati;

struct Uscita {
    int codice = -1;
    std::string out;
    std::string err;
};

// The program runs with a home and XDG folders of its own, made for this test program.
QProcessEnvironment AmbienteDiProva(QProcessEnvironment ambiente)
{
    static const CartellaTemporanea casa;
    const QString radice = QString::fromStdString(casa.percorso());
    ambiente.insert("HOME", radice);
    for (const char* nome : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const std::string cartella = casa / nome;
        ::mkdir(cartella.c_str(), 0700);
        ambiente.insert(nome, QString::fromStdString(cartella));
    }
    return ambiente;
}

Uscita Vd4(const QStringList& argomenti, const QByteArray& ingresso = {},
           const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment(),
           QProcess::ProcessChannelMode canali = QProcess::SeparateChannels)
{
    QProcess p;
    p.setProcessEnvironment(AmbienteDiProva(ambiente));
    p.setProcessChannelMode(canali);
    p.start(QString::fromUtf8(VD4_BINARIO), argomenti);
    Uscita u;
    if (!p.waitForStarted(30000)) {
        return u;
    }
    p.write(ingresso);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        return u;
    }
    u.codice = p.exitCode();
    u.out = p.readAllStandardOutput().toStdString();
    if (canali == QProcess::SeparateChannels) {
        u.err = p.readAllStandardError().toStdString();
    }
    return u;
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

TEST(Vd4, CheckEsitiEFlussi)
{
    CartellaTemporanea dir;
    const Uscita ok = Vd4({"check", Q(Dati("valida.vd4"))});
    EXPECT_EQ(ok.codice, 0);
    EXPECT_EQ(ok.out, Dati("valida.vd4") + ": ok\n");
    EXPECT_EQ(ok.err, "");

    const Uscita male = Vd4({"check", Q(Dati("inizio_errato.vd4")), Q(Dati("valida.vd4"))});
    EXPECT_EQ(male.codice, 1);
    EXPECT_NE(male.out.find("inizio_errato.vd4: "), std::string::npos);
    EXPECT_NE(male.out.find("valida.vd4: ok\n"), std::string::npos);

    const Uscita manca = Vd4({"check", Q(Dati("inizio_errato.vd4")), Q(dir / "manca.vd4")});
    EXPECT_EQ(manca.codice, 2) << "an I/O failure outranks a bad card";
    EXPECT_EQ(manca.err, dir / "manca.vd4" + ": File not found\n");
}

TEST(Vd4, CheckUnaRigaPerFileNellOrdineConIFlussiUniti)
{
    CartellaTemporanea dir;
    const std::string manca = dir / "manca.vd4";
    const Uscita u = Vd4({"check", Q(Dati("valida.vd4")), Q(manca), Q(Dati("fine_mancante.vd4")),
                          Q(Dati("valida.vd4"))},
                         {}, QProcessEnvironment::systemEnvironment(), QProcess::MergedChannels);
    EXPECT_EQ(u.codice, 2);
    EXPECT_EQ(u.out, Dati("valida.vd4") + ": ok\n" + manca + ": File not found\n" +
                         Dati("fine_mancante.vd4") +
                         ": marcatore di fine \"<FINE>\" mancante: fine dei dati alla riga 37\n" +
                         Dati("valida.vd4") + ": ok\n");
}

TEST(Vd4, UsoAiutoVersione)
{
    const Uscita aiuto = Vd4({"--help"});
    EXPECT_EQ(aiuto.codice, 0);
    EXPECT_NE(aiuto.out.find("Codici di uscita"), std::string::npos);
    EXPECT_EQ(Vd4({"--version"}).out, "vd4 4.0.0\n");
    const Uscita nulla = Vd4({});
    EXPECT_EQ(nulla.codice, 2);
    EXPECT_EQ(nulla.out, "");
    EXPECT_NE(nulla.err.find("vd4 --help"), std::string::npos);
    EXPECT_EQ(Vd4({"stampa", "a.vd4"}).codice, 2);
}

TEST(Vd4, MakeDaStdinEJsonIndietro)
{
    CartellaTemporanea dir;
    const std::string uscita = dir / "nuova.vd4";
    const Uscita fatta =
        Vd4({"make", Q(uscita)}, R"({"ETitolo":"Caff\u00e8 \u20ac","MCommenti":["s\u00ec"]})");
    ASSERT_EQ(fatta.codice, 0) << fatta.err;
    const RisultatoLettura l = LeggiScheda(uscita);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.scheda.valore(Campo::ETitolo), "Caff\xE8 \x80");
    EXPECT_EQ(l.scheda.righe(Campo::MCommenti), Righe{"s\xEC"});

    const Uscita json = Vd4({"json", Q(uscita)});
    EXPECT_EQ(json.codice, 0);
    EXPECT_NE(json.out.find("\"ETitolo\":\"Caff\xC3\xA8 \xE2\x82\xAC\""), std::string::npos);

    const Uscita rifiutata = Vd4({"make", Q(dir / "altra.vd4")}, R"({"ETitolo":"\u03a9"})");
    EXPECT_EQ(rifiutata.codice, 1);
    EXPECT_NE(rifiutata.err.find("\"ETitolo\""), std::string::npos);
    EXPECT_FALSE(test::Esiste(dir / "altra.vd4"));
}

TEST(Vd4, CsvProtettoRawEBom)
{
    CartellaTemporanea dir;
    Scheda s;
    s.valore(Campo::ETitolo) = "=1+1";
    s.righe(Campo::MCommenti) = {"@A1"};
    const std::string f = dir / "a.vd4";
    ScriviScheda(f, s);
    const std::string bom = "\xEF\xBB\xBF";

    const Uscita protetto = Vd4({"csv", Q(f)});
    ASSERT_EQ(protetto.codice, 0) << protetto.err;
    EXPECT_EQ(protetto.out.rfind("file,", 0), 0u);
    EXPECT_NE(protetto.out.find("\r\n" + f + ",'=1+1,"), std::string::npos) << protetto.out;
    EXPECT_NE(protetto.out.find(",'@A1\r\n"), std::string::npos) << protetto.out;

    const Uscita grezzo = Vd4({"csv", "--raw", Q(f)});
    ASSERT_EQ(grezzo.codice, 0) << grezzo.err;
    EXPECT_NE(grezzo.out.find("\r\n" + f + ",=1+1,"), std::string::npos) << grezzo.out;
    EXPECT_NE(grezzo.out.find(",@A1\r\n"), std::string::npos) << grezzo.out;

    const Uscita conBom = Vd4({"csv", Q(f), "--bom"});
    ASSERT_EQ(conBom.codice, 0) << conBom.err;
    EXPECT_EQ(conBom.out, bom + protetto.out);
    EXPECT_EQ(Vd4({"csv", "--raw", "--bom", Q(f)}).out, bom + grezzo.out);

    for (const char* opzione : {"--raw", "--bom"}) {
        const Uscita fuori = Vd4({"json", opzione, Q(f)});
        EXPECT_EQ(fuori.codice, 2) << opzione << " belongs to csv only";
        EXPECT_NE(fuori.err.find("opzione sconosciuta"), std::string::npos);
    }
    const Uscita aiuto = Vd4({"--help"});
    for (const char* voce : {"--raw", "--bom", "apostrofo", "= + - @"}) {
        EXPECT_NE(aiuto.out.find(voce), std::string::npos) << voce;
    }
}

TEST(Vd4, CheckUnaRigaAncheConUnACapoNelNome)
{
    CartellaTemporanea dir;
    const std::string nome = dir / "prima\nseconda.vd4";
    ScriviScheda(nome, Scheda{});
    const Uscita u = Vd4({"check", Q(nome), Q(Dati("valida.vd4"))});
    EXPECT_EQ(u.codice, 0) << u.err;
    EXPECT_EQ(u.out, "\"" + dir.percorso() + "/prima\\u000aseconda.vd4\": ok\n" +
                         Dati("valida.vd4") + ": ok\n");
}

// Out of memory (here an address-space limit) is exit 2 with a message, not SIGABRT (134).
TEST(Vd4, MakeSenzaMemoriaEsce2)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs an unlimited address space";
#endif
    CartellaTemporanea dir;
    QProcess p;
    p.setProcessEnvironment(AmbienteDiProva(QProcessEnvironment::systemEnvironment()));
    p.start("sh", {"-c",
                   "ulimit -v 200000 || exit 99; "
                   "{ printf '{\"ETitolo\":\"'; yes aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa | "
                   "head -c 400000000; } | \"$0\" make \"$1\"",
                   QString::fromUtf8(VD4_BINARIO), Q(dir / "grande.vd4")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const std::string err = p.readAllStandardError().toStdString();
    ASSERT_NE(p.exitCode(), 99) << "no ulimit -v here";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2) << err;
    EXPECT_NE(err.find("memoria insufficiente"), std::string::npos) << err;
    EXPECT_FALSE(test::Esiste(dir / "grande.vd4"));
}

// A line about a bad file that cannot be written to the standard error is not a success of 1.
TEST(Vd4, ErroreStandardGuastoDaEsito2)
{
    std::istringstream in;
    std::ostringstream out, err;
    err.setstate(std::ios::badbit);
    EXPECT_EQ(cli::Esegui({"json", Dati("inizio_errato.vd4")}, in, out, err, false),
              cli::EsitoErrore);
    std::ostringstream buono;
    EXPECT_EQ(cli::Esegui({"json", Dati("inizio_errato.vd4")}, in, out, buono, false),
              cli::EsitoNonValido);
}

TEST(Vd4, PdfSenzaDisplay)
{
    if (!test::PdftotextDisponibile()) {
        GTEST_SKIP() << "pdftotext not found";
    }
    CartellaTemporanea dir;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("DISPLAY");
    ambiente.remove("WAYLAND_DISPLAY");
    ambiente.remove("QT_QPA_PLATFORM");
    const std::string pdf = dir / "schede.pdf";
    const Uscita u = Vd4({"pdf", Q(Dati("valida.vd4")), Q(Dati("inizio_errato.vd4")), "-o", Q(pdf)},
                         {}, ambiente);
    EXPECT_EQ(u.codice, 1);
    EXPECT_EQ(u.out, "");
    EXPECT_EQ(u.err.rfind(Dati("inizio_errato.vd4") + ": ", 0), 0u) << u.err;
    EXPECT_EQ(u.err.find('\r'), std::string::npos) << "no progress when stderr is not a terminal";
    const auto pagine = test::PagineDelPdf(pdf);
    ASSERT_EQ(pagine.size(), 1u);
    EXPECT_NE(pagine[0].find("Orto in rete"), std::string::npos);
}

std::string Strumento(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().toStdString();
}

// What a print shop and an archive read of vd4's PDF with poppler: every font embedded as a
// subset with its characters, a tagged structure (the title a heading, the labels headings
// below it, a memo paragraph one paragraph however many lines it is cut into) and the
// metadata of PDF/A-2u with the document title.
TEST(Vd4, PdfPerLaTipografiaELArchivio)
{
    CartellaTemporanea dir;
    Scheda s = test::SchedaDiProva("Orto & <rete>");
    std::string paragrafo;
    for (int i = 0; i < 40; ++i)
        paragrafo += "parola" + std::to_string(i) + " ";
    s.righe(Campo::MDescriz) = {paragrafo, "", "Secondo paragrafo."};
    ScriviScheda(dir / "a.vd4", s);
    const std::string pdf = dir / "a.pdf";
    const Uscita u = Vd4({"pdf", Q(dir / "a.vd4"), "-o", Q(pdf)});
    ASSERT_EQ(u.codice, 0) << u.err;

    const std::string font = Strumento("pdffonts", {Q(pdf)});
    if (font.empty())
        GTEST_SKIP() << "pdffonts not available";
    std::istringstream righe(font);
    std::string riga;
    int fonts = 0;
    for (int n = 0; std::getline(righe, riga); ++n) {
        if (n < 2)
            continue; // the heading and its rule
        ++fonts;
        EXPECT_NE(riga.find(" yes yes yes "), std::string::npos) << riga;
        EXPECT_EQ(riga.find('+'), 6u) << riga;
    }
    EXPECT_EQ(fonts, 4) << font; // regular at two sizes, bold, italic

    const std::string info = Strumento("pdfinfo", {Q(pdf)});
    EXPECT_NE(info.find("\nTagged:          yes\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Orto & <rete> \xE2\x80\x94 "), std::string::npos) << info;
    const std::string meta = Strumento("pdfinfo", {"-meta", Q(pdf)});
    EXPECT_NE(meta.find("<pdfaid:part>2</pdfaid:part>"), std::string::npos) << meta;
    EXPECT_NE(meta.find("<pdfaid:conformance>U</pdfaid:conformance>"), std::string::npos);
    EXPECT_NE(meta.find("<rdf:li xml:lang=\"x-default\">Orto &amp; &lt;rete&gt; \xE2\x80\x94 "),
              std::string::npos)
        << meta;

    const std::string struttura = Strumento("pdfinfo", {"-struct-text", Q(pdf)});
    EXPECT_EQ(struttura.rfind("Document\n", 0), 0u) << struttura;
    EXPECT_NE(struttura.find("  H1 (block)\n    \"Orto & <rete>\"\n"), std::string::npos)
        << struttura;
    for (const char* etichetta : {"Scuola", "Riferimenti", "Descrizione :"})
        EXPECT_NE(struttura.find(std::string("  H2 (block)\n    \"") + etichetta + "\"\n"),
                  std::string::npos)
            << etichetta;
    // The long paragraph: one element right after its label, each printed line a text of it.
    const std::string etichetta = "  H2 (block)\n    \"Descrizione :\"\n  P (block)\n";
    const size_t inizio = struttura.find(etichetta);
    ASSERT_NE(inizio, std::string::npos) << struttura;
    // Its texts: the lines that follow, indented deeper, each between quotes.
    std::istringstream testi(struttura.substr(inizio + etichetta.size()));
    std::string letto;
    int lineeStampate = 0;
    while (std::getline(testi, riga) && riga.rfind("    \"", 0) == 0 && riga.size() >= 6) {
        letto += riga.substr(5, riga.size() - 6);
        ++lineeStampate;
    }
    std::string parole;
    for (size_t p = 0; p < letto.size(); ++p) {
        if (letto[p] != ' ' || (!parole.empty() && parole.back() != ' '))
            parole += letto[p];
    }
    EXPECT_EQ(parole, paragrafo) << letto;
    EXPECT_GT(lineeStampate, 2) << "cut into lines";
    EXPECT_NE(struttura.find("  P (block)\n    \" Secondo paragrafo.\"\n"), std::string::npos);
    // The running header is no part of the structure.
    EXPECT_EQ(struttura.find("pag. "), std::string::npos);
}

// The same PDF and the same messages whatever the locale says, a non-UTF-8 one included: Qt's
// own notice about the character type never reaches stderr.
TEST(Vd4, PdfUgualeInOgniLocale)
{
    const std::vector<std::vector<std::pair<QString, QString>>> ambienti{
        {{"LC_ALL", "C.UTF-8"}},
        {},
        {{"LANG", "C"}},
        {{"LC_ALL", "C"}},
        {{"LC_ALL", "POSIX"}, {"LANG", "it_IT.UTF-8"}},
        {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "C"}},
        {{"LANG", "it_IT.ISO-8859-1"}},
        {{"LANG", "xx_YY.nessuna"}},
    };
    CartellaTemporanea dir;
    std::string primoPdf, primiErrori;
    for (size_t i = 0; i < ambienti.size(); ++i) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const QString& v : ambiente.keys())
            if (v.startsWith("LC_") || v == "LANG" || v == "LANGUAGE")
                ambiente.remove(v);
        std::string nome;
        for (const auto& [variabile, valore] : ambienti[i]) {
            ambiente.insert(variabile, valore);
            nome += (variabile + "=" + valore + " ").toStdString();
        }
        const std::string pdf = dir / ("schede" + std::to_string(i) + ".pdf");
        const Uscita u =
            Vd4({"pdf", Q(Dati("valida.vd4")), Q(Dati("inizio_errato.vd4")), "-o", Q(pdf)}, {},
                ambiente);
        EXPECT_EQ(u.codice, 1) << nome;
        EXPECT_EQ(u.err.rfind(Dati("inizio_errato.vd4") + ": ", 0), 0u) << nome << u.err;
        EXPECT_EQ(u.err.find("locale"), std::string::npos) << nome << u.err;
        const std::string contenuto = test::LeggiFile(pdf);
        ASSERT_FALSE(contenuto.empty()) << nome;
        if (i == 0) {
            primoPdf = contenuto;
            primiErrori = u.err;
        } else {
            EXPECT_EQ(contenuto, primoPdf) << nome << "gave another PDF";
            EXPECT_EQ(u.err, primiErrori) << nome;
        }
    }
}

} // namespace
} // namespace vendrisa
