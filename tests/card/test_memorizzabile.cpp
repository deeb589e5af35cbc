// What a card can store: one rule, the writer's check agrees with it byte for byte, and text
// shaped by it for a field is always something the writer takes.

#include "card/catalogo.h"
#include "card/cp1252.h"
#include "card/formato.h"
#include "card/memorizzabile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendrisa
{
namespace
{

TEST(Memorizzabile, OnlyCrAnd26AmongTheCodePage)
{
    std::vector<int> rifiutati;
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        if (!ByteMemorizzabile(c))
            rifiutati.push_back(b);
        EXPECT_EQ(ByteMemorizzabile(c), Memorizzabile(CarattereDaByte(c))) << b;
    }
    EXPECT_EQ(rifiutati, (std::vector<int>{'\r', 0x1A}));
    EXPECT_EQ(MotivoNonMemorizzabile(U'\r'), NonMemorizzabile::RitornoACapo);
    EXPECT_EQ(MotivoNonMemorizzabile(0x1A), NonMemorizzabile::FineDati);
    for (char32_t c : {char32_t(0x2192), char32_t(0x2265), char32_t(0x1F600), char32_t(0xD800),
                       char32_t(0x81 + 0x100)})
        EXPECT_EQ(MotivoNonMemorizzabile(c), NonMemorizzabile::FuoriCodifica) << int(c);
    EXPECT_TRUE(Memorizzabile(U'\n')); // the file keeps it inside a value; fields turn it away
    EXPECT_TRUE(Memorizzabile(0x20AC));
}

// The writer refuses exactly the bytes the rule refuses, in every kind of value.
TEST(Memorizzabile, TheWriterFollowsTheRule)
{
    for (int b = 0; b < 256; ++b) {
        const std::string valore = std::string("a") + static_cast<char>(b) + "z";
        const bool atteso = !ByteMemorizzabile(static_cast<unsigned char>(b));
        for (Campo c : {Campo::ETitolo, Campo::MECap, Campo::CBTipo, Campo::MCommenti}) {
            Scheda s;
            if (eMemo(c))
                s.righe(c) = {valore};
            else
                s.valore(c) = valore;
            EXPECT_EQ(ControllaScrivibile(s).presente, atteso) << "byte " << b;
        }
        EXPECT_EQ(PrimoNonMemorizzabile(valore) == 1, atteso) << b;
    }
}

struct CasoAmmissione {
    const char* nome;
    std::u32string arrivo;
    bool suUnaRiga;
    std::u32string atteso;
    std::size_t rifiutati;
};

TEST(Memorizzabile, TextArrivingInAField)
{
    const std::vector<CasoAmmissione> casi = {
        {"one line: CR LF is one blank", U"Via\r\nRoma", true, U"Via Roma", 0},
        {"one line: CR and LF alone", U"a\rb\nc", true, U"a b c", 0},
        {"one line: LF CR is two breaks", U"a\n\rb", true, U"a  b", 0},
        {"one line: trailing break", U"fine\r\n", true, U"fine ", 0},
        {"one line: Unicode separators and NEL", U"a\u2028b\u2029c\u0085d", true, U"a b c d", 0},
        {"one line: byte 26 left out",
         U"a\x1a\x1a"
         U"b",
         true, U"ab", 2},
        {"one line: outside the code page", U"x\u2192y\u2265\U0001F600", true, U"xy", 3},
        {"one line: the code page kept", U"\u20ac\u00e0\t\u201c", true, U"\u20ac\u00e0\t\u201c", 0},
        {"memo: every break one LF", U"a\r\nb\rc\u2028d", false, U"a\nb\nc\nd", 0},
        {"memo: byte 26 left out", U"a\x1a", false, U"a", 1},
        {"empty", U"", true, U"", 0},
    };
    for (const CasoAmmissione& c : casi) {
        const TestoAmmesso t = AmmettiTesto(c.arrivo, c.suUnaRiga);
        EXPECT_EQ(t.testo, c.atteso) << c.nome;
        EXPECT_EQ(t.rifiutati, c.rifiutati) << c.nome;
        ASSERT_EQ(t.mappa.size(), c.arrivo.size() + 1) << c.nome;
        EXPECT_EQ(t.posizioneDi(c.arrivo.size()), t.testo.size()) << c.nome;
        // Positions never go back.
        for (std::size_t i = 1; i < t.mappa.size(); ++i)
            EXPECT_LE(t.mappa[i - 1], t.mappa[i]) << c.nome;
        // What a field takes, the writer takes.
        std::string byte;
        for (char32_t ch : t.testo)
            byte += static_cast<char>(ByteDaCarattere(ch).value_or('?'));
        Scheda s;
        s.valore(Campo::ENomes) = byte;
        EXPECT_FALSE(ControllaScrivibile(s).presente) << c.nome;
    }
}

TEST(Memorizzabile, CaretFollowsTheChange)
{
    // "ab\r\ncd": positions 0..6; the pair collapses to one blank.
    const TestoAmmesso t = AmmettiTesto(U"ab\r\ncd", true);
    EXPECT_EQ(t.testo, U"ab cd");
    const std::vector<std::size_t> attese = {0, 1, 2, 2, 3, 4, 5};
    for (std::size_t i = 0; i < attese.size(); ++i)
        EXPECT_EQ(t.posizioneDi(i), attese[i]) << i;
    const TestoAmmesso u = AmmettiTesto(U"a\u2192b", true);
    EXPECT_EQ(u.posizioneDi(2), 1u);
    EXPECT_EQ(u.posizioneDi(3), 2u);
}

TEST(Memorizzabile, VisibleLabels)
{
    const std::vector<std::pair<Campo, std::string>> casi = {
        {Campo::ENomes, "Nome"},
        {Campo::CBTipo, "Tipo"},
        {Campo::MECap, "CAP"},
        {Campo::ENomec, "Nome del coordinatore"},
        {Campo::ECognomec, "Cognome del coordinatore"},
        {Campo::EEmailc, "e-mail del coordinatore"},
        {Campo::CBDisciplina1, "Disciplina 1"},
        {Campo::CBDIsciplina4, "Disciplina 4"},
        {Campo::CBDisciplina6, "Disciplina 6"},
        {Campo::MDescriz, "Descrivi l'esperienza"},
        {Campo::MHardware, "Descrivi hardware e software"},
        {Campo::MCommenti, "Commenti e suggerimenti"},
    };
    for (const auto& [campo, etichetta] : casi)
        EXPECT_EQ(EtichettaVisibile(campo), etichetta) << VoceDi(campo).nome;
    // No two fields share one.
    for (int i = 0; i < NumeroCampi; ++i)
        for (int j = i + 1; j < NumeroCampi; ++j)
            EXPECT_NE(EtichettaVisibile(campoDaIndice(i)), EtichettaVisibile(campoDaIndice(j)))
                << i << " " << j;
}

} // namespace
} // namespace vendrisa
