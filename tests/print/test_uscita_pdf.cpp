// The PDF writer's output: the same bytes whether kept in memory or handed over as they are
// written, each page handed over when it ends, a failed write given back to the caller, and one
// document per writer.
#include "print/scrittura_pdf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace vendrisa
{
namespace
{

// Every piece as it was handed over.
struct UscitaAPezzi : UscitaPdf {
    std::vector<std::string> pezzi;
    void Scrivi(std::string_view byte) override { pezzi.emplace_back(byte); }
    std::string Tutto() const
    {
        std::string r;
        for (const std::string& p : pezzi)
            r += p;
        return r;
    }
};

struct ErroreDiUscita : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fails the given write (1-based), as a full disk would.
struct UscitaCheCede : UscitaAPezzi {
    std::size_t cede;
    explicit UscitaCheCede(std::size_t n) : cede(n) {}
    void Scrivi(std::string_view byte) override
    {
        if (pezzi.size() + 1 == cede)
            throw ErroreDiUscita("disco pieno");
        UscitaAPezzi::Scrivi(byte);
    }
};

FontPdf Font(StileCarattere stile, double dimensione)
{
    FontPdf f;
    f.stile = stile;
    f.dimensione = dimensione;
    for (std::size_t b = 0; b < f.larghezze.size(); ++b)
        f.larghezze[b] = 250 + static_cast<double>(b % 7) * 111.125;
    f.ascendente = 718;
    f.discendente = 207;
    return f;
}

// Three fonts, an empty page between two, every kind of byte and number the writer escapes or
// rounds, a title beyond the basic plane and an outline out of page order. Level 0 stores the
// pages as they are, so its bytes depend on no zlib release.
std::string Campione(UscitaPdf* uscita, int livello = 0)
{
    ScritturaPdf pdf(595.2756, 841.8898, livello, uscita);
    const int normale = pdf.NuovoFont(Font(StileCarattere::Normale, 10));
    const int grassetto = pdf.NuovoFont(Font(StileCarattere::Grassetto, 12.345678));
    const int corsivo = pdf.NuovoFont(Font(StileCarattere::Corsivo, 8.5));
    pdf.IniziaPagina();
    pdf.Testo(normale, 56.7, 785.25, "Il giornalino di classe");
    pdf.Testo(grassetto, 56.7, 770, "(a) \\ b) (");
    pdf.Testo(normale, -0.0004, 1e300, std::string("\0\n\r\x7F\x80\xE9", 6));
    pdf.IniziaPagina();
    pdf.IniziaPagina();
    pdf.Testo(corsivo, std::numeric_limits<double>::quiet_NaN(), -12.3456, "ultima");
    pdf.Testo(corsivo, 100, 100, "");
    pdf.FinisciPagina();
    return pdf.Chiudi("Citt\xC3\xA0 \xF0\x9F\x98\x80 \xE2\x80\x94 SM",
                      {{2, "terza"}, {0, "prima"}, {0, "\xFF"}});
}

// Many pages and bookmarks: long page tree, outline and cross-reference table.
std::string Lungo(UscitaPdf* uscita, int livello = 1)
{
    ScritturaPdf pdf(595.2756, 841.8898, livello, uscita);
    const int f = pdf.NuovoFont(Font(StileCarattere::Normale, 10));
    std::vector<SegnalibroPdf> indice;
    for (int p = 0; p < 3000; ++p) {
        pdf.IniziaPagina();
        pdf.Testo(f, 50, 700, "Pagina " + std::to_string(p + 1));
        indice.push_back({p, "Scheda " + std::to_string(p + 1) + std::string(60, 'x')});
    }
    return pdf.Chiudi("Schede", indice);
}

std::string SenzaTitoloNeIndice(UscitaPdf* uscita, int livello = 9)
{
    ScritturaPdf pdf(100, 200, livello, uscita);
    pdf.IniziaPagina();
    pdf.Testo(pdf.NuovoFont(Font(StileCarattere::Normale, 9)), 1, 2, "x");
    return pdf.Chiudi();
}

std::string LeggiFile(const std::string& nome)
{
    std::ifstream in(nome, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes the writer wrote when it still built the whole document in memory.
TEST(ScritturaPdf, GliStessiByteDiPrima)
{
    const std::string prima = LeggiFile(std::string(VENDRISA_DATI_STAMPA) + "/campione.pdf");
    ASSERT_FALSE(prima.empty());
    EXPECT_EQ(Campione(nullptr), prima);
    UscitaAPezzi uscita;
    EXPECT_EQ(Campione(&uscita), "");
    EXPECT_EQ(uscita.Tutto(), prima);
}

struct CasoDocumento {
    const char* nome;
    std::function<std::string(UscitaPdf*, int)> documento;
};
void PrintTo(const CasoDocumento& c, std::ostream* os)
{
    *os << c.nome;
}

class InMemoriaEInUscita : public ::testing::TestWithParam<CasoDocumento>
{
};

TEST_P(InMemoriaEInUscita, GliStessiByte)
{
    for (const int livello : {0, 1, 9}) {
        SCOPED_TRACE(livello);
        const std::string inMemoria = GetParam().documento(nullptr, livello);
        ASSERT_EQ(inMemoria.rfind("%PDF-1.7\n", 0), 0u);
        UscitaAPezzi uscita;
        EXPECT_EQ(GetParam().documento(&uscita, livello), "");
        EXPECT_EQ(uscita.Tutto(), inMemoria);
    }
}

INSTANTIATE_TEST_SUITE_P(Documenti, InMemoriaEInUscita,
                         ::testing::Values(CasoDocumento{"campione", Campione},
                                           CasoDocumento{"tremila_pagine", Lungo},
                                           CasoDocumento{"senza_titolo", SenzaTitoloNeIndice}),
                         [](const auto& info) { return std::string(info.param.nome); });

// What has been handed over at each page's end is the whole document up to that page, and
// nothing is kept back to the end: no piece is much larger than the writer's own.
TEST(UscitaPdf, OgniPaginaEsceQuandoFinisce)
{
    const std::string finale = Lungo(nullptr);
    UscitaAPezzi uscita;
    ScritturaPdf pdf(595.2756, 841.8898, 1, &uscita);
    const int f = pdf.NuovoFont(Font(StileCarattere::Normale, 10));
    std::vector<SegnalibroPdf> indice;
    for (int p = 0; p < 3000; ++p) {
        pdf.IniziaPagina();
        pdf.Testo(f, 50, 700, "Pagina " + std::to_string(p + 1));
        indice.push_back({p, "Scheda " + std::to_string(p + 1) + std::string(60, 'x')});
        if (p % 500 == 1) {
            const std::string finora = uscita.Tutto();
            // The page before this one, whole: its content and its page object.
            const std::string oggetto = std::to_string(4 + 2 * (p - 1) + 1) + " 0 obj\n";
            ASSERT_NE(finora.find(oggetto), std::string::npos) << p;
            ASSERT_EQ(finora.find(std::to_string(4 + 2 * p) + " 0 obj\n"), std::string::npos);
            ASSERT_EQ(finale.compare(0, finora.size(), finora), 0) << p;
            ASSERT_EQ(finora.substr(finora.size() - 7), "endobj\n");
        }
    }
    pdf.Chiudi("Schede", indice);
    EXPECT_EQ(uscita.Tutto(), finale);
    std::size_t massimo = 0;
    for (const std::string& p : uscita.pezzi)
        massimo = std::max(massimo, p.size());
    EXPECT_GT(finale.size(), 1000000u);
    EXPECT_LE(massimo, 80u * 1024) << "of " << finale.size();
}

TEST(UscitaPdf, NessunaPaginaNessunByte)
{
    for (const bool conFont : {false, true}) {
        UscitaAPezzi uscita;
        ScritturaPdf pdf(100, 100, 1, &uscita);
        if (conFont)
            pdf.NuovoFont(Font(StileCarattere::Normale, 9));
        EXPECT_EQ(pdf.Chiudi("Titolo", {{0, "nessuna pagina"}}), "");
        EXPECT_TRUE(uscita.pezzi.empty());
    }
}

// The calls that change a document, each on its own writer.
const std::vector<std::pair<const char*, std::function<void(ScritturaPdf&)>>>& Modifiche()
{
    static const std::vector<std::pair<const char*, std::function<void(ScritturaPdf&)>>> m = {
        {"NuovoFont", [](ScritturaPdf& p) { p.NuovoFont(Font(StileCarattere::Normale, 9)); }},
        {"IniziaPagina", [](ScritturaPdf& p) { p.IniziaPagina(); }},
        {"Testo", [](ScritturaPdf& p) { p.Testo(0, 1, 1, "x"); }},
        {"FinisciPagina", [](ScritturaPdf& p) { p.FinisciPagina(); }},
        {"Chiudi", [](ScritturaPdf& p) { p.Chiudi(); }},
    };
    return m;
}

// Whichever write fails, its error reaches the caller as it was thrown, what went out before it
// is the start of the document, and the document is given up: nothing more is written.
TEST(UscitaPdf, UnaScritturaFallitaArrivaAlChiamante)
{
    auto scrivi = [](ScritturaPdf& pdf) {
        const int f = pdf.NuovoFont(Font(StileCarattere::Normale, 9));
        for (int p = 0; p < 3; ++p) {
            pdf.IniziaPagina();
            pdf.Testo(f, 1, 1, "pagina " + std::to_string(p));
        }
        return pdf.Chiudi("T", {{0, "a"}, {2, "c"}});
    };
    ScritturaPdf inMemoria(100, 100, 0);
    const std::string intero = scrivi(inMemoria);
    UscitaAPezzi conta;
    ScritturaPdf contati(100, 100, 0, &conta);
    scrivi(contati);
    ASSERT_GT(conta.pezzi.size(), 5u);
    for (std::size_t cede = 1; cede <= conta.pezzi.size(); ++cede) {
        SCOPED_TRACE("write " + std::to_string(cede));
        UscitaCheCede uscita(cede);
        ScritturaPdf pdf(100, 100, 0, &uscita);
        EXPECT_THROW(scrivi(pdf), ErroreDiUscita);
        const std::string uscito = uscita.Tutto();
        EXPECT_EQ(intero.compare(0, uscito.size(), uscito), 0);
        for (const auto& [nome, modifica] : Modifiche())
            EXPECT_THROW(modifica(pdf), std::logic_error) << nome;
        EXPECT_EQ(uscita.pezzi.size(), cede - 1);
    }
}

// A writer writes one document: after Chiudi every change is refused, in memory or not, with
// or without pages, and the output gets nothing more.
TEST(Riuso, DopoChiudiOgniModificaERifiutata)
{
    for (const bool inUscita : {false, true}) {
        for (const int pagine : {0, 2}) {
            SCOPED_TRACE(std::string(inUscita ? "output, " : "memory, ") + std::to_string(pagine) +
                         " pages");
            UscitaAPezzi uscita;
            ScritturaPdf pdf(100, 100, 1, inUscita ? &uscita : nullptr);
            const int f = pdf.NuovoFont(Font(StileCarattere::Grassetto, 9));
            for (int p = 0; p < pagine; ++p) {
                pdf.IniziaPagina();
                pdf.Testo(f, 1, 1, "x");
            }
            const std::string fatto = pdf.Chiudi("T");
            EXPECT_EQ(fatto.empty(), inUscita || pagine == 0);
            const std::size_t scritti = uscita.pezzi.size();
            for (const auto& [nome, modifica] : Modifiche())
                EXPECT_THROW(modifica(pdf), std::logic_error) << nome;
            EXPECT_EQ(uscita.pezzi.size(), scritti);
            EXPECT_EQ(pdf.Pagine(), pagine);
            EXPECT_FALSE(pdf.PaginaAperta());
        }
    }
}

// An index NuovoFont never gave is refused before anything of it is written, and the document
// goes on as if the call had not been made.
TEST(ScritturaPdf, UnFontMaiDatoERifiutato)
{
    auto documento = [](bool sbagli) {
        ScritturaPdf pdf(100, 100, 0);
        const int f = pdf.NuovoFont(Font(StileCarattere::Normale, 9));
        if (sbagli) {
            EXPECT_THROW(pdf.Testo(f + 1, 1, 1, "prima"), std::logic_error);
        }
        pdf.IniziaPagina();
        if (sbagli) {
            for (const int font : {-1, f + 1, 1000, std::numeric_limits<int>::max()})
                EXPECT_THROW(pdf.Testo(font, 1, 1, "x"), std::logic_error) << font;
        }
        pdf.Testo(f, 1, 1, "y");
        return pdf.Chiudi();
    };
    EXPECT_EQ(documento(true), documento(false));
}

} // namespace
} // namespace vendrisa
