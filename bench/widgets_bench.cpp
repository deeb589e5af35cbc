#include "editor/widgets/tgauge.h"
#include "editor/widgets/tmemo.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace vendrisa;

namespace
{

// A memo as a card file brings it in: lines of about 75 characters, an empty line now and
// then between paragraphs.
Righe TestoDiProva(size_t byte)
{
    const std::string parole = "la classe ha costruito un archivio delle piante del giardino "
                               "della scuola con le schede di ogni specie e le fotografie ";
    Righe righe;
    size_t totale = 0;
    size_t i = 0;
    while (totale < byte) {
        std::string r = parole.substr(i % 40, 75);
        if (righe.size() % 9 == 8)
            r.clear();
        totale += r.size() + 2;
        righe.push_back(r);
        ++i;
    }
    return righe;
}

struct Banco {
    QWidget finestra;
    TMemo* memo;
    TGauge* gauge;

    explicit Banco(size_t byte)
    {
        auto* l = new QVBoxLayout(&finestra);
        memo = new TMemo(static_cast<int>(4 * byte + 1000));
        gauge = new TGauge;
        l->addWidget(memo);
        l->addWidget(gauge);
        finestra.resize(640, 430);
        finestra.show();
        QApplication::processEvents();
        memo->impostaRighe(TestoDiProva(byte));
        QTextCursor c = memo->textCursor();
        c.setPosition(memo->document()->characterCount() / 2);
        memo->setTextCursor(c);
        memo->setFocus();
        ContaCaratteri(*memo); // the first count lays every block out once
        QApplication::processEvents();
    }

    void tasto(Qt::Key k)
    {
        QTest::keyClick(memo, k);
        gauge->setProgress(PercentualeMemo(*memo));
    }
};

// Typing one character in the middle of the memo, with the count and the gauge the change
// handler runs; the Backspace that keeps the text at its size is not timed.
void BM_TastoNelMemo(benchmark::State& state)
{
    Banco b(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        b.tasto(Qt::Key_X);
        state.PauseTiming();
        b.tasto(Qt::Key_Backspace);
        state.ResumeTiming();
    }
    state.counters["righe"] = b.memo->numeroRighe();
}
BENCHMARK(BM_TastoNelMemo)
    ->Arg(2 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

// The same with the repaint that follows the keystroke on screen.
void BM_TastoNelMemoConRidisegno(benchmark::State& state)
{
    Banco b(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        b.tasto(Qt::Key_X);
        QApplication::processEvents();
        state.PauseTiming();
        b.tasto(Qt::Key_Backspace);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TastoNelMemoConRidisegno)
    ->Arg(2 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

// The display lines of the whole memo, as save and print read them.
void BM_RigheDelMemo(benchmark::State& state)
{
    Banco b(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(b.memo->righe());
}
BENCHMARK(BM_RigheDelMemo)
    ->Arg(2 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
