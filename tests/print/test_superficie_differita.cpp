// The deferred surface on the recording surface: the same draws as a direct print-out, later,
// and pages picked one by one for copies and page orders.
#include "scheda_di_prova.h"

#include "print/impaginazione.h"
#include "print/stampa_scheda.h"
#include "print/superficie_differita.h"
#include "superficie_registrata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendrisa
{
namespace
{

bool StessoTratto(const EventoSuperficie& a, const EventoSuperficie& b)
{
    return a.tipo == b.tipo && a.pagina == b.pagina && a.x == b.x && a.y == b.y &&
           a.testo == b.testo && a.font == b.font && a.dimensione == b.dimensione &&
           a.stile == b.stile && a.titolo == b.titolo;
}

Scheda SchedaDiTrePagine()
{
    Scheda s = SchedaCompleta();
    for (int i = 0; i < 160; ++i)
        s.righe(Campo::MHardware).push_back(i % 2 ? "" : "Paragrafo " + std::to_string(i));
    return s;
}

TEST(SuperficieDifferita, MisuraSullAltraEDisegnaDopo)
{
    const Scheda s = SchedaDiTrePagine();
    SuperficieRegistrata diretta;
    StampaScheda(s, diretta);

    SuperficieRegistrata misure;
    SuperficieDifferita differita(misure);
    StampaScheda(s, differita);
    // Nothing but the warning reaches the measuring surface while laying out.
    ASSERT_EQ(misure.Eventi().size(), 1u);
    EXPECT_EQ(misure.Eventi()[0].tipo, EventoSuperficie::Tipo::MessageBox);
    EXPECT_EQ(misure.Eventi()[0].testo, TestoAvvisoTerzaPagina);
    EXPECT_GT(misure.Misurazioni(), 0);
    EXPECT_EQ(differita.Pagine(), 3);

    SuperficieRegistrata dopo;
    differita.Riproduci(dopo);
    std::vector<EventoSuperficie> attesi;
    for (const EventoSuperficie& e : diretta.Eventi()) {
        if (e.tipo != EventoSuperficie::Tipo::MessageBox)
            attesi.push_back(e);
    }
    ASSERT_EQ(dopo.Eventi().size(), attesi.size());
    for (size_t i = 0; i < attesi.size(); ++i)
        EXPECT_TRUE(StessoTratto(dopo.Eventi()[i], attesi[i])) << i << ": " << attesi[i].testo;
}

TEST(SuperficieDifferita, UnaPaginaAllaVolta)
{
    const Scheda s = SchedaDiTrePagine();
    SuperficieRegistrata misure;
    SuperficieDifferita differita(misure);
    StampaScheda(s, differita);
    SuperficieRegistrata diretta;
    StampaScheda(s, diretta);
    for (int p = 1; p <= 3; ++p) {
        SuperficieRegistrata pagina;
        pagina.BeginDoc();
        differita.RiproduciPagina(p, pagina);
        std::vector<EventoSuperficie> attesi;
        for (const EventoSuperficie& e : diretta.Testi()) {
            if (e.pagina == p)
                attesi.push_back(e);
        }
        const auto testi = pagina.Testi();
        ASSERT_EQ(testi.size(), attesi.size()) << p;
        ASSERT_FALSE(testi.empty());
        for (size_t i = 0; i < testi.size(); ++i) {
            EXPECT_EQ(testi[i].testo, attesi[i].testo);
            EXPECT_EQ(testi[i].y, attesi[i].y);
            EXPECT_EQ(testi[i].stile, attesi[i].stile);
            EXPECT_EQ(testi[i].dimensione, attesi[i].dimensione);
        }
    }
}

TEST(OrdineDellePagine, CopieFascicoliEOrdineInverso)
{
    struct Caso {
        int pagine, copie;
        bool fascicolate, inversa;
        std::vector<int> ordine;
    };
    const Caso casi[] = {
        {3, 1, true, false, {1, 2, 3}},
        {3, 1, false, false, {1, 2, 3}},
        {2, 3, true, false, {1, 2, 1, 2, 1, 2}},
        {2, 3, false, false, {1, 1, 1, 2, 2, 2}},
        {3, 1, true, true, {3, 2, 1}},
        {2, 2, true, true, {2, 1, 2, 1}},
        {2, 2, false, true, {2, 2, 1, 1}},
        {0, 2, true, false, {}},
        {2, 0, true, false, {}},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(OrdineDellePagine(c.pagine, c.copie, c.fascicolate, c.inversa), c.ordine)
            << c.pagine << " pages, " << c.copie << " copies, collated " << c.fascicolate
            << ", reversed " << c.inversa;
}

} // namespace
} // namespace vendrisa
