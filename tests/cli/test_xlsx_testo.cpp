// The text of a spreadsheet cell: the characters XML cannot carry as _xHHHH_, a literal
// _xHHHH_ kept as letters, nothing dropped.
#include "supporto.h"

#include "cli/xlsx_testo.h"

#include "card/cp1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace vendrisa::cli
{
namespace
{

using namespace std::string_literals;

struct Caso {
    const char* nome;
    std::string ingresso;
    std::string atteso;
};

void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

class TestoDiCella : public ::testing::TestWithParam<Caso>
{
};

TEST_P(TestoDiCella, Escape)
{
    EXPECT_EQ(TestoCella(GetParam().ingresso), GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, TestoDiCella,
    ::testing::Values(
        Caso{"vuoto", "", ""}, Caso{"semplice", "abc è €", "abc è €"},
        Caso{"nul in mezzo", "nul\0nul"s, "nul_x0000_nul"},
        Caso{"solo nul", "\0\0"s, "_x0000__x0000_"},
        Caso{"memo con nul", "pri\0ma\nseconda\nterza"s, "pri_x0000_ma\nseconda\nterza"},
        Caso{"tab e lf restano", "a\tb\nc", "a\tb\nc"},
        Caso{"cr come escape", "a\rb\r\n", "a_x000D_b_x000D_\n"},
        Caso{"controlli", "\x01\x08\x0b\x0c\x0e\x1a\x1f",
             "_x0001__x0008__x000B__x000C__x000E_"
             "_x001A__x001F_"},
        Caso{"DEL e C1 restano", "\x7f\xC2\x81\xC2\x9D", "\x7f\xC2\x81\xC2\x9D"},
        Caso{"non caratteri", "\xEF\xBF\xBE|\xEF\xBF\xBF", "_xFFFE_|_xFFFF_"},
        Caso{"vicini dei non caratteri", "\xEF\xBF\xBD\xEF\xBE\xBF\xF0\x90\x80\x80",
             "\xEF\xBF\xBD\xEF\xBE\xBF\xF0\x90\x80\x80"},
        Caso{"escape letterale", "_x0041_", "_x005F_x0041_"},
        Caso{"escape letterale minuscolo", "_x004a_", "_x005F_x004a_"},
        Caso{"escape del trattino", "_x005F_", "_x005F_x005F_"},
        Caso{"escape di un escape", "_x005F_x0041_", "_x005F_x005F_x005F_x0041_"},
        Caso{"due di fila", "_x0041__x0042_", "_x005F_x0041__x005F_x0042_"},
        Caso{"trattino prima", "__x0041_", "__x005F_x0041_"},
        Caso{"non sono escape", "_x0041 _x004G_ _X0041_ x0041_ _x041_ _x0041",
             "_x0041 _x004G_ _X0041_ x0041_ _x041_ _x0041"},
        // The escape written for the next character supplies the closing underscore.
        Caso{"chiuso dal nul", "_x1234\0"s, "_x005F_x1234_x0000_"},
        Caso{"chiuso da un controllo", "_x1234\x01", "_x005F_x1234_x0001_"},
        Caso{"chiuso da un non carattere", "_x1234\xEF\xBF\xBE", "_x005F_x1234_xFFFE_"},
        Caso{"non chiuso dal tab", "_x1234\t", "_x1234\t"}),
    [](const auto& info) { return test::NomeDiProva(info.param.nome); });

// A reader of the workbook's strings: every _xHHHH_, from the left, is the character U+HHHH.
std::string Decodifica(const std::string& t)
{
    std::string r;
    for (std::size_t i = 0; i < t.size();) {
        if (t.compare(i, 2, "_x") == 0 && i + 7 <= t.size() && t[i + 6] == '_' &&
            std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                        t.begin() + static_cast<std::ptrdiff_t>(i) + 6,
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            AggiungiUtf8(r, static_cast<char32_t>(std::stoul(t.substr(i + 2, 4), nullptr, 16)));
            i += 7;
        } else {
            r += t[i++];
        }
    }
    return r;
}

// Only characters XML 1.0 allows in text, and no CR, which XML reads back as LF.
bool SoloXml(const std::string& t)
{
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto b = static_cast<unsigned char>(t[i]);
        if ((b < 0x20 && b != '\t' && b != '\n') ||
            (t.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < t.size() &&
             (t[i + 2] == '\xBE' || t[i + 2] == '\xBF'))) {
            return false;
        }
    }
    return true;
}

TEST(TestoCellaRiletto, OgniByteDellaSchedaTornaIndietro)
{
    std::string tutti;
    for (int b = 0; b < 256; ++b) {
        tutti += static_cast<char>(b);
    }
    const std::string valore = Cp1252aUtf8(tutti);
    const std::string scritto = TestoCella(valore);
    EXPECT_TRUE(SoloXml(scritto));
    EXPECT_EQ(Decodifica(scritto), valore);
    // Each of the 32 controls but TAB and LF grows by six characters, the rest stays.
    EXPECT_EQ(Caratteri(scritto), 256 + 30 * 6);
}

// Every string of up to eight characters from those that make or break an escape.
TEST(TestoCellaRiletto, OgniCombinazioneBreveTornaIndietro)
{
    const std::string alfabeto[] = {"_", "x", "0", "\0"s, "\xEF\xBF\xBF"};
    std::vector<std::string> livello = {""};
    for (int lunghezza = 1; lunghezza <= 8; ++lunghezza) {
        std::vector<std::string> prossimo;
        for (const std::string& s : livello) {
            for (const std::string& c : alfabeto) {
                prossimo.push_back(s + c);
            }
        }
        livello = std::move(prossimo);
        for (const std::string& s : livello) {
            const std::string scritto = TestoCella(s);
            ASSERT_TRUE(SoloXml(scritto)) << scritto;
            ASSERT_EQ(Decodifica(scritto), s) << scritto;
        }
    }
}

} // namespace
} // namespace vendrisa::cli
