// Running out of memory anywhere in a command is an error with exit code 2 and a message,
// never an exception out of the tool (which would end it with SIGABRT, exit 134). The
// allocator of this test program fails the Nth allocation, for N = 0, 1, 2, ... until the
// command runs through without meeting the failure.
#include "supporto.h"

#include "cli/comandi.h"

#include "card/formato.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>

namespace
{

std::atomic<long> allocazioniPrimaDelGuasto{-1}; // -1: no failure armed
std::atomic<bool> guastoAvvenuto{false};

} // namespace

namespace
{

// Every allocation of the program comes here, through whichever form of new it uses.
void* Alloca(std::size_t n) noexcept
{
    if (allocazioniPrimaDelGuasto.load() >= 0 && allocazioniPrimaDelGuasto.fetch_sub(1) == 0) {
        guastoAvvenuto = true;
        return nullptr;
    }
    return std::malloc(n == 0 ? 1 : n);
}

void* AllocaOLancia(std::size_t n)
{
    if (void* p = Alloca(n))
        return p;
    throw std::bad_alloc();
}

} // namespace

// Each form of new that pairs with the deletes below is replaced too: one left to the runtime
// (gtest allocates with the nothrow form) would allocate where the delete does not free.
void* operator new(std::size_t n)
{
    return AllocaOLancia(n);
}
void* operator new[](std::size_t n)
{
    return AllocaOLancia(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return Alloca(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return Alloca(n);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace vendrisa::cli
{
namespace
{

using test::CartellaTemporanea;

struct CasoMemoria {
    const char* nome;
    std::vector<std::string> argomenti; // "DIR" stands for the test's folder
    std::string ingresso;
    int esitoSenzaGuasti;
};
void PrintTo(const CasoMemoria& c, std::ostream* os)
{
    *os << c.nome;
}

class MemoriaEsaurita : public ::testing::TestWithParam<CasoMemoria>
{
};

TEST_P(MemoriaEsaurita, OgniAllocazioneFallitaDaEsito2)
{
    CartellaTemporanea dir;
    Scheda s = test::SchedaDiProva("titolo");
    s.valore(Campo::ETitolo) = "=1+1";
    ScriviScheda(dir / "a.vd4", s);
    test::ScriviFile(dir / "guasta.vd4", "non una scheda\r\n");
    std::vector<std::string> argomenti;
    for (const std::string& a : GetParam().argomenti) {
        argomenti.push_back(a.rfind("DIR/", 0) == 0 ? dir / a.substr(4) : a);
    }

    long guasti = 0;
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 100000) << "the command never ran through";
        std::istringstream in(GetParam().ingresso);
        std::ostringstream out, err;
        int esito = -1;
        bool eccezione = false;
        guastoAvvenuto = false;
        allocazioniPrimaDelGuasto = n;
        try {
            esito = Esegui(argomenti, in, out, err, false);
        } catch (...) {
            eccezione = true;
        }
        allocazioniPrimaDelGuasto = -1;
        ASSERT_FALSE(eccezione) << "an exception left the tool at allocation " << n;
        if (!guastoAvvenuto) {
            EXPECT_EQ(esito, GetParam().esitoSenzaGuasti) << err.str();
            break;
        }
        ++guasti;
        EXPECT_EQ(esito, EsitoErrore) << "allocation " << n << " failed: " << err.str();
    }
    EXPECT_GT(guasti, 0);
    // The output of make is a whole card when it was made, and nothing when it was refused.
    if (GetParam().argomenti[0] == "make" && GetParam().esitoSenzaGuasti == EsitoOk) {
        EXPECT_TRUE(LeggiScheda(dir / "nuova.vd4").ok());
    } else if (GetParam().argomenti[0] == "make") {
        EXPECT_FALSE(test::Esiste(dir / "nuova.vd4"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Comandi, MemoriaEsaurita,
    ::testing::Values(
        CasoMemoria{"check", {"check", "DIR/a.vd4", "DIR/guasta.vd4", "DIR/manca.vd4"}, "", 2},
        CasoMemoria{"json", {"json", "DIR/a.vd4", "DIR/guasta.vd4"}, "", 1},
        CasoMemoria{"csv", {"csv", "--bom", "DIR/a.vd4"}, "", 0},
        CasoMemoria{"csv_raw", {"csv", "--raw", "DIR/a.vd4", "DIR/guasta.vd4"}, "", 1},
        CasoMemoria{"make",
                    {"make", "DIR/nuova.vd4"},
                    R"({"ETitolo":"Caff\u00e8","MDescriz":["uno","","due"],"MECap":"40100"})",
                    0},
        CasoMemoria{"make_refused", {"make", "DIR/nuova.vd4"}, R"({"X":1,"ETitolo":2})", 1},
        CasoMemoria{"help", {"check", "--help"}, "", 0}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
} // namespace vendrisa::cli
