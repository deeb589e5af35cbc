// Masked fields: typing, reading, setting from a stored value, validation and Escape.

#include "card/catalogo.h"
#include "card/maschera.h"

#include <gtest/gtest.h>

#include <optional>

namespace vendrisa
{
namespace
{

CampoMascherato campo(Campo c)
{
    return CampoMascherato(Maschera(VoceDi(c).maschera));
}

struct CasoDigitazione {
    const char* nome;
    Campo campo;
    const char* memorizzato; // set first, as from a card file
    int pos;                 // caret where typing starts
    std::string digitati;    // typed one by one; a refused byte leaves the caret
    std::string mostrato;
    std::string valore;
    int rifiutati;
};

std::ostream& operator<<(std::ostream& os, const CasoDigitazione& c)
{
    return os << c.nome;
}

class Digitazione : public ::testing::TestWithParam<CasoDigitazione>
{
};

TEST_P(Digitazione, Caso)
{
    const auto& c = GetParam();
    CampoMascherato f = campo(c.campo);
    f.impostaValore(c.memorizzato);
    int pos = c.pos;
    int rifiutati = 0;
    for (char ch : c.digitati) {
        if (const auto dopo = f.digita(pos, ch))
            pos = *dopo;
        else
            ++rifiutati;
    }
    EXPECT_EQ(f.testo(), c.mostrato);
    EXPECT_EQ(f.valore(), c.valore);
    EXPECT_EQ(rifiutati, c.rifiutati);
}

INSTANTIATE_TEST_SUITE_P(
    Maschere, Digitazione,
    ::testing::Values(
        CasoDigitazione{"cap_partial", Campo::MECap, "", 0, "40", "40...", "40", 0},
        CasoDigitazione{"cap_refuses_letters_blank_sign", Campo::MECap, "", 0, "4a -+0", "40...",
                        "40", 4},
        CasoDigitazione{"cap_full", Campo::MECap, "", 0, "40100", "40100", "40100", 0},
        CasoDigitazione{"cap_past_mask_refused", Campo::MECap, "", 0, "401001", "40100", "40100",
                        1},
        CasoDigitazione{"prov_lower_turns_upper", Campo::MEProv, "", 0, "bo", "BO", "BO", 0},
        CasoDigitazione{"prov_refuses_digits", Campo::MEProv, "", 0, "1b2o", "BO", "BO", 2},
        CasoDigitazione{"prov_accented_upper", Campo::MEProv, "", 0, "\xe8\xe0", "\xc8\xc0",
                        "\xc8\xc0", 0},
        CasoDigitazione{"prov_y_diaeresis_and_s_caron", Campo::MEProv, "", 0, "\xff\x9a",
                        "\x9f\x8a", "\x9f\x8a", 0},
        CasoDigitazione{"prov_sharp_s_stays", Campo::MEProv, "", 0, "\xdf", "\xdf.", "\xdf", 0},
        CasoDigitazione{"prov_times_divide_refused", Campo::MEProv, "", 0, "\xd7\xf7", "..", "", 2},
        CasoDigitazione{"tel_first_two_skipped", Campo::METel, "", 2, "123456", "..123456.......",
                        "  123456", 0},
        CasoDigitazione{"tel_refuses_blank", Campo::METel, "", 0, "0 51", "051............", "051",
                        1},
        CasoDigitazione{"codice_letters_upper_digits_kept", Campo::MECodice, "", 0, "ab1", "AB1..",
                        "AB1", 0},
        CasoDigitazione{"codice_refuses_punctuation", Campo::MECodice, "", 0, "a-b_", "AB...", "AB",
                        2},
        CasoDigitazione{"codice_micro_and_ordinals_kept", Campo::MECodice, "", 0, "\xb5\xaa\xba",
                        "\xb5\xaa\xba..", "\xb5\xaa\xba", 0},
        CasoDigitazione{"stored_lower_case_not_changed", Campo::MEProv, "bo", 0, "", "bo", "bo", 0},
        CasoDigitazione{"stored_not_tested", Campo::MECap, "ab", 0, "", "ab...", "ab", 0},
        CasoDigitazione{"stored_longer_kept_whole", Campo::MECap, "1234567", 0, "", "1234567",
                        "1234567", 0},
        CasoDigitazione{"stored_longer_typing_past_mask_refused", Campo::MECap, "1234567", 5, "9",
                        "1234567", "1234567", 1},
        CasoDigitazione{"stored_longer_typing_inside_overwrites", Campo::MECap, "1234567", 0, "9",
                        "9234567", "9234567", 0},
        CasoDigitazione{"stored_dots_read_as_blanks", Campo::METel, "4.1..", 0, "",
                        "4.1............", "4 1", 0},
        CasoDigitazione{"stored_trailing_spaces_are_not_blanks", Campo::METel, "40  ", 0, "",
                        "40  ...........", "40  ", 0},
        CasoDigitazione{"empty_is_all_blank", Campo::MECodice, "", 0, "", ".....", "", 0}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Maschera, ParsesTheFourMasks)
{
    struct Caso {
        Campo campo;
        int lunghezza;
        ClassePosizione classe;
        bool obbligatoria;
        bool maiuscolo;
    };
    for (const Caso& c : {Caso{Campo::MECap, 5, ClassePosizione::Cifra, true, false},
                          Caso{Campo::MEProv, 2, ClassePosizione::Lettera, true, true},
                          Caso{Campo::METel, 15, ClassePosizione::Cifra, false, false},
                          Caso{Campo::MECodice, 5, ClassePosizione::LetteraOCifra, false, true}}) {
        const Maschera m(VoceDi(c.campo).maschera);
        ASSERT_EQ(m.lunghezza(), c.lunghezza) << VoceDi(c.campo).nome;
        EXPECT_EQ(m.carattereVuoto(), '.');
        for (int i = 0; i < m.lunghezza(); ++i) {
            EXPECT_EQ(m.posizione(i).classe, c.classe);
            EXPECT_EQ(m.posizione(i).obbligatoria, c.obbligatoria);
            EXPECT_EQ(m.posizione(i).maiuscolo, c.maiuscolo);
        }
    }
    for (const char* cattiva : {"00-00;0;.", "<LL;0;.", "00000;0", "##;0;."})
        EXPECT_THROW(Maschera{cattiva}, std::invalid_argument) << cattiva;
}

TEST(Maschera, AnsiClassesAndUpperCase)
{
    struct Caso {
        unsigned char c;
        bool lettera;
        unsigned char maiuscola;
    };
    const std::vector<Caso> casi = {
        {'a', true, 'A'},    {'z', true, 'Z'},    {'A', true, 'A'},    {'@', false, '@'},
        {'[', false, '['},   {'`', false, '`'},   {'{', false, '{'},   {'5', false, '5'},
        {0x80, false, 0x80}, {0x83, true, 0x83},  {0x88, false, 0x88}, {0x8A, true, 0x8A},
        {0x8B, false, 0x8B}, {0x8C, true, 0x8C},  {0x8E, true, 0x8E},  {0x9A, true, 0x8A},
        {0x9C, true, 0x8C},  {0x9E, true, 0x8E},  {0x9F, true, 0x9F},  {0xAA, true, 0xAA},
        {0xB5, true, 0xB5},  {0xBA, true, 0xBA},  {0xA0, false, 0xA0}, {0xBF, false, 0xBF},
        {0xC0, true, 0xC0},  {0xD7, false, 0xD7}, {0xDF, true, 0xDF},  {0xE0, true, 0xC0},
        {0xF7, false, 0xF7}, {0xFE, true, 0xDE},  {0xFF, true, 0x9F},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(eLetteraAnsi(c.c), c.lettera) << int(c.c);
        EXPECT_EQ(maiuscolaAnsi(c.c), c.maiuscola) << int(c.c);
    }
}

TEST(Maschera, RequiredPositionCheck)
{
    struct Caso {
        Campo campo;
        const char* valore;
        std::optional<int> mancante;
    };
    for (const Caso& c :
         {Caso{Campo::MECap, "401", 3}, Caso{Campo::MECap, "", 0}, Caso{Campo::MECap, "40 12", 2},
          Caso{Campo::MECap, "4x123", {}}, Caso{Campo::MECap, "40100", {}},
          Caso{Campo::MEProv, "B", 1}, Caso{Campo::MEProv, "B.", 1}, Caso{Campo::METel, "", {}},
          Caso{Campo::MECodice, "A", {}}}) {
        CampoMascherato f = campo(c.campo);
        f.impostaValore(c.valore);
        EXPECT_EQ(f.primaPosizioneMancante(), c.mancante)
            << VoceDi(c.campo).nome << " '" << c.valore << "'";
    }
}

TEST(Maschera, EscapeBringsBackValueAtEntry)
{
    CampoMascherato f = campo(Campo::MECap);
    f.impostaValore("40100");
    EXPECT_FALSE(f.modificato());
    f.entra();
    EXPECT_FALSE(f.digita(0, 'x').has_value());
    EXPECT_FALSE(f.modificato()) << "a refused byte is no edit";
    f.cancella(2, 3);
    f.digita(2, '9');
    EXPECT_TRUE(f.modificato());
    EXPECT_EQ(f.valore(), "409");
    ASSERT_EQ(f.primaPosizioneMancante(), 3); // leaving is refused
    f.escape();
    EXPECT_EQ(f.valore(), "40100");
    EXPECT_FALSE(f.modificato());

    // Setting from a stored value forgets an edit.
    f.digita(0, '1');
    EXPECT_TRUE(f.modificato());
    f.impostaValore("12345");
    EXPECT_FALSE(f.modificato());
}

TEST(Maschera, DeleteAndPaste)
{
    CampoMascherato f = campo(Campo::METel);
    EXPECT_EQ(f.incolla(0, "051-123"), 3) << "paste stops at the first byte that does not fit";
    EXPECT_EQ(f.valore(), "051");
    EXPECT_TRUE(f.modificato());
    EXPECT_EQ(f.cancella(1, 1), "5");
    EXPECT_EQ(f.valore(), "0 1");
    EXPECT_EQ(f.cancella(100, 3), "");

    // Bytes of an over-long stored value beyond the mask go away; those inside go blank.
    CampoMascherato g = campo(Campo::MEProv);
    g.impostaValore("ABCD");
    EXPECT_EQ(g.cancella(1, 2), "BC");
    EXPECT_EQ(g.testo(), "A.D");
    EXPECT_EQ(g.valore(), "A D");
}

} // namespace
} // namespace vendrisa
