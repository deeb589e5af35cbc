// The field catalogue's data and the Windows-1252 conversion.

#include "card/catalogo.h"
#include "card/cp1252.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace vendrisa
{
namespace
{

// Checks the catalogue's fixed table and value lists, then the conversion between Windows-1252 and
// UTF-8 in both directions, and last the encoder and decoder for single characters. The catalogue
// tests compare entries reached by field, by index and by list, so a row that moves or changes
// shows up in more than one place. The conversion tests go through all byte values, compare them
// with iconv where it can help, and then feed in malformed text that must be refused.
TEST(Catalogo, RowsInOrderWithUniqueNames)
{
    // A repeated name collapses in the set, so the size falls below NumeroCampi.
    std::set<std::string> nomi;
    for (int i = 0; i < NumeroCampi; ++i) {
        // The row number must equal the field's index; a row inserted or moved without the same
        // change in the enumeration fails here.
        EXPECT_EQ(indice(Catalogo()[size_t(i)].campo), i);
        nomi.insert(Catalogo()[size_t(i)].nome);
        EXPECT_EQ(eMemo(campoDaIndice(i)), Catalogo()[size_t(i)].tipo == TipoCampo::Memo);
    }
    EXPECT_EQ(nomi.size(), size_t(NumeroCampi));
    EXPECT_STREQ(VoceDi(Campo::CBDIsciplina4).nome, "CBDIsciplina4");
    EXPECT_STREQ(VoceDi(Campo::CBDisciplina5).nome, "CBDisciplina5");
    EXPECT_STREQ(VoceDi(campoDaIndice(PrimoCampoScuola)).nome, "CBTipo");
    // The school fields form one unbroken run, and the last is at first plus count minus one.
    EXPECT_STREQ(VoceDi(campoDaIndice(PrimoCampoScuola + NumeroCampiScuola - 1)).nome, "EUrls");
    for (int i = PrimoCampoScuola; i < PrimoCampoScuola + NumeroCampiScuola; ++i)
        EXPECT_STREQ(Catalogo()[size_t(i)].pagina, "1.1 Scuola");
}

TEST(Catalogo, LimitsMasksHintsHelp)
{
    EXPECT_EQ(VoceDi(Campo::ENomes).lunghezzaMassima, 65);
    EXPECT_EQ(VoceDi(Campo::CBTipo).lunghezzaMassima, 0);
    EXPECT_EQ(VoceDi(Campo::MDescriz).lunghezzaMassima, 2000);
    EXPECT_EQ(VoceDi(Campo::MCommenti).lunghezzaMassima, 500);
    EXPECT_STREQ(VoceDi(Campo::MECodice).maschera, ">aaaaa;0;.");
    EXPECT_STREQ(VoceDi(Campo::MECap).maschera, "00000;0;.");
    EXPECT_STREQ(VoceDi(Campo::MEProv).maschera, ">LL;0;.");
    EXPECT_STREQ(VoceDi(Campo::METel).maschera, "999999999999999;0;.");
    const std::string tel = VoceDi(Campo::METel).hint;
    EXPECT_EQ(tel.back(), ' ');
    EXPECT_NE(std::string(VoceDi(Campo::EClassi).hint).find("separndole"), std::string::npos);
    EXPECT_STREQ(VoceDi(Campo::EEmails).hint, "e-mail della scuola");
    EXPECT_STREQ(VoceDi(Campo::CBDisciplina1).hint, "");
    EXPECT_EQ(VoceDi(Campo::MECodice).contestoAiuto, 33);
    EXPECT_EQ(VoceDi(Campo::MCommenti).contestoAiuto, 26);
    EXPECT_NE(std::string(VoceDi(Campo::MHardware).etichetta).find("software...  (N.B."),
              std::string::npos);
    // Both checks work in both directions: a mask is present exactly on the MaskedEdit rows, and
    // the subject list exactly on names beginning with CBD. Reading the mask's first character
    // also requires an empty string, not a null pointer, where there is no mask.
    for (const auto& v : Catalogo()) {
        const bool mascherato = v.tipo == TipoCampo::MaskedEdit;
        EXPECT_EQ(*v.maschera != 0, mascherato) << v.nome;
        EXPECT_EQ(v.lista == ListaValori::Discipline, std::strncmp(v.nome, "CBD", 3) == 0)
            << v.nome;
    }
}

TEST(Catalogo, ValueLists)
{
    const auto& tipi = TipiScuola();
    // Stops the test on a wrong size, before the fixed positions below are read.
    ASSERT_EQ(tipi.size(), 21u);
    EXPECT_EQ(tipi[5], "LS");
    // "LS" is in the list twice, at 5 and 10, so the text alone does not identify a position.
    EXPECT_EQ(tipi[10], "LS");
    EXPECT_EQ(tipi.front(), "MAT");
    EXPECT_EQ(tipi.back(), "IPIA");
    // Compares addresses: both functions must return the same list object, not equal copies.
    EXPECT_EQ(&ValoriDi(ListaValori::TipiScuola), &tipi);

    const auto& d = Discipline();
    ASSERT_EQ(d.size(), 48u);
    EXPECT_EQ(d[38], "Sostegno ");
    EXPECT_EQ(d[46], "Topologia ");
    std::vector<std::string> lunghe;
    for (const auto& s : d) {
        if (s.size() > 25)
            lunghe.push_back(s);
        // The trailing space belongs to the data of these two entries; any other entry ending in
        // one fails.
        if (s != "Sostegno " && s != "Topologia ") {
            EXPECT_NE(s.back(), ' ') << s;
        }
    }
    EXPECT_EQ(lunghe, (std::vector<std::string>{"Ed. al suono e alla musica",
                                                "Laboratorio di informatica"}));
    EXPECT_EQ(lunghe[0].size(), 26u);
    EXPECT_TRUE(ValoriDi(ListaValori::Nessuna).empty());
    // Only the experience code leaves the card unmodified when it changes.
    for (const VoceCatalogo& v : Catalogo())
        EXPECT_EQ(v.segnaModifiche, v.campo != Campo::MECodice) << v.nome;
}

TEST(Catalogo, MemoLengthCountsLineBreakAsTwo)
{
    EXPECT_EQ(LunghezzaPerLimite(""), 0u);
    EXPECT_EQ(LunghezzaPerLimite("abc"), 3u);
    // Three letters, two breaks counted as two each, three letters: 3 + 4 + 3 = 10, although the
    // string holds 8 bytes.
    EXPECT_EQ(LunghezzaPerLimite("abc\n\ndef"), 10u);
}

TEST(Cp1252, EveryByteRoundTrips)
{
    for (int b = 0; b < 256; ++b) {
        // Built with a length so that byte 0 is kept; as a C string it would be empty.
        const std::string byte(1, static_cast<char>(b));
        const auto indietro = Utf8aCp1252(Cp1252aUtf8(byte));
        ASSERT_TRUE(indietro.has_value()) << b;
        EXPECT_EQ(*indietro, byte) << b;
        EXPECT_EQ(ByteDaCarattere(CarattereDaByte(static_cast<unsigned char>(b))), b);
    }
    EXPECT_EQ(Cp1252aUtf8("\x80"), "\xe2\x82\xac");
    // Windows-1252 leaves 0x81 and 0x9D undefined; here they become the control characters of the
    // same number, which lets them survive the round trip.
    EXPECT_EQ(Cp1252aUtf8("\x81\x9d"), "\xc2\x81\xc2\x9d");
    EXPECT_EQ(Cp1252aUtf8("Perch\xe9"), "Perch\xc3\xa9");
}

// glibc's own table as a cross-check of the 27 mapped bytes.
TEST(Cp1252, MatchesIconvForDefinedBytes)
{
    iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "iconv has no WINDOWS-1252";
    int confrontati = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        char in = static_cast<char>(b);
        char out[4];
        char* pin = &in;
        char* pout = out;
        // iconv advances the pointers and lowers the counts, so they are set afresh for each byte.
        // Four output bytes hold exactly one UTF-32 character.
        size_t nin = 1, nout = 4;
        if (iconv(cd, &pin, &nin, &pout, &nout) == static_cast<size_t>(-1))
            continue; // undefined in glibc's table
        char32_t c = 0;
        // The output is little-endian, so it is put together from the last byte down: AC 20 00 00
        // gives 0x20AC.
        for (int i = 3; i >= 0; --i)
            c = (c << 8) | static_cast<unsigned char>(out[i]);
        EXPECT_EQ(CarattereDaByte(static_cast<unsigned char>(b)), c) << b;
        ++confrontati;
    }
    iconv_close(cd);
    // 96 + 27 = 123. The count keeps the test from passing when iconv refused the bytes, and the
    // lower bound leaves room for a table that also defines the other five.
    EXPECT_GE(confrontati, 123); // 0xA0..0xFF and the 27 mapped bytes
}

TEST(Cp1252, StrictOnTheWayBack)
{
    struct Caso {
        const char* nome;
        std::string utf8;
        size_t pos;
    };
    const std::vector<Caso> casi = {
        {"U+0080 has no byte (0x80 is the euro)", "ab\xc2\x80", 2},
        {"U+0100", "\xc4\x80", 0},
        {"emoji", "x\xf0\x9f\x98\x80", 1},
        {"overlong", "\xc0\x80", 0},
        {"lone continuation", "a\x80", 1},
        {"truncated", "abc\xe2\x82", 3},
        {"surrogate", "\xed\xa0\x80", 0},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", 0},
    };
    for (const auto& c : casi) {
        // No case expects 999, so a position left unwritten fails. The position is the start of
        // the refused sequence: 3 for "abc" followed by a cut-off character.
        size_t pos = 999;
        EXPECT_FALSE(Utf8aCp1252(c.utf8, &pos).has_value()) << c.nome;
        EXPECT_EQ(pos, c.pos) << c.nome;
    }
    EXPECT_EQ(Utf8aCp1252("\xe2\x82\xac \xc5\xb8 \xc3\xbf"), std::string("\x80 \x9f \xff"));
}

// The one-character primitives the tool's formats use too, at the edges of each length.
TEST(Utf8, EncodeDecodeAtLengthBoundaries)
{
    const std::vector<std::pair<char32_t, std::string>> casi = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7f"},
        {0x80, "\xc2\x80"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x1F600, "\xf0\x9f\x98\x80"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& [c, utf8] : casi) {
        // The "x" in front shows that encoding appends instead of replacing, and makes the decoder
        // start at offset 1.
        std::string fatto = "x";
        AggiungiUtf8(fatto, c);
        EXPECT_EQ(fatto, "x" + utf8) << unsigned(c);
        char32_t letto = 0;
        EXPECT_EQ(DecodificaUtf8(fatto, 1, letto), utf8.size()) << unsigned(c);
        EXPECT_EQ(letto, c);
    }
    char32_t c = 0;
    // A return of 0 can only mean failure, because a valid character takes at least one byte; even
    // U+0000 gives 1.
    EXPECT_EQ(DecodificaUtf8("\xf0\x9f\x98", 0, c), 0u) << "cut short";
    EXPECT_EQ(DecodificaUtf8("\xe0\x80\x80", 0, c), 0u) << "overlong";
    EXPECT_EQ(DecodificaUtf8("\xf8\x88\x80\x80\x80", 0, c), 0u) << "five bytes";
}

} // namespace
} // namespace vendrisa
