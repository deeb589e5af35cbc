#include "scheda_di_prova.h"

#include "print/stampa_scheda.h"
#include "superficie_registrata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace vendrisa
{
namespace
{

using Tipo = EventoSuperficie::Tipo;
using S = StileCarattere;

constexpr int L = 4960; // page width of the recording surface
constexpr int p = 111;  // pitch from a text height of 93

int Centro(const std::string& t, int dimensione = 10)
{
    return (L - static_cast<int>(t.size()) * dimensione) / 2;
}

struct Riga {
    std::string testo;
    int x;
    int y;
    int dimensione;
    S stile;
    bool operator==(const Riga& o) const
    {
        return testo == o.testo && x == o.x && y == o.y && dimensione == o.dimensione &&
               stile == o.stile;
    }
};

std::ostream& operator<<(std::ostream& os, const Riga& r)
{
    return os << "'" << r.testo << "' (" << r.x << ", " << r.y << ") " << r.dimensione << "pt "
              << static_cast<int>(r.stile);
}

std::vector<Riga> Righe_(const SuperficieRegistrata& s)
{
    std::vector<Riga> r;
    for (const auto& e : s.Testi()) {
        EXPECT_EQ(e.font, "Arial");
        r.push_back({e.testo, e.x, e.y, e.dimensione, e.stile});
    }
    return r;
}

std::vector<std::string> Visibili(const SuperficieRegistrata& s)
{
    std::vector<std::string> r;
    for (const auto& e : s.TestiVisibili())
        r.push_back(e.testo);
    return r;
}

TEST(StampaScheda, SchedaVuota)
{
    SuperficieRegistrata s(L, 7016, 93);
    StampaScheda(Scheda{}, s);

    const std::string h1 = "Provveditorato agli Studi - Ostravena";
    const std::string h2 = "Rassegna di esperienza didattiche con il computer";
    const std::string h3 = "\"VENDRISA 4.0\"";
    const std::string h4 = "27-29 Aprile 1999 - Area della ricerca Delmora - Ostravena";
    const int y = 250;
    const std::vector<Riga> attese = {
        {h1, Centro(h1), y, 10, S::Normale},
        {h2, Centro(h2), y + p, 10, S::Normale},
        {h3, Centro(h3), y + 2 * p, 10, S::Normale},
        {h4, Centro(h4), y + 3 * p, 10, S::Normale},
        {"", L / 2, y + 6 * p, 20, S::Normale},
        {"Codice esperienza : ", 250, y + 9 * p, 10, S::Corsivo},
        {"Scuola", 250, y + 11 * p, 10, S::Grassetto},
        {"", 250 + 60, y + 11 * p, 10, S::Normale},
        {" ", 250, y + 12 * p, 10, S::Normale},
        {"", 250, y + 13 * p, 10, S::Normale},
        {"  ", 250, y + 14 * p, 10, S::Normale},
        {"Tel ", 250, y + 15 * p, 10, S::Normale},
        {"Riferimenti", 250, y + 17 * p, 10, S::Grassetto},
        {"", 250 + 110, y + 17 * p, 10, S::Normale},
        {"Coordinatore:   ", 250, y + 18 * p, 10, S::Normale},
    };
    EXPECT_EQ(Righe_(s), attese);
    EXPECT_EQ(h1.size(), 37u);
    EXPECT_EQ(h2.size(), 49u);
    EXPECT_EQ(h3.size(), 14u);
    EXPECT_EQ(h4.size(), 58u);

    EXPECT_EQ(s.Conta(Tipo::BeginDoc), 1);
    EXPECT_EQ(s.Conta(Tipo::NewPage), 0);
    EXPECT_EQ(s.Conta(Tipo::MessageBox), 0);
    EXPECT_EQ(s.Conta(Tipo::EndDoc), 1);
    EXPECT_EQ(s.Eventi().back().tipo, Tipo::EndDoc);
}

// The lines that follow "Scuola" and "Riferimenti" for a card with only some fields set.
struct CasoCampi {
    const char* nome;
    std::vector<std::pair<Campo, std::string>> valori;
    std::vector<std::string> attese; // visible texts after the heading block, in order
};

void PrintTo(const CasoCampi& c, std::ostream* os)
{
    *os << c.nome;
}

class Campi : public ::testing::TestWithParam<CasoCampi>
{
};

TEST_P(Campi, RigheStampate)
{
    Scheda scheda;
    for (const auto& [c, v] : GetParam().valori)
        scheda.valore(c) = v;
    SuperficieRegistrata s(L, 7016, 93);
    StampaScheda(scheda, s);
    auto v = Visibili(s);
    ASSERT_GE(v.size(), 4u);
    v.erase(v.begin(), v.begin() + 4);
    EXPECT_EQ(v, GetParam().attese);
}

INSTANTIATE_TEST_SUITE_P(
    StampaScheda, Campi,
    ::testing::Values(CasoCampi{"SoloEmailScuola",
                                {{Campo::EEmails, "a@b.it"}},
                                {"Codice esperienza : ", "Scuola", " ", "  ",
                                 "Tel " + std::string(7, ' ') + "E-mail a@b.it", "Riferimenti",
                                 "Coordinatore:   "}},
                      CasoCampi{"EmailDiSoliBlanchiNonEVuota",
                                {{Campo::EEmails, " "}, {Campo::METel, "051"}},
                                {"Codice esperienza : ", "Scuola", " ", "  ",
                                 "Tel 051" + std::string(7, ' ') + "E-mail  ", "Riferimenti",
                                 "Coordinatore:   "}},
                      CasoCampi{"UrlScuolaConSchemaProprio",
                                {{Campo::EUrls, "https://x.it"}},
                                {"Codice esperienza : ", "Scuola", " ", "  ", "Tel ",
                                 "http://https://x.it", "Riferimenti", "Coordinatore:   "}},
                      CasoCampi{"Riferimenti",
                                {{Campo::EUrle, "e.it"},
                                 {Campo::ENomec, "Anna"},
                                 {Campo::EEmailc, "a@e.it"},
                                 {Campo::EAltri, "Rossi"},
                                 {Campo::EClassi, "3A"},
                                 {Campo::ECollaboraz, "Museo"}},
                                {"Codice esperienza : ", "Scuola", " ", "  ", "Tel ", "Riferimenti",
                                 "URL specifica dell'esperienza http://e.it",
                                 "Coordinatore: Anna  a@e.it", "Altri collaboratori : Rossi",
                                 "Classi coinvolte : 3A", "Con la collaborazione di Museo"}},
                      CasoCampi{"ScuolaEDisciplina4",
                                {{Campo::ETitolo, "Titolo"},
                                 {Campo::MECodice, "X1"},
                                 {Campo::CBTipo, "IC"},
                                 {Campo::ENomes, "Nome"},
                                 {Campo::EIndirizzo, "Via"},
                                 {Campo::MECap, "40"},
                                 {Campo::EComune, "Comune"},
                                 {Campo::MEProv, "bo"},
                                 {Campo::CBDIsciplina4, "Musica"}},
                                {"Titolo", "Codice esperienza : X1", "Scuola", "IC Nome", "Via",
                                 "40 Comune bo", "Tel ", "Riferimenti",
                                 "Coordinatore:   ", "Discipline coinvolte", "Musica "}}),
    [](const ::testing::TestParamInfo<CasoCampi>& i) { return std::string(i.param.nome); });

TEST(StampaScheda, RigaDiscipline)
{
    struct Caso {
        std::array<const char*, 6> discipline;
        std::string riga;
    };
    const std::vector<Caso> casi = {
        {{"", "", "", "", "", ""}, ""},
        {{"", "Storia", "", "", "", ""}, "Storia "},
        {{"Italiano", "", "", "", "", "Arte"}, "Italiano Arte"},
        {{"", "", "", "Musica", "", ""}, "Musica "},
        {{"", "", "", "", "", "Latino"}, "Latino"},
        {{"Sostegno ", "", "", "", "", ""}, "Sostegno  "},
        {{"a", "b", "c", "d", "e", "f"}, "a b c d e f"},
    };
    const Campo campi[] = {Campo::CBDisciplina1, Campo::CBDisciplina2, Campo::CBDisciplina3,
                           Campo::CBDIsciplina4, Campo::CBDisciplina5, Campo::CBDisciplina6};
    for (const Caso& c : casi) {
        Scheda s;
        for (int i = 0; i < 6; ++i)
            s.valore(campi[i]) = c.discipline[static_cast<size_t>(i)];
        EXPECT_EQ(RigaDiscipline(s), c.riga);
    }
}

TEST(StampaScheda, DisciplineStampateConRigaVuotaEtichettaEValore)
{
    Scheda scheda;
    scheda.valore(Campo::CBDIsciplina4) = "Musica";
    SuperficieRegistrata s(L, 7016, 93);
    StampaScheda(scheda, s);
    const auto r = Righe_(s);
    ASSERT_GE(r.size(), 3u);
    const size_t n = r.size();
    // "Coordinatore" at 250 + 18p, an empty line, then the label and its line.
    EXPECT_EQ(r[n - 3], (Riga{"Discipline coinvolte", 250, 250 + 20 * p, 10, S::Grassetto}));
    EXPECT_EQ(r[n - 1], (Riga{"Musica ", 250, 250 + 21 * p, 10, S::Normale}));
}

TEST(StampaScheda, SezioniDiTestoSoloSeHannoRighe)
{
    struct Caso {
        const char* nome;
        std::array<Righe, 3> memo;
        std::vector<std::string> coda; // visible texts after "Coordinatore:   "
    };
    const std::vector<Caso> casi = {
        {"nessuna", {}, {}},
        {"solo commenti", {Righe{}, Righe{}, Righe{"Bene."}}, {"Commenti :", " Bene."}},
        {"tutte, nell'ordine",
         {Righe{"D"}, Righe{"H"}, Righe{"C"}},
         {"Descrizione :", " D", "Hardware e software :", " H", "Commenti :", " C"}},
        {"solo righe vuote", {Righe{"", ""}, Righe{}, Righe{}}, {"Descrizione :", " "}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Scheda scheda;
        scheda.memo = c.memo;
        SuperficieRegistrata s(L, 7016, 93);
        StampaScheda(scheda, s);
        auto v = Visibili(s);
        const auto it = std::find(v.begin(), v.end(), "Coordinatore:   ");
        ASSERT_NE(it, v.end());
        EXPECT_EQ(std::vector<std::string>(it + 1, v.end()), c.coda);
    }
}

TEST(StampaScheda, SchedaCompletaInOrdineENonModificata)
{
    const Scheda scheda = SchedaCompleta();
    const Scheda copia = scheda;
    SuperficieRegistrata s(L, 7016, 93);
    StampaScheda(scheda, s);
    EXPECT_EQ(scheda, copia);

    const std::vector<std::string> inOrdine = {
        "Provveditorato agli Studi - Ostravena",
        "Il giornalino di classe in rete",
        "Codice esperienza : AB123",
        "Scuola",
        "SM Scuola media statale G. Pascoli",
        "Via dei Mille 12",
        "40100 Ostravena OS",
        "Tel 051123456       E-mail segreteria@pascoli.example",
        "http://www.pascoli.example",
        "Riferimenti",
        "URL specifica dell'esperienza http://www.pascoli.example/giornalino",
        "Coordinatore: Maria Bianchi m.bianchi@pascoli.example",
        "Altri collaboratori : Luca Verdi, Anna Neri",
        "Classi coinvolte : 2A, 2B, 3C",
        "Con la collaborazione di Biblioteca comunale",
        "Discipline coinvolte",
        "Italiano Informatica Ed. artistica Storia Geografia Inglese",
        "Descrizione :",
        "Hardware e software :",
        "Commenti :",
        " Esperienza da ripetere.",
        " Consigliata alle terze.",
    };
    const auto v = Visibili(s);
    auto it = v.begin();
    for (const auto& t : inOrdine) {
        it = std::find(it, v.end(), t);
        ASSERT_NE(it, v.end()) << "missing or out of order: " << t;
    }

    // The same card printed again gives the same calls.
    SuperficieRegistrata di_nuovo(L, 7016, 93);
    StampaScheda(scheda, di_nuovo);
    EXPECT_EQ(Righe_(di_nuovo), Righe_(s));
}

TEST(StampaScheda, LaRigaVuotaPrimaDiUnEtichettaNonPassaAllaPaginaSeguente)
{
    // Page 1 of an otherwise empty card ends with "Coordinatore" at 250 + 18p; with the
    // threshold just below it, the empty line before "Descrizione :" moves past it and the
    // label opens page 2 right under the header.
    Scheda scheda;
    scheda.righe(Campo::MDescriz) = {"testo"};
    const int altezza = 250 + 18 * p + 175;
    SuperficieRegistrata s(L, altezza, 93);
    StampaScheda(scheda, s);
    const auto t = s.Testi();
    ASSERT_GE(t.size(), 4u);
    const size_t n = t.size();
    EXPECT_EQ(t[n - 4].testo, "pag. 2");
    EXPECT_EQ(t[n - 3].testo, "Descrizione :");
    EXPECT_EQ(t[n - 3].y, 250 + 2 * p);
    EXPECT_EQ(t[n - 3].pagina, 2);
    EXPECT_EQ(t[n - 1].testo, " testo");
    EXPECT_EQ(t[n - 1].y, 250 + 3 * p);
}

TEST(StampaScheda, LEtichettaPuoChiudereLaPagina)
{
    Scheda scheda;
    scheda.righe(Campo::MDescriz) = {"testo"};
    const int altezza = 250 + 20 * p + 175; // "Descrizione :" exactly at the threshold
    SuperficieRegistrata s(L, altezza, 93);
    StampaScheda(scheda, s);
    const auto t = s.Testi();
    const size_t n = t.size();
    ASSERT_GE(n, 5u);
    EXPECT_EQ(t[n - 5].testo, "Descrizione :");
    EXPECT_EQ(t[n - 5].pagina, 1);
    EXPECT_EQ(t[n - 2].testo, "pag. 2");
    EXPECT_EQ(t[n - 1].testo, " testo");
    EXPECT_EQ(t[n - 1].y, 250 + 2 * p);
}

TEST(StampaScheda, SchedaLungaAvvisaUnaVolta)
{
    Scheda scheda = SchedaCompleta();
    for (int i = 0; i < 200; ++i) {
        scheda.righe(Campo::MCommenti).push_back("riga " + std::to_string(i));
        scheda.righe(Campo::MCommenti).push_back("");
    }
    SuperficieRegistrata s(L, 7016, 93);
    StampaScheda(scheda, s);
    EXPECT_GE(s.Conta(Tipo::NewPage), 2);
    EXPECT_EQ(s.Conta(Tipo::MessageBox), 1);
    for (const auto& e : s.Testi()) {
        if (e.y == 250 && e.x == 250 && e.pagina > 1) {
            EXPECT_EQ(e.testo, "Il giornalino di classe in rete");
        }
    }
}

} // namespace
} // namespace vendrisa
