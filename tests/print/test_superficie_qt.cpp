#include "generatore_memo.h"
#include "memo_letterale.h"
#include "scheda_di_prova.h"

#include "card/qt/testo_qt.h"
#include "print/qt/superficie_qt.h"
#include "print/stampa_memo.h"
#include "print/stampa_scheda.h"

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vendrisa
{
namespace
{

// A PDF surface into memory, A4 at 600 dpi.
struct PdfInMemoria {
    QBuffer buffer;
    std::unique_ptr<QPdfWriter> pdf;
    std::vector<std::pair<std::string, std::string>> avvisi;
    std::unique_ptr<SuperficieQt> superficie;

    PdfInMemoria()
    {
        buffer.open(QIODevice::WriteOnly);
        pdf = std::make_unique<QPdfWriter>(&buffer);
        PreparaPdf(*pdf);
        superficie = std::make_unique<SuperficieQt>(
            *pdf,
            [this](const std::string& t, const std::string& c) { avvisi.emplace_back(t, c); });
    }
};

// Forwards to a real surface and records what is drawn; may narrow the page to vary W.
class Spia : public SuperficiePagina
{
public:
    Spia(SuperficiePagina& vera, int larghezza) : vera_(vera), larghezza_(larghezza) {}
    struct Tratto {
        std::string testo;
        int x, y, pagina;
        bool operator==(const Tratto& o) const
        {
            return testo == o.testo && x == o.x && y == o.y && pagina == o.pagina;
        }
    };
    std::vector<Tratto> tratti;

    void BeginDoc() override { vera_.BeginDoc(); }
    void NewPage() override { vera_.NewPage(); }
    void EndDoc() override { vera_.EndDoc(); }
    int PageNumber() const override { return vera_.PageNumber(); }
    int PageWidth() const override { return larghezza_; }
    int PageHeight() const override { return vera_.PageHeight(); }
    void TextOut(int x, int y, const std::string& t) override
    {
        tratti.push_back({t, x, y, vera_.PageNumber()});
        vera_.TextOut(x, y, t);
    }
    int TextWidth(const std::string& t) override { return vera_.TextWidth(t); }
    int TextHeight(const std::string& t) override { return vera_.TextHeight(t); }
    std::string FontName() const override { return vera_.FontName(); }
    void SetFontName(const std::string& n) override { vera_.SetFontName(n); }
    int FontSize() const override { return vera_.FontSize(); }
    void SetFontSize(int p) override { vera_.SetFontSize(p); }
    StileCarattere FontStyle() const override { return vera_.FontStyle(); }
    void SetFontStyle(StileCarattere s) override { vera_.SetFontStyle(s); }
    void MessageBox(const std::string& t, const std::string& c) override { vera_.MessageBox(t, c); }

private:
    SuperficiePagina& vera_;
    int larghezza_;
};

QString Esegui(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PagineDelPdf(const QString& file)
{
    const QString info = Esegui("pdfinfo", {file});
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST(SuperficieQt, MetricheDelFontVeroA600Dpi)
{
    PdfInMemoria d;
    SuperficieQt& s = *d.superficie;
    // A4 at 600 dpi, no margins: 210 x 297 mm.
    EXPECT_NEAR(s.PageWidth(), 4960, 5);
    EXPECT_NEAR(s.PageHeight(), 7016, 5);
    EXPECT_EQ(d.pdf->logicalDpiY(), 600);

    s.BeginDoc();
    EXPECT_EQ(s.PageNumber(), 1);
    s.SetFontName("Arial");
    s.SetFontSize(10);
    EXPECT_EQ(s.FontSize(), 10);
    EXPECT_EQ(s.FontName(), "Arial");
    EXPECT_EQ(s.Font().pixelSize(), 83); // 10 pt at 600 dpi
    EXPECT_FALSE(s.Font().kerning());
    EXPECT_EQ(QFontInfo(s.Font()).family(), "Liberation Sans");

    const int h = s.TextHeight("Ag");
    EXPECT_GE(h, 83);
    EXPECT_LE(h, 105);
    EXPECT_EQ(s.TextWidth(""), 0);
    const int normale = s.TextWidth("Scuola");
    EXPECT_GT(normale, 6 * 30);
    EXPECT_LT(normale, 6 * 60);
    s.SetFontStyle(StileCarattere::Grassetto);
    EXPECT_TRUE(s.Font().bold());
    EXPECT_GT(s.TextWidth("Scuola"), normale);
    s.SetFontStyle(StileCarattere::Corsivo);
    EXPECT_TRUE(s.Font().italic());
    EXPECT_FALSE(s.Font().bold());
    s.SetFontStyle(StileCarattere::Normale);
    EXPECT_EQ(s.TextWidth("Scuola"), normale);
    s.SetFontSize(20);
    EXPECT_NEAR(s.TextWidth("Scuola"), 2 * normale, 4);
    EXPECT_NEAR(s.TextHeight("Ag"), 2 * h, 4);
    s.EndDoc();
    EXPECT_EQ(s.PageNumber(), 0);
    EXPECT_TRUE(s.Chiudi());
    EXPECT_GT(d.buffer.size(), 0);
}

TEST(SuperficieQt, LeLarghezzeDeiPrefissiNonCalano)
{
    // The reflow's bisection rests on this.
    PdfInMemoria d;
    SuperficieQt& s = *d.superficie;
    s.SetFontName("Arial");
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> byte(32, 255);
    for (StileCarattere stile :
         {StileCarattere::Normale, StileCarattere::Grassetto, StileCarattere::Corsivo}) {
        s.SetFontStyle(stile);
        std::string t;
        for (int i = 0; i < 400; ++i)
            t += i % 37 == 0 ? '\t' : static_cast<char>(byte(rng));
        int prima = 0;
        for (size_t k = 1; k <= t.size(); ++k) {
            const int w = s.TextWidth(t.substr(0, k));
            ASSERT_GE(w, prima) << "prefix of " << k << " bytes, style " << static_cast<int>(stile);
            prima = w;
        }
    }
}

TEST(SuperficieQt, LarghezzeComeLeMisuraQt)
{
    // The widths come from a table of advances; they must be what Qt measures for the whole
    // text on the device, for every character of the code page, in each font the print-out uses.
    PdfInMemoria d;
    SuperficieQt& s = *d.superficie;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> lunghezza(1, 120);
    for (const char* nome : {"Arial", "Courier New"}) {
        s.SetFontName(nome);
        for (int punti : {10, 20, 7}) {
            s.SetFontSize(punti);
            for (StileCarattere stile :
                 {StileCarattere::Normale, StileCarattere::Grassetto, StileCarattere::Corsivo}) {
                s.SetFontStyle(stile);
                const QFontMetrics qt(s.Font(), d.pdf.get());
                for (int prova = 0; prova < 300; ++prova) {
                    std::string t;
                    const int n = prova < 256 ? 1 : lunghezza(rng);
                    for (int i = 0; i < n; ++i) {
                        // Bytes drawn glyph by glyph (tab, soft hyphen, controls) take
                        // another path; this is the path of ordinary text.
                        unsigned char b =
                            static_cast<unsigned char>(prova < 256 ? prova : byte(rng));
                        if (b < 32 || b == 0x7f || b == 0xad || (b >= 0x80 && b < 0xa0))
                            b = static_cast<unsigned char>('a' + b % 26);
                        t += static_cast<char>(b);
                    }
                    ASSERT_EQ(s.TextWidth(t), qt.horizontalAdvance(DaCp1252(t)))
                        << nome << " " << punti << " pt, style " << static_cast<int>(stile)
                        << ", text of " << t.size() << " bytes";
                }
            }
        }
    }
}

TEST(SuperficieQt, RiflussoUgualeAllAlgoritmoLetteraleColFontVero)
{
    PdfInMemoria nostra, letterale;
    std::mt19937 rng(99);
    for (int larghezza : {700, 1500, 2600, 4960}) {
        for (int giro = 0; giro < 60; ++giro) {
            const Righe memo = MemoCasuale(rng, std::max(1, (larghezza - 500) / 45));
            Spia a(*nostra.superficie, larghezza);
            Spia b(*letterale.superficie, larghezza);
            Impaginazione pa(a, [] { return std::string("T"); });
            Impaginazione pb(b, [] { return std::string("T"); });
            pa.IniziaStampa();
            StampaMemo(pa, memo);
            pa.FineStampa();
            pb.IniziaStampa();
            StampaMemoLetterale(pb, memo);
            pb.FineStampa();
            ASSERT_EQ(a.tratti, b.tratti) << "width " << larghezza << ", round " << giro;
        }
    }
    EXPECT_TRUE(nostra.superficie->Chiudi());
}

// Words with their boxes (points) from pdftotext -bbox, in reading order.
struct Parola {
    QString testo;
    double xMin, yMin, xMax;
    int pagina;
};

std::vector<Parola> ParoleDelPdf(const QString& file)
{
    std::vector<Parola> r;
    const QString html = Esegui("pdftotext", {"-bbox", file, "-"});
    int pagina = 0;
    const QRegularExpression re(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++pagina;
            continue;
        }
        r.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(),
                     m.captured(3).toDouble(), pagina});
    }
    return r;
}

constexpr double PuntiDaPixel = 72.0 / 600.0;

TEST(SuperficieQt, PdfDiUnaSchedaCompleta)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("scheda.pdf");
    std::vector<std::string> avvisi;
    {
        QPdfWriter pdf(file);
        PreparaPdf(pdf);
        SuperficieQt s(pdf, [&](const std::string& t, const std::string&) { avvisi.push_back(t); });
        StampaScheda(SchedaCompleta(), s);
        EXPECT_TRUE(s.Chiudi());
    }
    EXPECT_TRUE(avvisi.empty());
    EXPECT_EQ(PagineDelPdf(file), 1);

    const QString testo = Esegui("pdftotext", {file, "-"});
    const QStringList inOrdine = {
        "Provveditorato agli Studi - Ostravena",
        "Rassegna di esperienza didattiche con il computer",
        "\"VENDRISA 4.0\"",
        "27-29 Aprile 1999 - Area della ricerca Delmora - Ostravena",
        "Il giornalino di classe in rete",
        "Codice esperienza : AB123",
        "Scuola",
        "SM Scuola media statale G. Pascoli",
        "40100 Ostravena OS",
        "E-mail segreteria@pascoli.example",
        "http://www.pascoli.example",
        "Riferimenti",
        "Coordinatore: Maria Bianchi m.bianchi@pascoli.example",
        "Discipline coinvolte",
        "Italiano Informatica Ed. artistica Storia Geografia Inglese",
        "Descrizione :",
        QString::fromUtf8("Città e attività: perché no?"),
        "Hardware e software :",
        "Commenti :",
        "Consigliata alle terze.",
    };
    qsizetype da = 0;
    for (const QString& t : inOrdine) {
        const qsizetype dove = testo.indexOf(t, da);
        ASSERT_GE(dove, 0) << "missing or out of order: " << t.toStdString() << "\n"
                           << testo.toStdString();
        da = dove + t.size();
    }

    // The cell's top-left is at the given point: the first heading's top at the top margin,
    // the labels at the left margin.
    const auto parole = ParoleDelPdf(file);
    ASSERT_FALSE(parole.empty());
    EXPECT_EQ(parole.front().testo, "Provveditorato");
    EXPECT_NEAR(parole.front().yMin, 250 * PuntiDaPixel, 1.5);
    bool scuola = false;
    for (const auto& w : parole) {
        if (w.testo == "Scuola" && !scuola) {
            scuola = true;
            EXPECT_NEAR(w.xMin, 250 * PuntiDaPixel, 1.0);
        }
    }
    EXPECT_TRUE(scuola);
}

