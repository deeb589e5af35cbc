// The personal word list of the spell check. LeggiElencoPersonale keeps each word the first
// time it comes through a hash set; the road before looked for each word in the list so far,
// which for 300,000 words is some 45 thousand million comparisons. BM_CaricaOrtografia is
// what the user waits for in the background at start: the Italian dictionary, then the list.

#include "editor/widgets/ortografia.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace vendrisa;

namespace
{

// n different words of letters alone, as such a list holds them (names, acronyms, terms of a
// subject): "voce" and the number written in base 26 with letters, about ten letters each.
QByteArray Parole(int n)
{
    QByteArray dati;
    for (int i = 0; i < n; ++i) {
        dati += "voce";
        for (int k = i; k > 0; k /= 26)
            dati += static_cast<char>('a' + k % 26);
        dati += '\n';
    }
    return dati;
}

struct FileParole {
    QTemporaryDir cartella;
    QString percorso;
    explicit FileParole(int n)
        : percorso(cartella.filePath(QStringLiteral("dizionario-personale.txt")))
    {
        QFile f(percorso);
        if (!f.open(QIODevice::WriteOnly) || f.write(Parole(n)) < 0)
            percorso.clear();
    }
};

// The road before, kept for the comparison.
QStringList ElencoQuadratico(const QString& percorso)
{
    QStringList parole;
    QFile f(percorso);
    if (percorso.isEmpty() || !f.open(QIODevice::ReadOnly))
        return parole;
    for (const QByteArray& riga : f.readAll().split('\n')) {
        const QString parola = QString::fromUtf8(riga).trimmed();
        if (!parola.isEmpty() && parola.size() <= 64 && !parole.contains(parola))
            parole << parola;
    }
    return parole;
}

void BM_ElencoPersonale(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const FileParole file(n);
    for (auto _ : state) {
        const std::optional<QStringList> parole = LeggiElencoPersonale(file.percorso);
        if (!parole || parole->size() != n) {
            state.SkipWithError("the list did not load whole");
            break;
        }
        benchmark::DoNotOptimize(parole->constData());
    }
    state.counters["parole"] = n;
}
BENCHMARK(BM_ElencoPersonale)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);

// Its time grows with the square of the words: 100,000 take half a minute already, and
// 300,000 would take nine times as long, so the comparison stops there.
void BM_ElencoPersonaleQuadratico(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const FileParole file(n);
    for (auto _ : state) {
        const QStringList parole = ElencoQuadratico(file.percorso);
        if (parole.size() != n) {
            state.SkipWithError("the list did not load whole");
            break;
        }
        benchmark::DoNotOptimize(parole.constData());
    }
    state.counters["parole"] = n;
}
BENCHMARK(BM_ElencoPersonaleQuadratico)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The checker as the editor loads it, with no personal words and with the list.
void BM_CaricaOrtografia(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const FileParole file(n);
    for (auto _ : state) {
        Ortografia o(Ortografia::CartelleDizionari(), file.percorso);
        if (!o.attiva()) {
            state.SkipWithError("no Italian Hunspell dictionary (hunspell-it)");
            break;
        }
        if (n > 0 && !o.corretta(QStringLiteral("voceb"))) {
            state.SkipWithError("the personal words did not load");
            break;
        }
    }
    state.counters["parole"] = n;
}
BENCHMARK(BM_CaricaOrtografia)->Arg(0)->Arg(300000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
