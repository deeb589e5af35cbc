// The print paths over Qt without a window: characters drawn through their glyphs, the
// layout deferred for a device, the PDF document, and the memo lines vd4 prints.
#include "contenuto_pdf.h"
#include "scheda_di_prova.h"

#include "card/qt/testo_qt.h"
#include "print/impaginazione.h"
#include "print/qt/righe_memo.h"
#include "print/qt/stampa_qt.h"
#include "print/qt/superficie_qt.h"
#include "print/stampa_scheda.h"
#include "print/superficie_differita.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vendrisa
{
namespace
{

// A 600-dpi A4 PDF surface in memory, as every PDF of the program.
struct Pdf {
    QBuffer buffer;
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<SuperficieQt> superficie;
    Pdf()
    {
        buffer.open(QIODevice::WriteOnly);
        pdf = std::make_unique<QPdfWriter>(&buffer);
        PreparaPdf(*pdf);
        superficie = std::make_unique<SuperficieQt>(*pdf, nullptr);
    }
    std::string chiudi()
    {
        EXPECT_TRUE(superficie->Chiudi());
        return buffer.data().toStdString();
    }
};

std::string TestoPdf(const std::string& pdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.pdf"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf.data(), static_cast<qint64>(pdf.size()));
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().toStdString();
}

// ---- every byte measured and drawn as one character of the font ----

struct CasoCarattere {
    const char* nome;
    std::string carattere;
};
void PrintTo(const CasoCarattere& c, std::ostream* os)
{
    *os << c.nome;
}

class CarattereSpeciale : public ::testing::TestWithParam<CasoCarattere>
{
};

// Qt would expand a tab to the next tab stop and give a soft hyphen or a control character no
// width at all; here each is one character whose width does not depend on where it stands.
TEST_P(CarattereSpeciale, LargoQuantoIlSuoGlifoOvunqueStia)
{
    Pdf d;
    SuperficieQt& s = *d.superficie;
    s.BeginDoc();
    const std::string c = GetParam().carattere;
    const int solo = s.TextWidth(c);
    EXPECT_GT(solo, 0);
    EXPECT_LT(solo, s.TextWidth("MM")) << "no tab stop";
    for (const std::string prima : {"a", "abc", "Provveditorato agli"}) {
        const int w = s.TextWidth(prima + c + "z");
        EXPECT_NEAR(w, s.TextWidth(prima) + solo + s.TextWidth("z"), 2) << prima;
    }
    s.SetFontSize(20);
    EXPECT_NEAR(s.TextWidth(c), 2 * solo, 2);
    s.EndDoc();
}

INSTANTIATE_TEST_SUITE_P(Caratteri, CarattereSpeciale,
                         ::testing::Values(CasoCarattere{"tab", "\t"},
                                           CasoCarattere{"soft_hyphen", "\xad"},
                                           CasoCarattere{"control_character", "\x01"},
                                           CasoCarattere{"undefined_byte", "\x81"}));

TEST(CaratteriSpeciali, TitoloEMemoConTabETrattinoFacoltativo)
{
    Scheda s;
    s.valore(Campo::ETitolo) = "Alfa\tBeta\xadGamma";
    s.righe(Campo::MDescriz) = {"uno\tdue\xadtre quattro"};

    // The title is centred on its width counted character by character.
    Pdf misure;
    SuperficieDifferita impaginata(*misure.superficie);
    StampaScheda(s, impaginata);
    const EventoSuperficie* titolo = nullptr;
    const EventoSuperficie* memo = nullptr;
    for (const EventoSuperficie& e : impaginata.Eventi()) {
        if (e.tipo != EventoSuperficie::Tipo::TextOut)
            continue;
        if (e.testo == s.valore(Campo::ETitolo))
            titolo = &e;
        if (e.testo == " uno\tdue\xadtre quattro")
            memo = &e;
    }
    ASSERT_NE(titolo, nullptr);
    ASSERT_NE(memo, nullptr) << "the memo line is one printed line";
    SuperficieQt& m = *misure.superficie;
    m.SetFontSize(20);
    int somma = 0;
    for (char c : s.valore(Campo::ETitolo))
        somma += m.TextWidth(std::string(1, c));
    EXPECT_NEAR(m.PageWidth() - 2 * titolo->x, somma, 10);
    m.SetFontSize(10);

    // Both are drawn: the tab as the font's glyph for it, the soft hyphen as its hyphen.
    DocumentoPdf documento(nullptr);
    documento.Aggiungi(s);
    const std::string pdf = documento.Chiudi();
    const std::string testo = TestoPdf(pdf);
    if (testo.empty())
        GTEST_SKIP() << "pdftotext not available";
    EXPECT_NE(testo.find("Alfa Beta"), std::string::npos) << testo;
    EXPECT_NE(testo.find("Gamma"), std::string::npos) << testo;
    EXPECT_EQ(testo.find("BetaGamma"), std::string::npos) << "the soft hyphen is drawn";
    EXPECT_NE(testo.find("uno due"), std::string::npos) << testo;
    EXPECT_EQ(testo.find("duetre"), std::string::npos) << testo;
}

// ---- the layout deferred for a device ----

TEST(SuperficieDifferita, RiprodottaDisegnaComeLaStampaDiretta)
{
    Scheda s = SchedaCompleta();
    for (int i = 0; i < 150; ++i)
        s.righe(Campo::MHardware)
            .push_back(i % 2 ? "" : "Una riga del paragrafo numero " + std::to_string(i));
    Pdf diretto;
    StampaScheda(s, *diretto.superficie);

    Pdf differito;
    std::vector<std::string> avvisi;
    SuperficieQt misure(*differito.pdf,
                        [&](const std::string& t, const std::string&) { avvisi.push_back(t); });
    SuperficieDifferita impaginata(misure);
    StampaScheda(s, impaginata);
    EXPECT_EQ(avvisi, std::vector<std::string>{TestoAvvisoTerzaPagina})
        << "shown while laying out, before the device is opened";
    EXPECT_EQ(differito.buffer.size(), 0) << "nothing written while laying out";
    impaginata.Riproduci(*differito.superficie);

    const auto a = test::ContenutiPagine(diretto.chiudi());
    const auto b = test::ContenutiPagine(differito.chiudi());
    ASSERT_GE(a.size(), 3u);
    EXPECT_EQ(a, b);
}

TEST(StampaSuDispositivo, UnDispositivoCheNonSiApreNonRiceveNulla)
{
    QTemporaryDir dir;
    QPdfWriter guasto(dir.filePath(QStringLiteral("manca/stampa.pdf")));
    guasto.setResolution(RisoluzioneStampa);
    Scheda s = SchedaCompleta();
    s.righe(Campo::MDescriz).clear();
    for (int i = 0; i < 300; ++i)
        s.righe(Campo::MDescriz).push_back(i % 2 ? "" : "Un paragrafo di una riga");
    int avvisi = 0;
    try {
        StampaSuDispositivo(s, guasto, [&](const std::string&, const std::string&) { ++avvisi; });
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Impossibile avviare la stampa");
    }
    EXPECT_EQ(avvisi, 1) << "the whole print-out was laid out before the device was opened";
}

// ---- the PDF document ----

TEST(DocumentoPdf, CopieUnaDopoLAltraConLeLoroPagine)
{
    Scheda s = SchedaCompleta();
    DocumentoPdf una(nullptr);
    una.Aggiungi(s);
    const auto pagineUna = test::ContenutiPagine(una.Chiudi());
    DocumentoPdf due(nullptr);
    due.Aggiungi(s);
    due.Aggiungi(s);
    EXPECT_EQ(due.Stampe(), 2);
    const auto pagineDue = test::ContenutiPagine(due.Chiudi());
    ASSERT_EQ(pagineDue.size(), 2 * pagineUna.size());
    for (size_t i = 0; i < pagineUna.size(); ++i) {
        EXPECT_EQ(pagineDue[i], pagineUna[i]);
        EXPECT_EQ(pagineDue[i + pagineUna.size()], pagineUna[i]);
    }
}

TEST(DocumentoPdf, VuotoSenzaStampe)
{
    DocumentoPdf d(nullptr);
    EXPECT_EQ(d.Chiudi().size(), 0);
}

// ---- the memo lines vd4 prints ----

TEST(RigheDopoApertura, UnaRigaLungaTornaInRigheDellaLarghezzaDelMemo)
{
    const GeometriaMemo g = GeometriaMemoFinestraNuova();
    std::string lunga;
    for (int i = 0; lunga.size() < 4000; ++i)
        lunga += "parola" + std::to_string(i) + " ";
    const Righe righe = RigheDopoApertura({"breve", lunga, "", "fine"}, g);
    ASSERT_GT(righe.size(), 40u);
    EXPECT_EQ(righe.front(), "breve");
    EXPECT_EQ(righe[righe.size() - 2], "");
    EXPECT_EQ(righe.back(), "fine");
    std::string ricomposta;
    const QFontMetricsF m(g.font);
    for (size_t i = 1; i + 2 < righe.size(); ++i) {
        ricomposta += righe[i];
        EXPECT_LE(m.horizontalAdvance(DaCp1252(righe[i]).trimmed()), g.larghezza - 2 * g.margine)
            << righe[i];
    }
    EXPECT_EQ(ricomposta, lunga) << "nothing lost or added at the wraps";
    EXPECT_EQ(RigheDopoApertura({}, g), Righe{});
    EXPECT_EQ(RigheDopoApertura({""}, g), Righe{""});
}

TEST(RigheDopoApertura, LeRigheStretteComeLImpaginazioneCompleta)
{
    // Lines plainly narrower than the memo skip the layout; every line, near the width or
    // not, must come back as the layout of its block gives it, at either width.
    std::mt19937 caso(7);
    const std::vector<std::string> pezzi = {"la ",  "classe ",   "W",    "i",  "  ", "\t",
                                            "\xad", "citt\xe0 ", "\x93", "mm", "0",  "."};
    for (int larghezza : {LarghezzaMemoFinestraNuova, 150}) {
        GeometriaMemo g = GeometriaMemoFinestraNuova();
        g.larghezza = larghezza;
        Righe righe;
        for (int i = 0; i < 400; ++i) {
            std::string r;
            const int n = std::uniform_int_distribution<int>(0, 60)(caso);
            for (int k = 0; k < n; ++k)
                r += pezzi[std::uniform_int_distribution<size_t>(0, pezzi.size() - 1)(caso)];
            righe.push_back(r);
        }
        Righe attese;
        for (const std::string& r : righe)
            for (const QString& riga : RigheBlocco(DaCp1252(r), g))
                attese.push_back(ACp1252(riga).value_or(std::string()));
        EXPECT_EQ(RigheDopoApertura(righe, g), attese) << "width " << larghezza;
    }
    // A stray CR ends a block of the memo's document, inside a stored line too.
    const GeometriaMemo g = GeometriaMemoFinestraNuova();
    EXPECT_EQ(RigheDopoApertura({"uno\rdue", "tre"}, g), (Righe{"uno", "due", "tre"}));
}

// A memo line stored longer than the memo (written by vd4 make or another program) prints
// whole: every draw of the print-out ends inside the page.
TEST(RigheDopoApertura, UnaRigaLungaSiStampaTuttaDentroLaPagina)
{
    Scheda s = SchedaCompleta();
    std::string lunga;
    for (int i = 0; lunga.size() < 4500; ++i)
        lunga += "esperienza" + std::to_string(i) + " ";
    s.righe(Campo::MDescriz) = {lunga};

    auto oltreLaPagina = [](const Scheda& scheda) {
        Pdf d;
        SuperficieDifferita impaginata(*d.superficie);
        StampaScheda(scheda, impaginata);
        size_t fuori = 0;
        std::string stampato;
        for (const EventoSuperficie& e : impaginata.Eventi()) {
            if (e.tipo != EventoSuperficie::Tipo::TextOut || e.dimensione != 10)
                continue;
            stampato += e.testo;
            if (e.x + d.superficie->TextWidth(e.testo) > d.superficie->PageWidth())
                fuori += e.testo.size();
        }
        return std::make_pair(fuori, stampato);
    };
    EXPECT_GT(oltreLaPagina(s).first, 1000u) << "as stored, the line runs off the paper";
    const auto [fuori, stampato] = oltreLaPagina(SchedaDopoApertura(s));
    EXPECT_EQ(fuori, 0u);
    for (const std::string parola : {"esperienza0 ", "esperienza150 ", "esperienza300 "})
        EXPECT_NE(stampato.find(parola), std::string::npos) << parola;
}

// ---- where a memo's lines end ----

// Checks the lines of one block against the memo's rule: nothing lost or added, every line
// within the width, a line ends after a run of blanks or, only when it holds no run of blanks
// between words, inside a word longer than the line; and every line is as full as the rule
// lets it be (checked where no tab makes a width depend on where the text stands).
void ControllaRegola(const QString& testo, const GeometriaMemo& g)
{
    SCOPED_TRACE(testo.toStdString() + " at " + std::to_string(g.larghezza));
    const QStringList righe = RigheBlocco(testo, g);
    ASSERT_FALSE(righe.isEmpty());
    EXPECT_EQ(righe.join(QString()), testo);
    const qreal w = LarghezzaRigaMemo(g);
    // Measured as the layout measures a line, from its start.
    auto larghezza = [&](const QString& r) {
        QTextLayout l(r, g.font);
        QTextOption o = g.opzione;
        o.setWrapMode(QTextOption::NoWrap);
        l.setTextOption(o);
        l.beginLayout();
        QTextLine riga = l.createLine();
        if (riga.isValid())
            riga.setLineWidth(1e6);
        l.endLayout();
        return riga.isValid() ? riga.naturalTextWidth() : 0.0;
    };
    // The room a line takes: its trailing blanks and tabs take none, nor does a soft hyphen
    // that ends a word cut where the line is full (the layout draws it there as a hyphen,
    // beyond what it measured).
    auto occupata = [&](QString r) {
        while (r.endsWith(QLatin1Char(' ')) || r.endsWith(QLatin1Char('\t')) ||
               r.endsWith(QChar(0xad)))
            r.chop(1);
        return larghezza(r);
    };
    auto paroleConSpaziInMezzo = [](const QString& r) {
        bool parola = false;
        for (int i = 1; i < r.size(); ++i) {
            parola = parola || r.at(i - 1) != QLatin1Char(' ');
            if (parola && r.at(i - 1) == QLatin1Char(' ') && r.at(i) != QLatin1Char(' '))
                return true;
        }
        return false;
    };
    for (int i = 0; i < righe.size(); ++i) {
        const QString& r = righe.at(i);
        ASSERT_FALSE(r.isEmpty() && righe.size() > 1) << "an empty line inside a block";
        // A single grapheme wider than the line stands alone.
        if (r.size() > 1) {
            EXPECT_LE(occupata(r), w + 1) << "line " << i << ": " << r.toStdString();
        }
        if (i + 1 == righe.size())
            break;
        const QString& dopo = righe.at(i + 1);
        const bool conTab = r.contains(QLatin1Char('\t')) ||
                            righe.mid(i + 1).join(QString()).contains(QLatin1Char('\t'));
        if (r.endsWith(QLatin1Char(' '))) {
            EXPECT_NE(dopo.front(), QLatin1Char(' ')) << "a run of blanks split";
            // The whole next word, which may run over several lines.
            const QString parola = righe.mid(i + 1).join(QString()).section(QLatin1Char(' '), 0, 0);
            if (!conTab) {
                EXPECT_GT(larghezza(r + parola), w - 1)
                    << "line " << i << " could hold " << parola.toStdString();
            }
        } else {
            EXPECT_FALSE(paroleConSpaziInMezzo(r))
                << "line " << i << " cut a word although it ends blanks: " << r.toStdString();
            if (!conTab) {
                EXPECT_GT(larghezza(r + dopo.front()), w - 1) << "a cut word's line not full";
            }
        }
    }
}

TEST(RigheBlocco, SoloDopoGliSpaziOInUnaParolaPiuLungaDellaRiga)
{
    const std::vector<QString> testi = {
        QString::fromUtf8("La collaborazione tecnico-scientifica con l'Emilia-Romagna e il "
                          "Friuli-Venezia Giulia, per la scuola secondaria di primo grado"),
        QString::fromUtf8("sillabe\u00adseparate da\u00adtrattini\u00admorbidi nel\u00admezzo "
                          "di una frase\u00adlunga abbastanza"),
        QString::fromUtf8("spazi\u00a0che\u00a0non\u00a0si\u00a0spezzano e/o barre/oblique "
                          "(parentesi)[quadre] 1.234,56 \u2014 fine"),
        QStringLiteral("una\tparola\tcon\ttabulazioni e      molti   spazi   in fila     "),
        QStringLiteral("   spazi all'inizio e una parolalunghissimachenonentrainnessunarigaaaaa "
                       "finale"),
        QString(300, QLatin1Char('x')),
        QStringLiteral("x"),
        QStringLiteral("- - - -- --- ---- trattini da soli"),
    };
    for (int larghezza : {60, 113, 180, 257, LarghezzaMemoFinestraNuova}) {
        GeometriaMemo g = GeometriaMemoFinestraNuova();
        g.larghezza = larghezza;
        for (const QString& t : testi)
            ControllaRegola(t, g);
    }
}

TEST(RigheBlocco, TestiCasualiSeguonoLaRegola)
{
    std::mt19937 caso(11);
    const std::vector<QString> pezzi = {
        QStringLiteral("tecnico-"), QStringLiteral("scientifica"), QStringLiteral(" "),
        QStringLiteral("  "),       QString(QChar(0xad)),          QString(QChar(0xa0)),
        QStringLiteral("W"),        QStringLiteral("ii"),          QStringLiteral("\t"),
        QStringLiteral("/"),        QStringLiteral("-"),           QString::fromUtf8("citt\u00e0"),
        QStringLiteral("."),        QStringLiteral("1"),           QString(QChar(0x93))};
    for (int i = 0; i < 3000; ++i) {
        QString t;
        const int n = std::uniform_int_distribution<int>(1, 50)(caso);
        for (int k = 0; k < n; ++k)
            t += pezzi[std::uniform_int_distribution<size_t>(0, pezzi.size() - 1)(caso)];
        GeometriaMemo g = GeometriaMemoFinestraNuova();
        g.larghezza = std::uniform_int_distribution<int>(40, 400)(caso);
        ControllaRegola(t, g);
        if (::testing::Test::HasFailure())
            return;
    }
}

// What the memo wraps, the print-out joins with a blank: a word typed without one must come
// out of the print whole.
TEST(RigheBlocco, LaStampaNonSpezzaLeParoleColTrattino)
{
    std::string testo;
    for (int i = 0; testo.size() < 3000; ++i)
        testo += "area" + std::to_string(i) + "-tecnico\xad" + "scientifica Emilia-Romagna ";
    Scheda s = SchedaCompleta();
    s.righe(Campo::MDescriz) = {testo};
    const Scheda aperta = SchedaDopoApertura(s);
    ASSERT_GT(aperta.righe(Campo::MDescriz).size(), 20u);
    Pdf d;
    SuperficieDifferita impaginata(*d.superficie);
    StampaScheda(aperta, impaginata);
    std::string stampato;
    for (const EventoSuperficie& e : impaginata.Eventi()) {
        if (e.tipo == EventoSuperficie::Tipo::TextOut && e.dimensione == 10)
            stampato += e.testo + "\n";
    }
    // Every hyphenated word comes out whole, however the memo wrapped it.
    auto volte = [](const std::string& in, const std::string& cosa) {
        size_t n = 0;
        for (size_t a = in.find(cosa); a != std::string::npos; a = in.find(cosa, a + 1))
            ++n;
        return n;
    };
    const size_t scritte = volte(testo, "Emilia-Romagna");
    EXPECT_EQ(volte(stampato, "Emilia-Romagna"), scritte);
    EXPECT_EQ(volte(stampato, "-tecnico\xadscientifica"), scritte);
}

} // namespace
} // namespace vendrisa
