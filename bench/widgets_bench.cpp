#include "righe_prova.h"

#include "editor/widgets/ortografia.h"
#include "editor/widgets/tgauge.h"
#include "editor/widgets/tmemo.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace vendrisa;
using banco::RigheDiProva;

namespace
{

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
        memo->impostaRighe(RigheDiProva(byte));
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

// The checker with the system's Italian dictionary, loaded once; null without one.
Ortografia* OrtografiaItaliana()
{
    static QTemporaryDir cartella;
    static Ortografia o(Ortografia::CartelleDizionari(),
                        cartella.filePath(QStringLiteral("dizionario-personale.txt")));
    return o.attiva() ? &o : nullptr;
}

// Teacher's prose with a misspelt word now and then, as it is typed (one paragraph) or as
// a card file brings it in (lines of about 75 characters).
Righe ProsaAlLimite(bool paragrafo)
{
    const std::string frase = "Nel corso dell'anno la classe ha condotto un'esperienza di "
                              "laboratorio: ogni grupo di alunni ha curato una parte del "
                              "giardino della sculoa, con le schede di ogni specie. ";
    std::string tutto;
    while (tutto.size() < 2400)
        tutto += frase;
    if (paragrafo)
        return {tutto};
    Righe righe;
    size_t i = 0;
    while (i < tutto.size()) {
        size_t fine = std::min(tutto.size(), i + 75);
        const size_t spazio = tutto.rfind(' ', fine);
        if (fine < tutto.size() && spazio != std::string::npos && spazio > i)
            fine = spazio;
        righe.push_back(tutto.substr(i, fine - i));
        i = fine + 1;
    }
    return righe;
}

// One keystroke in the description memo (2000 characters) filled to one character short
// of its limit, with the spell check on or off: the letter goes into a different word each
// time, so that the checker meets a word it has not seen; the Backspace is not timed.
void BM_TastoNelMemoAlLimite(benchmark::State& state)
{
    const bool ortografia = state.range(0) != 0;
    const bool paragrafo = state.range(1) != 0;
    const bool ridisegno = state.range(2) != 0;
    Ortografia* o = ortografia ? OrtografiaItaliana() : nullptr;
    if (ortografia && !o) {
        state.SkipWithError("no Italian Hunspell dictionary");
        return;
    }
    QWidget finestra;
    auto* l = new QVBoxLayout(&finestra);
    auto* memo = new TMemo(2000);
    auto* gauge = new TGauge;
    EvidenziatoreOrtografia::di(memo)->impostaOrtografia(o);
    l->addWidget(memo);
    l->addWidget(gauge);
    finestra.resize(640, 430);
    finestra.show();
    QApplication::processEvents();
    memo->impostaRighe(ProsaAlLimite(paragrafo));
    QTextCursor c(memo->document());
    c.movePosition(QTextCursor::End);
    while (!memo->entraNelLimite(c, QStringLiteral("x")))
        c.deletePreviousChar();
    if (memo->entraNelLimite(c, QStringLiteral("xx"))) {
        state.SkipWithError("memo not at its limit");
        return;
    }
    memo->setFocus();
    ContaCaratteri(*memo);
    QApplication::processEvents();
    const int lunghezza = memo->document()->characterCount() - 2;
    int i = 0;
    for (auto _ : state) {
        c = memo->textCursor();
        c.setPosition((i * 37) % lunghezza);
        memo->setTextCursor(c);
        QTest::keyClick(memo, Qt::Key(Qt::Key_A + i % 26), Qt::NoModifier);
        gauge->setProgress(PercentualeMemo(*memo));
        if (ridisegno)
            QApplication::processEvents();
        state.PauseTiming();
        QTest::keyClick(memo, Qt::Key_Backspace);
        if (ridisegno)
            QApplication::processEvents();
        ++i;
        state.ResumeTiming();
    }
    state.counters["sottolineate"] =
        o ? static_cast<double>(o->errori(memo->toPlainText()).size()) : 0;
}
BENCHMARK(BM_TastoNelMemoAlLimite)
    ->ArgNames({"ortografia", "paragrafo", "ridisegno"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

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
