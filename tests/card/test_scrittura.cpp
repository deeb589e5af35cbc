// The writer's layout and the round trip through the reader.

#include "aiuto_test.h"
#include "card/formato.h"

#include <gtest/gtest.h>

#include <random>

namespace vendrisa
{
namespace
{

std::vector<std::string> righeDi(const std::string& dati)
{
    // Every line must end with CR LF and nothing may follow the last one.
    std::vector<std::string> out;
    size_t p = 0;
    while (p < dati.size()) {
        const size_t crlf = dati.find("\r\n", p);
        if (crlf == std::string::npos) {
            ADD_FAILURE() << "bytes after the last CR LF: " << dati.substr(p);
            break;
        }
        out.push_back(dati.substr(p, crlf - p));
        p = crlf + 2;
    }
    return out;
}

TEST(Scrittura, EmptyCardIs35Lines)
{
    const std::string dati = SerializzaScheda(Scheda{});
    const auto righe = righeDi(dati);
    ASSERT_EQ(righe.size(), 35u);
    EXPECT_EQ(std::vector<std::string>(righe.begin(), righe.begin() + 7), test::intestazione());
    for (size_t i = 7; i < 31; ++i)
        EXPECT_EQ(righe[i], "") << "line " << i + 1;
    EXPECT_EQ(righe[31], "0 MDescriz");
    EXPECT_EQ(righe[32], "0 MHardware");
    EXPECT_EQ(righe[33], "0 MCommenti");
    EXPECT_EQ(righe[34], "<FINE>");
    EXPECT_EQ(dati, test::fixture("vuota.vd4"));
    EXPECT_EQ(dati.find('\x1a'), std::string::npos);
}

TEST(Scrittura, MemosThreeZeroOneGive39Lines)
{
    Scheda s;
    s.valore(Campo::ETitolo) = "Titolo";
    s.valore(Campo::CBDisciplina6) = "Topologia ";
    s.righe(Campo::MDescriz) = {"uno", "", "tre"};
    s.righe(Campo::MCommenti) = {"fine"};
    const auto righe = righeDi(SerializzaScheda(s));
    ASSERT_EQ(righe.size(), 39u);
    EXPECT_EQ(righe[7], "Titolo");
    EXPECT_EQ(righe[30], "Topologia ");
    EXPECT_EQ(righe[31], "3 MDescriz");
    EXPECT_EQ((std::vector<std::string>(righe.begin() + 32, righe.begin() + 35)),
              (std::vector<std::string>{"uno", "", "tre"}));
    EXPECT_EQ(righe[35], "0 MHardware");
    EXPECT_EQ(righe[36], "1 MCommenti");
    EXPECT_EQ(righe[37], "fine");
    EXPECT_EQ(righe[38], "<FINE>");
}

TEST(Scrittura, CanonicalFileRoundTripsByteForByte)
{
    for (const char* nome : {"esempio.vd4", "vuota.vd4"}) {
        const std::string dati = test::fixture(nome);
        const auto r = LeggiSchedaDa(dati);
        ASSERT_TRUE(r.ok()) << nome << ": " << r.errore.descrizione();
        EXPECT_EQ(SerializzaScheda(r.scheda), dati) << nome;
    }
}

// Any byte but CR and 26, LF included; blanks at both ends; empty lines in memos.
std::string testoCasuale(std::mt19937& g, size_t massimo)
{
    std::uniform_int_distribution<size_t> lung(0, massimo);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(lung(g), ' ');
    for (char& c : s) {
        int b;
        do {
            b = byte(g);
        } while (b == 13 || b == 26);
        c = static_cast<char>(b);
    }
    if (g() % 4 == 0)
        s = "  " + s + " ";
    if (g() % 8 == 0)
        s = "\n" + s + "\n";
    return s;
}

TEST(Scrittura, RandomCardsRoundTrip)
{
    std::mt19937 g(20250101);
    for (int n = 0; n < 300; ++n) {
        Scheda s;
        for (auto& v : s.valori)
            v = testoCasuale(g, n % 3 == 0 ? 300 : 20);
        for (auto& m : s.memo) {
            m.resize(g() % 12);
            for (auto& r : m)
                r = testoCasuale(g, 80);
        }
        ASSERT_FALSE(ControllaScrivibile(s).presente);
        const std::string dati = SerializzaScheda(s);
        const auto r = LeggiSchedaDa(dati);
        ASSERT_TRUE(r.ok()) << "card " << n << ": " << r.errore.descrizione();
        ASSERT_EQ(r.scheda, s) << "card " << n;
        ASSERT_EQ(SerializzaScheda(r.scheda), dati) << "card " << n;
    }
}

TEST(Scrittura, EveryByteButCrAnd26InOneValue)
{
    std::string tutti;
    for (int b = 0; b < 256; ++b)
        if (b != 13 && b != 26)
            tutti.push_back(static_cast<char>(b));
    Scheda s;
    s.valore(Campo::MECap) = tutti;
    s.righe(Campo::MHardware) = {tutti, tutti};
    const auto r = LeggiSchedaDa(SerializzaScheda(s));
    ASSERT_TRUE(r.ok()) << r.errore.descrizione();
    EXPECT_EQ(r.scheda, s);
}

struct CasoNonScrivibile {
    const char* nome;
    std::function<void(Scheda&)> guasta;
    const char* campo;     // "" when the card can be written
    const char* etichetta; // what the message names
};

TEST(Scrittura, ValuesTheFileCannotHold)
{
    const std::vector<CasoNonScrivibile> casi = {
        {"clean card", [](Scheda& s) { s.valore(Campo::ETitolo) = "a\nb"; }, "", ""},
        {"CR in a value", [](Scheda& s) { s.valore(Campo::EComune) = "a\rb"; }, "EComune",
         "Comune"},
        {"26 in a value", [](Scheda& s) { s.valore(Campo::CBDIsciplina4) = "\x1a"; },
         "CBDIsciplina4", "Disciplina 4"},
        {"CR in a memo line",
         [](Scheda& s) {
             s.righe(Campo::MCommenti).push_back("ok");
             s.righe(Campo::MCommenti).push_back("fine\r");
         },
         "MCommenti", "Commenti e suggerimenti"},
        {"a label shared by two fields is said in full",
         [](Scheda& s) { s.valore(Campo::ENomec) = "\x1a"; }, "ENomec", "Nome del coordinatore"},
        {"first in catalogue order wins",
         [](Scheda& s) {
             s.righe(Campo::MDescriz) = {"\x1a"};
             s.valore(Campo::ENomes) = "\r";
         },
         "ENomes", "Nome"},
    };
    for (const auto& c : casi) {
        Scheda s;
        c.guasta(s);
        const auto v = ControllaScrivibile(s);
        EXPECT_EQ(v.presente, *c.campo != 0) << c.nome;
        EXPECT_EQ(v.campo, c.campo) << c.nome;
        if (v.presente) {
            EXPECT_EQ(v.descrizione(), std::string("Il campo ") + c.etichetta +
                                           " contiene un carattere che la scheda non pu\xC3\xB2 "
                                           "memorizzare");
        }
    }
}

} // namespace
} // namespace vendrisa
