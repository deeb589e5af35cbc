// A full card (every value at its limit, memos of 2000/500/500 characters in lines of
// about 60) read and written in memory, against splitting the same bytes into lines.

#include "card/catalogo.h"
#include "card/formato.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace
{

using namespace vendrisa;

Righe memoDi(size_t caratteri)
{
    static const std::string frase = "Gli alunni hanno lavorato in gruppi di tre su ogni pagina. ";
    Righe righe;
    size_t fatti = 0;
    while (fatti < caratteri) {
        std::string r = frase.substr(0, std::min(frase.size() - 1, caratteri - fatti));
        fatti += r.size() + 2; // a line break counts two
        righe.push_back(std::move(r));
    }
    return righe;
}

Scheda schedaPiena()
{
    Scheda s;
    for (const VoceCatalogo& v : Catalogo()) {
        if (eMemo(v.campo))
            continue;
        const int n = v.lunghezzaMassima > 0 ? v.lunghezzaMassima : 6;
        std::string valore;
        for (int i = 0; i < n; ++i)
            valore.push_back(
                static_cast<char>(v.tipo == TipoCampo::MaskedEdit ? '0' + i % 10 : 'a' + i % 26));
        s.valore(v.campo) = valore;
    }
    s.righe(Campo::MDescriz) = memoDi(2000);
    s.righe(Campo::MHardware) = memoDi(500);
    s.righe(Campo::MCommenti) = memoDi(500);
    return s;
}

const std::string& datiPieni()
{
    static const std::string dati = SerializzaScheda(schedaPiena());
    return dati;
}

void BM_LeggiScheda(benchmark::State& state)
{
    const std::string& dati = datiPieni();
    for (auto _ : state) {
        RisultatoLettura r = LeggiSchedaDa(dati);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dati.size()));
}
BENCHMARK(BM_LeggiScheda);

void BM_SerializzaScheda(benchmark::State& state)
{
    const Scheda s = schedaPiena();
    for (auto _ : state) {
        std::string dati = SerializzaScheda(s);
        benchmark::DoNotOptimize(dati);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(datiPieni().size()));
}
BENCHMARK(BM_SerializzaScheda);

// The baseline: the same bytes cut at CR LF into owned strings, as any reader must.
void BM_DividiInRighe(benchmark::State& state)
{
    const std::string& dati = datiPieni();
    for (auto _ : state) {
        std::vector<std::string> righe;
        size_t p = 0;
        while (p < dati.size()) {
            const void* cr = std::memchr(dati.data() + p, '\r', dati.size() - p);
            const size_t fine =
                cr ? size_t(static_cast<const char*>(cr) - dati.data()) : dati.size();
            righe.emplace_back(dati, p, fine - p);
            p = fine + 2;
        }
        benchmark::DoNotOptimize(righe);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dati.size()));
}
BENCHMARK(BM_DividiInRighe);

} // namespace

BENCHMARK_MAIN();
