// Opening a large card in the editor against reading the same file: the parse alone
// (LeggiScheda) and the whole Open command of a shown window (read, set the 27 fields, fill the
// memos and lay them out). Cards of 1 MB and 5 MB, the bulk in the description memo.
// Beside them, what Qt's text document alone costs for the same three memos' text, one block
// per line, with no widget, layout or highlighter: the floor under any fill of the memos,
// built one after the other and in three threads at once.

#include "righe_prova.h"

#include "card/formato.h"
#include "card/qt/testo_qt.h"
#include "editor/fake_servizi.h"
#include "editor/tmainform.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vendrisa;
using banco::RigheDiProva;

namespace
{

struct Ambiente {
    QTemporaryDir cartella;
    std::string percorso(size_t byte) const
    {
        return QDir(cartella.path())
            .filePath(QStringLiteral("scheda_%1.vd4").arg(byte))
            .toStdString();
    }
    const std::string& scheda(size_t byte)
    {
        const std::string p = percorso(byte);
        auto [it, nuova] = scritte.emplace(byte, p);
        if (nuova) {
            Scheda s;
            s.valore(Campo::ETitolo) = "Una scheda grande";
            s.righe(Campo::MDescriz) = RigheDiProva(byte * 8 / 10);
            s.righe(Campo::MHardware) = RigheDiProva(byte / 10);
            s.righe(Campo::MCommenti) = RigheDiProva(byte / 10);
            ScriviScheda(p, s);
        }
        return it->second;
    }
    std::map<size_t, std::string> scritte;
};

Ambiente& Condiviso()
{
    static Ambiente a;
    return a;
}

void BM_Lettura(benchmark::State& state)
{
    const std::string& p = Condiviso().scheda(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        RisultatoLettura r = LeggiScheda(p);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Apri(benchmark::State& state)
{
    const std::string& p = Condiviso().scheda(static_cast<size_t>(state.range(0)));
    FakeDialoghi dialoghi;
    FakeAiuto aiuto;
    TMainForm finestra(dialoghi, aiuto);
    finestra.show();
    QApplication::processEvents();
    for (auto _ : state) {
        dialoghi.nomi = {QString::fromStdString(p)};
        finestra.Apri1Click();
        QApplication::processEvents();
        if (!dialoghi.errori.isEmpty() || !dialoghi.domande.isEmpty()) {
            state.SkipWithError("Open asked or failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The memos' texts of the card as the memos take them.
std::vector<QString> TestiDeiMemo(size_t byte)
{
    const RisultatoLettura r = LeggiScheda(Condiviso().scheda(byte));
    std::vector<QString> testi;
    for (const Righe& righe : r.scheda.memo) {
        QString t;
        for (const std::string& riga : righe) {
            AggiungiCp1252(t, riga);
            t += QLatin1Char('\n');
        }
        testi.push_back(std::move(t));
    }
    return testi;
}

void BM_DocumentoQt(benchmark::State& state)
{
    const std::vector<QString> testi = TestiDeiMemo(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (const QString& t : testi) {
            QTextDocument d;
            d.setPlainText(t);
            benchmark::DoNotOptimize(d.blockCount());
        }
    }
}

void BM_DocumentoQtInParallelo(benchmark::State& state)
{
    const std::vector<QString> testi = TestiDeiMemo(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::thread> fili;
        for (const QString& t : testi) {
            fili.emplace_back([&t] {
                QTextDocument d;
                d.setPlainText(t);
                benchmark::DoNotOptimize(d.blockCount());
            });
        }
        for (std::thread& f : fili)
            f.join();
    }
}

BENCHMARK(BM_Lettura)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Apri)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentoQt)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentoQtInParallelo)
    ->Arg(1 << 20)
    ->Arg(5 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
