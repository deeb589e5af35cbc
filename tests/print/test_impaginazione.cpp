#include "print/impaginazione.h"
#include "superficie_registrata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vendrisa
{
namespace
{

using Tipo = EventoSuperficie::Tipo;

// A narrow page: width 1000, text height 93 (pitch 111), every character 10 units at 10 pt.
class Impagina : public ::testing::Test
{
protected:
    SuperficieRegistrata s{1000, 2000, 93};
    std::string titolo = "Titolo";
    Impaginazione p{s, [this] { return titolo; }};

    // Page height for which the cursor after IniziaStampa and n empty lines sits at H - resto.
    static int AltezzaPer(int righeVuote, int resto) { return 250 + 111 * righeVuote + resto; }
};

TEST(Passo, AltezzaDelTestoPiuUnQuinto)
{
    struct Caso {
        int altezza;
        int passo;
    };
    for (const Caso c : std::vector<Caso>{{93, 111}, {48, 57}, {4, 4}, {5, 6}, {0, 0}}) {
        SuperficieRegistrata s(1000, 2000, c.altezza);
        Impaginazione p(s, nullptr);
        p.IniziaStampa();
        EXPECT_EQ(p.Stato().AltezzaRiga, c.passo) << "text height " << c.altezza;
    }
}

TEST_F(Impagina, IniziaStampaApreIlDocumentoConArial10)
{
    p.IniziaStampa();
    EXPECT_EQ(s.PageNumber(), 1);
    EXPECT_EQ(s.Conta(Tipo::BeginDoc), 1);
    EXPECT_EQ(s.FontName(), "Arial");
    EXPECT_EQ(s.FontSize(), 10);
    EXPECT_EQ(s.FontStyle(), StileCarattere::Normale);
    EXPECT_EQ(p.Stato().MargineSinistro, 250);
    EXPECT_EQ(p.Stato().MargineSuperiore, 250);
    EXPECT_EQ(p.Stato().PosizioneY, 250);
    p.FineStampa();
    EXPECT_EQ(s.PageNumber(), 0);
    EXPECT_EQ(s.Conta(Tipo::EndDoc), 1);
}

TEST_F(Impagina, UnaPaginaNonHaIntestazione)
{
    p.IniziaStampa();
    for (int i = 0; i < 10; ++i)
        p.StampaRiga("riga " + std::to_string(i));
    p.FineStampa();
    EXPECT_EQ(s.Conta(Tipo::NewPage), 0);
    const auto testi = s.Testi();
    ASSERT_EQ(testi.size(), 10u);
    for (size_t i = 0; i < testi.size(); ++i) {
        EXPECT_EQ(testi[i].testo, "riga " + std::to_string(i));
        EXPECT_EQ(testi[i].x, 250);
        EXPECT_EQ(testi[i].y, 250 + 111 * static_cast<int>(i));
        EXPECT_EQ(testi[i].pagina, 1);
    }
}

// The cursor is brought to H - resto with empty lines; then one testing primitive runs.
TEST_F(Impagina, SogliaDiPaginaPiena)
{
    struct Caso {
        int resto;
        bool interrompe;
    };
    for (const Caso c : std::vector<Caso>{{176, false}, {175, false}, {174, true}, {0, true}}) {
        SCOPED_TRACE(c.resto);
        s.Azzera();
        s.ImpostaPagina(1000, AltezzaPer(5, c.resto));
        p.IniziaStampa();
        for (int i = 0; i < 5; ++i)
            p.RigaVuota();
        ASSERT_EQ(p.Stato().PosizioneY, s.PageHeight() - c.resto);
        EXPECT_EQ(p.PaginaPiena(), c.interrompe);
        p.StampaRiga("x");
        p.FineStampa();
        EXPECT_EQ(s.Conta(Tipo::NewPage), c.interrompe ? 1 : 0);
        const auto testi = s.Testi();
        ASSERT_FALSE(testi.empty());
        EXPECT_EQ(testi.back().testo, "x");
        EXPECT_EQ(testi.back().y, c.interrompe ? 250 + 2 * 111 : s.PageHeight() - c.resto);
    }
}

TEST_F(Impagina, LaRigaAllaSogliaStampaLaSuccessivaInterrompe)
{
    s.ImpostaPagina(1000, AltezzaPer(5, 175));
    p.IniziaStampa();
    for (int i = 0; i < 5; ++i)
        p.RigaVuota();
    p.StampaRiga("ultima");
    EXPECT_EQ(p.Stato().PosizioneY, s.PageHeight() - 175 + 111);
    EXPECT_EQ(s.Conta(Tipo::NewPage), 0);
    p.StampaCorsivo("prima della pagina 2");
    p.FineStampa();

    // NewPage, then the header, then the line below it.
    const auto& ev = s.Eventi();
    ASSERT_GE(ev.size(), 5u);
    const size_t n = ev.size();
    EXPECT_EQ(ev[n - 5].tipo, Tipo::NewPage);
    EXPECT_EQ(ev[n - 4].testo, "Titolo");
    EXPECT_EQ(ev[n - 4].x, 250);
    EXPECT_EQ(ev[n - 4].y, 250);
    EXPECT_EQ(ev[n - 3].testo, "pag. 2");
    EXPECT_EQ(ev[n - 3].x, 1000 - 60 - 250);
    EXPECT_EQ(ev[n - 3].y, 250);
    EXPECT_EQ(ev[n - 3].stile, StileCarattere::Normale);
    EXPECT_EQ(ev[n - 2].testo, "prima della pagina 2");
    EXPECT_EQ(ev[n - 2].y, 250 + 2 * 111);
    EXPECT_EQ(ev[n - 2].pagina, 2);
    EXPECT_EQ(ev[n - 2].stile, StileCarattere::Corsivo);
    EXPECT_EQ(ev[n - 1].tipo, Tipo::EndDoc);
}

TEST_F(Impagina, CinquePagineUnSoloAvvisoDopoLIntestazioneDellaTerza)
{
    // 1200 high: the threshold is 1025, so page 1 holds lines at 250 .. 916 (7 lines) and
    // every later page 472 .. 916 (5 lines).
    s.ImpostaPagina(1000, 1200);
    p.IniziaStampa();
    for (int i = 0; i < 7 + 4 * 5; ++i)
        p.StampaRiga("r");
    p.FineStampa();

    EXPECT_EQ(s.Conta(Tipo::NewPage), 4);
    EXPECT_EQ(s.Conta(Tipo::MessageBox), 1);
    const auto& ev = s.Eventi();
    std::vector<int> pagine;
    for (size_t i = 0; i < ev.size(); ++i) {
        const auto& e = ev[i];
        if (e.tipo == Tipo::TextOut && e.testo.rfind("pag. ", 0) == 0) {
            EXPECT_EQ(e.testo, "pag. " + std::to_string(e.pagina));
            EXPECT_EQ(e.x + s.TextWidth(e.testo), 1000 - 250) << e.testo;
            pagine.push_back(e.pagina);
        }
        if (e.tipo == Tipo::MessageBox) {
            EXPECT_EQ(e.testo,
                      "Attenzione: la scheda supera le due facciate, si prega di ridurre.");
            EXPECT_EQ(e.titolo, "AVVISO");
            EXPECT_EQ(e.pagina, 3);
            ASSERT_GE(i, 1u);
            EXPECT_EQ(ev[i - 1].testo, "pag. 3"); // the header is drawn first
            ASSERT_LT(i + 1, ev.size());
            EXPECT_EQ(ev[i + 1].testo, "r"); // and the print-out goes on
        }
    }
    EXPECT_EQ(pagine, (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(Impagina, AvvisoUnaVoltaPerDocumento)
{
    s.ImpostaPagina(1000, 1200);
    for (int doc = 0; doc < 2; ++doc) {
        p.IniziaStampa();
        for (int i = 0; i < 7 + 2 * 5 + 1; ++i)
            p.StampaRiga("r");
        p.FineStampa();
    }
    EXPECT_EQ(s.Conta(Tipo::MessageBox), 2);
}

TEST_F(Impagina, RigheVuoteInFondoNonAggiungonoUnaPagina)
{
    s.ImpostaPagina(1000, AltezzaPer(5, 175));
    p.IniziaStampa();
    for (int i = 0; i < 6; ++i)
        p.StampaRiga("r");
    p.RigaVuota();
    p.RigaVuota();
    p.RigaCentrata("centrata");
    p.TitoloCentrato("titolo");
    EXPECT_TRUE(p.PaginaPiena());
    p.FineStampa();
    EXPECT_EQ(s.Conta(Tipo::NewPage), 0);
    for (const auto& e : s.Testi())
        EXPECT_EQ(e.pagina, 1);
}

TEST_F(Impagina, IntestazioneConTitoloVuotoELettoOgniVolta)
{
    s.ImpostaPagina(1000, 1200);
    titolo = "";
    p.IniziaStampa();
    for (int i = 0; i < 8; ++i)
        p.StampaRiga("r");
    titolo = "Nuovo";
    for (int i = 0; i < 5; ++i)
        p.StampaRiga("r");
    p.FineStampa();
    std::vector<std::string> sinistra;
    for (const auto& e : s.Testi()) {
        if (e.y == 250 && e.pagina > 1 && e.x == 250)
            sinistra.push_back(e.testo);
    }
    EXPECT_EQ(sinistra, (std::vector<std::string>{"", "Nuovo"}));
    const auto visibili = s.TestiVisibili();
    EXPECT_TRUE(std::any_of(visibili.begin(), visibili.end(), [](const EventoSuperficie& e) {
        return e.testo == "pag. 2" && e.x == 690;
    }));
}

TEST_F(Impagina, CentraturaConDivisioneTroncata)
{
    struct Caso {
        int larghezzaPagina;
        size_t caratteri;
        int x;
    };
    const std::vector<Caso> casi = {
        {1000, 5, 475},    // (1000 - 50) / 2
        {1001, 5, 475},    // 951 / 2, truncated
        {1000, 100, 0},    // exactly the page
        {1001, 110, -49},  // -99 / 2 truncates toward zero, not to -50
        {1000, 200, -500}, // far wider than the page
        {1000, 0, 500},    // empty text
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.larghezzaPagina);
        SCOPED_TRACE(c.caratteri);
        s.Azzera();
        s.ImpostaPagina(c.larghezzaPagina, 2000);
        p.IniziaStampa();
        p.RigaCentrata(std::string(c.caratteri, 'c'));
        EXPECT_EQ(p.Stato().PosizioneY, 250 + 111);
        p.FineStampa();
        const auto testi = s.Testi();
        ASSERT_EQ(testi.size(), 1u);
        EXPECT_EQ(testi[0].x, c.x);
        EXPECT_EQ(testi[0].y, 250);
    }
}

TEST_F(Impagina, TitoloCentratoADoppiaDimensione)
{
    struct Caso {
        std::string testo;
        int x;
    };
    for (const Caso& c : std::vector<Caso>{{"abcde", (1000 - 100) / 2}, {"", 500}}) {
        s.Azzera();
        p.IniziaStampa();
        p.TitoloCentrato(c.testo);
        EXPECT_EQ(p.Stato().PosizioneY, 250 + 2 * 111);
        EXPECT_EQ(s.FontSize(), 10);
        p.StampaRiga("dopo");
        p.FineStampa();
        const auto testi = s.Testi();
        ASSERT_EQ(testi.size(), 2u);
        EXPECT_EQ(testi[0].testo, c.testo);
        EXPECT_EQ(testi[0].x, c.x);
        EXPECT_EQ(testi[0].dimensione, 20);
        EXPECT_EQ(testi[1].dimensione, 10);
        EXPECT_EQ(testi[1].y, 250 + 2 * 111);
    }
}

TEST_F(Impagina, TitoloCentratoRimetteLaDimensioneLetta)
{
    p.IniziaStampa();
    s.SetFontSize(7);
    p.TitoloCentrato("t");
    EXPECT_EQ(s.Testi().back().dimensione, 14);
    EXPECT_EQ(s.FontSize(), 7);
}

TEST_F(Impagina, StiliRimessiANormale)
{
    struct Caso {
        std::string etichetta;
        std::string valore;
    };
    for (const Caso& c : std::vector<Caso>{{"Scuola", ""}, {"Nome: ", "Rossi"}}) {
        s.Azzera();
        p.IniziaStampa();
        p.StampaEtichetta(c.etichetta, c.valore);
        p.StampaRiga("regolare");
        p.StampaCorsivo("corsivo");
        p.StampaRiga("ancora regolare");
        p.FineStampa();
        const auto t = s.Testi();
        ASSERT_EQ(t.size(), 5u);
        EXPECT_EQ(t[0].testo, c.etichetta);
        EXPECT_EQ(t[0].stile, StileCarattere::Grassetto);
        EXPECT_EQ(t[0].x, 250);
        EXPECT_EQ(t[1].testo, c.valore);
        EXPECT_EQ(t[1].stile, StileCarattere::Normale);
        EXPECT_EQ(t[1].x, 250 + 10 * static_cast<int>(c.etichetta.size()));
        EXPECT_EQ(t[1].y, 250);
        EXPECT_EQ(t[2].stile, StileCarattere::Normale);
        EXPECT_EQ(t[2].y, 250 + 111);
        EXPECT_EQ(t[3].stile, StileCarattere::Corsivo);
        EXPECT_EQ(t[4].stile, StileCarattere::Normale);
        EXPECT_EQ(t[4].y, 250 + 3 * 111);
    }
}

TEST_F(Impagina, LEtichettaSiMisuraInStileNormale)
{
    // A bold face that is wider than the regular one must not move the value.
    class Grassetto : public SuperficieRegistrata
    {
    public:
        using SuperficieRegistrata::SuperficieRegistrata;
        int TextWidth(const std::string& t) override
        {
            const int w = SuperficieRegistrata::TextWidth(t);
            return FontStyle() == StileCarattere::Grassetto ? 2 * w : w;
        }
    } g(1000, 2000, 93);
    Impaginazione q(g, nullptr);
    q.IniziaStampa();
    q.StampaEtichetta("Abc", "valore");
    q.FineStampa();
    EXPECT_EQ(g.Testi().at(1).x, 250 + 30);
}

TEST_F(Impagina, RigaVuotaERigaVuotaDiTesto)
{
    p.IniziaStampa();
    p.RigaVuota();
    p.StampaRiga("");
    EXPECT_EQ(p.Stato().PosizioneY, 250 + 2 * 111);
    p.FineStampa();
    const auto t = s.Testi();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].y, 250 + 111);
    EXPECT_TRUE(s.TestiVisibili().empty());
}

} // namespace
} // namespace vendrisa