TEST(SuperficieQt, DueDocumentiInUnPdfConLeLoroPagine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("due.pdf");
    Scheda lunga = SchedaCompleta();
    for (int i = 0; i < 130; ++i) {
        lunga.righe(Campo::MCommenti).push_back("riga " + std::to_string(i));
        lunga.righe(Campo::MCommenti).push_back("");
    }
    std::vector<std::pair<std::string, std::string>> avvisi;
    std::vector<int> pagine;
    {
        QPdfWriter pdf(file);
        PreparaPdf(pdf);
        SuperficieQt s(
            pdf, [&](const std::string& t, const std::string& c) { avvisi.emplace_back(t, c); });
        StampaScheda(lunga, s);
        EXPECT_EQ(s.PageNumber(), 0);
        StampaScheda(lunga, s);
        // Closed by the destructor.
    }
    ASSERT_EQ(avvisi.size(), 2u);
    EXPECT_EQ(avvisi[0].first,
              "Attenzione: la scheda supera le due facciate, si prega di ridurre.");
    EXPECT_EQ(avvisi[0].second, "AVVISO");
    const int n = PagineDelPdf(file);
    ASSERT_EQ(n, 6);

    // Each card starts with its heading on a page of its own and numbers its pages from 1.
    const auto parole = ParoleDelPdf(file);
    std::vector<QString> primaParola(static_cast<size_t>(n) + 1);
    std::vector<QString> numeri(static_cast<size_t>(n) + 1);
    for (size_t i = 0; i < parole.size(); ++i) {
        const auto& w = parole[i];
        if (primaParola[static_cast<size_t>(w.pagina)].isEmpty())
            primaParola[static_cast<size_t>(w.pagina)] = w.testo;
        if (w.testo == "pag." && i + 1 < parole.size()) {
            numeri[static_cast<size_t>(w.pagina)] = parole[i + 1].testo;
            // Ends at the right margin.
            EXPECT_NEAR(parole[i + 1].xMax, (4960 - 250) * PuntiDaPixel, 2.0);
        }
    }
    EXPECT_EQ(primaParola[1], "Provveditorato");
    EXPECT_EQ(primaParola[4], "Provveditorato");
    EXPECT_EQ(primaParola[2], "Il"); // the running header: the title
    EXPECT_EQ(numeri, (std::vector<QString>{"", "", "2", "3", "", "2", "3"}));
}

TEST(SuperficieQt, DispositivoCheNonSiApre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPdfWriter pdf(dir.filePath("manca/scheda.pdf"));
    PreparaPdf(pdf);
    SuperficieQt s(pdf, nullptr);
    EXPECT_THROW(StampaScheda(Scheda{}, s), std::runtime_error);
}

} // namespace
} // namespace vendrisa
