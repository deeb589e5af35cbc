// The readers: how a card file is taken apart, and which files are format errors.

#include "aiuto_test.h"
#include "card/formato.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vendrisa
{
namespace
{

using test::piu;
using test::righeCrLf;
using test::testaEValori;
using Tipo = ErroreFormato::Tipo;

struct CasoLettura {
    std::string nome;
    std::string dati;
    Tipo errore;  // Tipo::Nessuno: a card is expected
    int riga = 0; // line of the failed test, or the last line of data when fineDati
    std::function<void(const Scheda&)> verifica = nullptr;
    bool fineDati = false; // the data ended before the line of the test
};

std::ostream& operator<<(std::ostream& os, const CasoLettura& c)
{
    return os << c.nome;
}

std::string valoriEMemo(std::initializer_list<std::string> memo)
{
    return righeCrLf(piu(testaEValori(), memo));
}

const std::string kMemoVuoti = "0 MDescriz\r\n0 MHardware\r\n0 MCommenti\r\n<FINE>\r\n";

std::vector<CasoLettura> casi()
{
    const std::string base = righeCrLf(testaEValori()) + kMemoVuoti;
    std::vector<CasoLettura> c;

    c.push_back({"nominal_values_in_order", base, Tipo::Nessuno, 0, [](const Scheda& s) {
                     for (int i = 0; i < NumeroValori; ++i)
                         EXPECT_EQ(s.valori[size_t(i)], "v" + std::to_string(i + 1));
                     for (const auto& m : s.memo)
                         EXPECT_TRUE(m.empty());
                 }});
    c.push_back(
        {"nominal_memos_3_0_1",
         valoriEMemo({"3 MDescriz", "a", "", "c", "0 MHardware", "1 MCommenti", "z", "<FINE>"}),
         Tipo::Nessuno, 0, [](const Scheda& s) {
             EXPECT_EQ(s.righe(Campo::MDescriz), (Righe{"a", "", "c"}));
             EXPECT_TRUE(s.righe(Campo::MHardware).empty());
             EXPECT_EQ(s.righe(Campo::MCommenti), (Righe{"z"}));
         }});

    std::string soloLf = base;
    for (size_t p; (p = soloLf.find("\r\n")) != std::string::npos;)
        soloLf.replace(p, 2, "\n");
    c.push_back(
        {"robustness_lf_only_is_one_long_line", soloLf, Tipo::MarcatoreInizio, 1, nullptr, true});

    std::string r = base;
    r.replace(r.find("<INIZIO>"), 8, "<INIZIO> ");
    c.push_back({"robustness_start_marker_trailing_blank", r, Tipo::MarcatoreInizio, 7});
    r = base;
    r.replace(r.find("<INIZIO>"), 8, "<inizio>");
    c.push_back({"robustness_start_marker_lower_case", r, Tipo::MarcatoreInizio, 7});
    r = base;
    r.replace(r.find("Compilato"), 9, "Qualsiasi");
    c.push_back({"nominal_header_lines_not_looked_at", r, Tipo::Nessuno});

    // A cut-off file reports the last line that holds data, not the line it lacks.
    c.push_back({"robustness_empty_file", "", Tipo::MarcatoreInizio, 1, nullptr, true});
    c.push_back(
        {"robustness_only_byte_26", "\x1a<INIZIO>\r\n", Tipo::MarcatoreInizio, 1, nullptr, true});
    c.push_back(
        {"robustness_cut_in_header", base.substr(0, 60), Tipo::MarcatoreInizio, 2, nullptr, true});
    c.push_back({"robustness_cut_inside_start_marker", base.substr(0, base.find("<INIZIO>") + 5),
                 Tipo::MarcatoreInizio, 7});
    c.push_back({"robustness_cut_in_values", base.substr(0, base.find("v12")), Tipo::MarcatoreFine,
                 18, nullptr, true});
    c.push_back({"robustness_cut_before_end_marker", base.substr(0, base.find("<FINE>")),
                 Tipo::MarcatoreFine, 34, nullptr, true});
    c.push_back({"robustness_cut_inside_end_marker", base.substr(0, base.find("<FINE>") + 3),
                 Tipo::MarcatoreFine, 35});
    c.push_back({"robustness_cut_inside_memo", valoriEMemo({"3 MDescriz", "a"}),
                 Tipo::MarcatoreFine, 33, nullptr, true});
    c.push_back(
        {"nominal_end_marker_without_line_end", base.substr(0, base.size() - 2), Tipo::Nessuno});
    c.push_back({"robustness_end_marker_with_trailing_blank",
                 valoriEMemo({"0 MDescriz", "0 MHardware", "0 MCommenti", "<FINE> "}),
                 Tipo::MarcatoreFine, 35});
    c.push_back({"nominal_lines_after_end_marker_ignored", base + "altro\r\n99 MDescriz\r\n\x1a",
                 Tipo::Nessuno});

    // Count tokens.
    c.push_back({"robustness_count_runs_into_name",
                 valoriEMemo({"0MDescriz", "0 MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::Conteggio, 32, nullptr});
    c.push_back({"robustness_bad_hardware_count_names_memo",
                 valoriEMemo({"0 MDescriz", "1a MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::Conteggio, 33});
    c.push_back({"nominal_count_then_any_text",
                 valoriEMemo({"1 qualunque; cosa", "x", "0 MHardware", "0", "<FINE>"}),
                 Tipo::Nessuno, 0,
                 [](const Scheda& s) { EXPECT_EQ(s.righe(Campo::MDescriz), (Righe{"x"})); }});
    c.push_back(
        {"nominal_blanks_and_controls_before_count",
         valoriEMemo({" \t\x01\x1f 2 MDescriz", "a", "b", "0 MHardware", "0 MCommenti", "<FINE>"}),
         Tipo::Nessuno, 0, [](const Scheda& s) {
             const Righe attese{"a", "b"};
             EXPECT_EQ(s.righe(Campo::MDescriz), attese);
         }});
    c.push_back({"nominal_dollar_A_is_ten_lines",
                 valoriEMemo({"$A MDescriz", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                              "0 MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::Nessuno, 0, [](const Scheda& s) {
                     ASSERT_EQ(s.righe(Campo::MDescriz).size(), 10u);
                     EXPECT_EQ(s.righe(Campo::MDescriz).back(), "10");
                 }});
    for (const char* prefisso : {"x", "X", "0x", "0X"}) {
        c.push_back({std::string("nominal_hex_prefix_") + (prefisso[1] ? "0" : "") +
                         (prefisso[strlen(prefisso) - 1] == 'x' ? "x" : "X"),
                     valoriEMemo({std::string(prefisso) + "1 MDescriz", "uno", "0 MHardware",
                                  "0 MCommenti", "<FINE>"}),
                     Tipo::Nessuno, 0,
                     [](const Scheda& s) { EXPECT_EQ(s.righe(Campo::MDescriz), (Righe{"uno"})); }});
    }
    c.push_back({"nominal_minus_one_empty_and_next_line_is_next_count",
                 valoriEMemo({"-1 MDescriz", "2 MHardware", "h1", "h2", "0 MCommenti", "<FINE>"}),
                 Tipo::Nessuno, 0, [](const Scheda& s) {
                     EXPECT_TRUE(s.righe(Campo::MDescriz).empty());
                     EXPECT_EQ(s.righe(Campo::MHardware), (Righe{"h1", "h2"}));
                 }});
    c.push_back({"nominal_plus_sign_and_leading_zeros",
                 valoriEMemo({"+002 MDescriz", "a", "b", "0 MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::Nessuno, 0,
                 [](const Scheda& s) { EXPECT_EQ(s.righe(Campo::MDescriz).size(), 2u); }});
    c.push_back({"nominal_empty_count_lines_skipped",
                 valoriEMemo({"", "  ", "1 MDescriz", "a", "0 MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::Nessuno, 0,
                 [](const Scheda& s) { EXPECT_EQ(s.righe(Campo::MDescriz), (Righe{"a"})); }});
    c.push_back({"robustness_skipped_lines_move_the_error_line", valoriEMemo({"", "", "?"}),
                 Tipo::Conteggio, 34});
    c.push_back({"nominal_lowest_decimal_is_empty_memo",
                 valoriEMemo({"-2147483648 MDescriz", "0 MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::Nessuno});
    c.push_back({"robustness_decimal_above_32_bits",
                 valoriEMemo({"2147483648 MDescriz", "0 MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::Conteggio, 32});
    c.push_back({"robustness_decimal_below_32_bits",
                 valoriEMemo({"-2147483649 MDescriz", "0 MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::Conteggio, 32});
    c.push_back(
        {"robustness_hex_nine_digits_beyond_32_bits",
         valoriEMemo({"$80000000 MDescriz", "$FFFFFFFF MHardware", "0x7FFFFFFF0", "<FINE>"}),
         Tipo::Conteggio, 34});
    c.push_back(
        {"nominal_hex_negative_gives_empty_memos",
         valoriEMemo({"$80000000 MDescriz", "$FFFFFFFF MHardware", "0 MCommenti", "<FINE>"}),
         Tipo::Nessuno});
    c.push_back({"robustness_hex_beyond_32_bits",
                 valoriEMemo({"$100000000 MDescriz", "0 MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::Conteggio, 32});
    for (const char* t :
         {"$", "0x", "-$1", "+$1", "-0x1", "+", "-", "1.5", "$G", "x-1", "1e3", "\xb2"}) {
        c.push_back(
            {std::string("robustness_bad_token_") + std::to_string(c.size()),
             valoriEMemo({std::string(t) + " MDescriz", "0 MHardware", "0 MCommenti", "<FINE>"}),
             Tipo::Conteggio, 32});
    }
    // The token is the first 32 bytes of the run; what follows on the line is not read.
    c.push_back({"nominal_token_cut_at_32_bytes",
                 valoriEMemo({std::string(31, '0') + "1XYZ MDescriz", "a", "0 MHardware",
                              "0 MCommenti", "<FINE>"}),
                 Tipo::Nessuno, 0,
                 [](const Scheda& s) { EXPECT_EQ(s.righe(Campo::MDescriz), (Righe{"a"})); }});
    c.push_back({"robustness_bad_byte_within_first_32",
                 valoriEMemo({std::string(31, '0') + "X1 MDescriz", "0 MHardware", "0 MCommenti",
                              "<FINE>"}),
                 Tipo::Conteggio, 32});
    c.push_back({"robustness_huge_count_in_short_file",
                 valoriEMemo({"2147483647 MDescriz", "0 MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::MarcatoreFine, 35, nullptr, true});
    c.push_back({"robustness_count_at_end_of_data_reads_zero",
                 righeCrLf(testaEValori()) + "0 MDescriz\r\n", Tipo::MarcatoreFine, 32, nullptr,
                 true});

    // Line ends and the end of the data.
    {
        // Four written values that read as seven lines: LF alone is text, a lone CR ends a
        // line, and CR CR LF is a line end followed by an empty line.
        c.push_back({"nominal_lf_alone_is_text_and_lone_cr_ends_line",
                     righeCrLf(test::intestazione()) + "a\nb\r\n" + "\n\r\n" + "c\rd\r\n" +
                         "e\r\r\nf\r\n" + righeCrLf(std::vector<std::string>(17, "w")) + kMemoVuoti,
                     Tipo::Nessuno, 0, [](const Scheda& s) {
                         const std::vector<std::string> attesi = {"a\nb", "\n", "c", "d",
                                                                  "e",    "",   "f"};
                         for (size_t i = 0; i < attesi.size(); ++i)
                             EXPECT_EQ(s.valori[i], attesi[i]) << i;
                         EXPECT_EQ(s.valori[7], "w");
                     }});
    }
    c.push_back({"nominal_lone_cr_line_ends",
                 [] {
                     std::string t = valoriEMemo(
                         {"1 MDescriz", "a\nb", "0 MHardware", "0 MCommenti", "<FINE>"});
                     for (size_t p; (p = t.find("\r\n")) != std::string::npos;)
                         t.replace(p, 2, "\r");
                     return t;
                 }(),
                 Tipo::Nessuno, 0,
                 [](const Scheda& s) {
                     EXPECT_EQ(s.valore(Campo::ETitolo), "v1");
                     EXPECT_EQ(s.righe(Campo::MDescriz), (Righe{"a\nb"}));
                 }});
    c.push_back({"nominal_lf_leading_value_kept",
                 righeCrLf(testaEValori({"\nx", "y\n"})) + kMemoVuoti, Tipo::Nessuno, 0,
                 [](const Scheda& s) {
                     EXPECT_EQ(s.valore(Campo::ETitolo), "\nx");
                     EXPECT_EQ(s.valore(Campo::MECodice), "y\n");
                 }});
    c.push_back({"robustness_byte_26_inside_memo_ends_data",
                 valoriEMemo({"2 MDescriz",
                              "ab\x1a"
                              "cd",
                              "riga", "0 MHardware", "0 MCommenti", "<FINE>"}),
                 Tipo::MarcatoreFine, 33, nullptr, true});
    c.push_back({"robustness_byte_26_before_end_marker",
                 righeCrLf(testaEValori()) + "0 MDescriz\r\n0 MHardware\r\n0 MCommenti\r\n\x1a" +
                     "<FINE>\r\n",
                 Tipo::MarcatoreFine, 34, nullptr, true});
    c.push_back({"nominal_trailing_blank_value_kept",
                 righeCrLf(testaEValori({"", "", "", "", "", "", "", "", "", "",         "",
                                         "", "", "", "", "", "", "", "", "", "Sostegno "})) +
                     kMemoVuoti,
                 Tipo::Nessuno, 0,
                 [](const Scheda& s) { EXPECT_EQ(s.valore(Campo::CBDisciplina3), "Sostegno "); }});
    c.push_back({"nominal_value_longer_than_limit_whole",
                 righeCrLf(testaEValori({std::string(5000, 'T'), "1234567"})) + kMemoVuoti,
                 Tipo::Nessuno, 0, [](const Scheda& s) {
                     EXPECT_EQ(s.valore(Campo::ETitolo).size(), 5000u);
                     EXPECT_EQ(s.valore(Campo::MECodice), "1234567");
                 }});
    return c;
}

class Lettura : public ::testing::TestWithParam<CasoLettura>
{
};

TEST_P(Lettura, Caso)
{
    const CasoLettura& c = GetParam();
    const RisultatoLettura r = LeggiSchedaDa(c.dati);
    EXPECT_EQ(r.errore.tipo, c.errore) << r.errore.descrizione();
    if (c.errore != Tipo::Nessuno) {
        EXPECT_EQ(r.errore.riga, c.riga) << r.errore.descrizione();
        EXPECT_EQ(r.errore.fineDati, c.fineDati) << r.errore.descrizione();
    }
    if (c.verifica && r.ok())
        c.verifica(r.scheda);
}

INSTANTIATE_TEST_SUITE_P(Scheda, Lettura, ::testing::ValuesIn(casi()),
                         [](const auto& info) { return info.param.nome; });

TEST(LetturaErrori, DescriptionNamesTestAndLine)
{
    std::string inizio = valoriEMemo({"0 MDescriz"});
    inizio.replace(inizio.find("<INIZIO>"), 8, "<INIZIO >");
    EXPECT_EQ(LeggiSchedaDa(inizio).errore.descrizione(),
              "marcatore di inizio \"<INIZIO>\" mancante o errato (riga 7)");
    EXPECT_EQ(LeggiSchedaDa("").errore.descrizione(),
              "marcatore di inizio \"<INIZIO>\" mancante: fine dei dati alla riga 1");
    EXPECT_EQ(LeggiSchedaDa(valoriEMemo({"0 MDescriz", "x MHardware"})).errore.descrizione(),
              "conteggio delle righe di MHardware non valido (riga 33)");
    EXPECT_EQ(LeggiSchedaDa(valoriEMemo({"0 MDescriz", "0 MHardware", "0 MCommenti", "FINE"}))
                  .errore.descrizione(),
              "marcatore di fine \"<FINE>\" mancante o errato (riga 35)");
    EXPECT_EQ(LeggiSchedaDa(righeCrLf(testaEValori())).errore.descrizione(),
              "marcatore di fine \"<FINE>\" mancante: fine dei dati alla riga 31");
    // The data ending inside a memo names the memo and the line of its count.
    const ErroreFormato dentro =
        LeggiSchedaDa(valoriEMemo({"1 MDescriz", "d", "$7FFFFFFF MHardware", "h", "<FINE>"}))
            .errore;
    EXPECT_EQ(dentro.memo, "MHardware");
    EXPECT_EQ(dentro.rigaConteggio, 34);
    EXPECT_EQ(dentro.descrizione(),
              "marcatore di fine \"<FINE>\" mancante: fine dei dati alla "
              "riga 36, dentro le righe di MHardware (conteggio alla riga 34)");
    EXPECT_EQ(ErroreFormato{}.descrizione(), "");
    EXPECT_FALSE(ErroreFormato{});
}

// Every cut before the end marker is complete is a format error at a marker, and the line it
// names is one the cut file has.
TEST(LetturaTroncata, EveryPrefixFailsAtALineThatExists)
{
    const std::string dati = test::fixture("esempio.vd4");
    const size_t fine = dati.rfind("<FINE>");
    ASSERT_NE(fine, std::string::npos);
    for (size_t n = 0; n < fine + 6; ++n) {
        const std::string troncato = dati.substr(0, n);
        const RisultatoLettura r = LeggiSchedaDa(troncato);
        ASSERT_FALSE(r.ok()) << n;
        EXPECT_TRUE(r.errore.tipo == Tipo::MarcatoreInizio || r.errore.tipo == Tipo::MarcatoreFine)
            << n << ": " << r.errore.descrizione();
        long righe = std::count(troncato.begin(), troncato.end(), '\r');
        if (!troncato.empty() && troncato.back() != '\r' && troncato.back() != '\n')
            ++righe;
        EXPECT_GE(r.errore.riga, 1) << n;
        EXPECT_LE(r.errore.riga, std::max(righe, 1L)) << n << ": " << r.errore.descrizione();
    }
    EXPECT_TRUE(LeggiSchedaDa(dati.substr(0, fine + 6)).ok());
}

TEST(LetturaFixture, ExampleCard)
{
    const auto r = LeggiSchedaDa(test::fixture("esempio.vd4"));
    ASSERT_TRUE(r.ok()) << r.errore.descrizione();
    EXPECT_EQ(r.scheda.valore(Campo::MEProv), "BO");
    EXPECT_EQ(r.scheda.valore(Campo::CBDisciplina3), "Sostegno ");
    EXPECT_EQ(r.scheda.valore(Campo::CBDisciplina6), "Topologia ");
    ASSERT_EQ(r.scheda.righe(Campo::MDescriz).size(), 4u);
    EXPECT_EQ(r.scheda.righe(Campo::MDescriz)[1],
              "sulle pagine web della scuola. Perch\xe9 \xe8 piaciuto:");
    EXPECT_EQ(r.scheda.righe(Campo::MCommenti), (Righe{"Da rifare l'anno prossimo.   "}));
}

struct CasoScuola {
    std::string nome;
    std::string fixture;
    bool inizio;
    std::array<std::string, 9> valori;
};

std::ostream& operator<<(std::ostream& os, const CasoScuola& c)
{
    return os << c.nome;
}

class LetturaScuola : public ::testing::TestWithParam<CasoScuola>
{
};

TEST_P(LetturaScuola, Caso)
{
    const auto& c = GetParam();
    const DatiScuola d = LeggiDatiScuolaDa(test::fixture(c.fixture));
    EXPECT_EQ(d.inizioCorretto, c.inizio);
    EXPECT_EQ(d.valori, c.valori);
}

const std::array<std::string, 9> kScuolaEsempio = {
    "SM",         "Scuola media \"G. Verdi\"", "Via Roma 1",           "40100", "Bologna", "BO",
    "051 123456", "scuola@esempio.it",         "www.esempio.it/scuola"};

INSTANTIATE_TEST_SUITE_P(
    Scheda, LetturaScuola,
    ::testing::Values(CasoScuola{"nominal_example", "esempio.vd4", true, kScuolaEsempio},
                      CasoScuola{"robustness_wrong_marker_still_gives_values", "inizio_errato.vd4",
                                 false, kScuolaEsempio},
                      CasoScuola{"robustness_short_file_missing_values_empty",
                                 "corta.vd4",
                                 true,
                                 {"SM", "Scuola media \"G. Verdi\"", "Via Roma 1", "40100", "", "",
                                  "", "", ""}},
                      CasoScuola{"robustness_lf_only", "solo_lf.vd4", false, {}},
                      CasoScuola{"nominal_empty_card", "vuota.vd4", true, {}}),
    [](const auto& info) { return info.param.nome; });

TEST(LetturaScuolaDati, ByteTwentySixEndsTheBlock)
{
    std::string t = righeCrLf(testaEValori());
    t.insert(t.find("v5"), 1, '\x1a');
    const DatiScuola d = LeggiDatiScuolaDa(t);
    EXPECT_TRUE(d.inizioCorretto);
    EXPECT_EQ(d.valori[0], "v3");
    EXPECT_EQ(d.valori[1], "v4");
    for (size_t i = 2; i < 9; ++i)
        EXPECT_EQ(d.valori[i], "") << i;
}

} // namespace
} // namespace vendrisa
