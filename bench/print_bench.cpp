#include "generatore_memo.h"
#include "memo_letterale.h"
#include "scheda_di_prova.h"

#include "print/qt/righe_memo.h"
#include "print/qt/stampa_qt.h"
#include "print/qt/superficie_qt.h"
#include "print/stampa_memo.h"
#include "print/stampa_scheda.h"
#include "superficie_registrata.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>

using namespace vendrisa;

namespace
{

// The print-out of a full card into an in-memory PDF, A4 at 600 dpi.
void BM_SchedaCompletaInPdf(benchmark::State& state)
{
    const Scheda scheda = SchedaCompleta();
    qint64 byte = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter pdf(&buffer);
            PreparaPdf(pdf);
            SuperficieQt s(pdf, nullptr);
            StampaScheda(scheda, s);
            if (!s.Chiudi())
                state.SkipWithError("PDF not written");
        }
        byte = buffer.size();
        benchmark::DoNotOptimize(byte);
    }
    state.counters["pdf_bytes"] = static_cast<double>(byte);
}
BENCHMARK(BM_SchedaCompletaInPdf)->Unit(benchmark::kMillisecond);

// The same through the program's own PDF writer, as the editor and vd4 pdf print it.
void BM_SchedaCompletaNelNostroPdf(benchmark::State& state)
{
    const Scheda scheda = SchedaCompleta();
    size_t byte = 0;
    for (auto _ : state) {
        DocumentoPdf d(nullptr);
        d.Aggiungi(scheda);
        byte = d.Chiudi().size();
        benchmark::DoNotOptimize(byte);
    }
    state.counters["pdf_bytes"] = static_cast<double>(byte);
}
BENCHMARK(BM_SchedaCompletaNelNostroPdf)->Unit(benchmark::kMillisecond);

// A full card with its memos at their limits, as the office comparison prints it.
Scheda SchedaPiena()
{
    Scheda s = SchedaCompleta();
    const size_t limiti[] = {2000, 500, 500};
    const Campo memo[] = {Campo::MDescriz, Campo::MHardware, Campo::MCommenti};
    for (int i = 0; i < 3; ++i) {
        std::mt19937 rng(static_cast<unsigned>(i));
        std::string r;
        while (r.size() < limiti[i])
            r += ParolaCasuale(rng, 1 + rng() % 10) + " ";
        r.resize(limiti[i]);
        s.righe(memo[i]) = {r};
    }
    return SchedaDopoApertura(s);
}

// The first page's content stream of the writer's PDF of that card, inflated.
std::string ContenutoPagina()
{
    DocumentoPdf d(nullptr);
    d.Aggiungi(SchedaPiena());
    const std::string pdf = d.Chiudi();
    const size_t inizio = pdf.find("stream\n") + 7;
    const size_t fine = pdf.find("\nendstream", inizio);
    std::string r(1 << 20, '\0');
    uLongf lunghezza = static_cast<uLongf>(r.size());
    if (uncompress(reinterpret_cast<Bytef*>(r.data()), &lunghezza,
                   reinterpret_cast<const Bytef*>(pdf.data() + inizio),
                   static_cast<uLong>(fine - inizio)) != Z_OK)
        return {};
    r.resize(lunghezza);
    return r;
}

// What each zlib level costs on a page and what it saves, one stream reset per page as the
// writer does it.
void BM_CompressionePagina(benchmark::State& state)
{
    const std::string pagina = ContenutoPagina();
    z_stream z{};
    if (deflateInit(&z, static_cast<int>(state.range(0))) != Z_OK) {
        state.SkipWithError("zlib");
        return;
    }
    std::string uscita(deflateBound(&z, static_cast<uLong>(pagina.size())), '\0');
    for (auto _ : state) {
        deflateReset(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pagina.data()));
        z.avail_in = static_cast<uInt>(pagina.size());
        z.next_out = reinterpret_cast<Bytef*>(uscita.data());
        z.avail_out = static_cast<uInt>(uscita.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("compression failed");
    }
    state.counters["page_bytes"] = static_cast<double>(pagina.size());
    state.counters["compressed_bytes"] = static_cast<double>(z.total_out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pagina.size()));
    deflateEnd(&z);
}
BENCHMARK(BM_CompressionePagina)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

// What vd4 pdf adds per card: the memos' display lines as a freshly opened window shows them.
void BM_SchedaDopoApertura(benchmark::State& state)
{
    const Scheda scheda = SchedaCompleta();
    for (auto _ : state)
        benchmark::DoNotOptimize(SchedaDopoApertura(scheda));
}
BENCHMARK(BM_SchedaDopoApertura)->Unit(benchmark::kMicrosecond);

// One memo line of the given size: words of 1 to 12 characters, single and double blanks.
std::string RigaLunga(size_t byte)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<size_t> lung(1, 12);
    std::uniform_int_distribution<int> doppio(0, 9);
    std::string r;
    r.reserve(byte + 16);
    while (r.size() < byte) {
        r += ParolaCasuale(rng, lung(rng));
        r += doppio(rng) == 0 ? "  " : " ";
    }
    r.resize(byte);
    return r;
}

using Algoritmo = std::function<void(Impaginazione&, const Righe&)>;

void Riflusso(SuperficiePagina& s, const Righe& memo, const Algoritmo& algoritmo)
{
    Impaginazione p(s, [] { return std::string("T"); });
    p.IniziaStampa();
    algoritmo(p, memo);
    p.FineStampa();
}

// One stored memo line of this size back into the memo's display lines, as vd4 pdf does.
void BM_RigaLungaDopoApertura(benchmark::State& state)
{
    const Righe memo = {RigaLunga(static_cast<size_t>(state.range(0)))};
    const GeometriaMemo g = GeometriaMemoFinestraNuova();
    size_t righe = 0;
    for (auto _ : state) {
        righe = RigheDopoApertura(memo, g).size();
        benchmark::DoNotOptimize(righe);
    }
    state.counters["righe"] = static_cast<double>(righe);
}
BENCHMARK(BM_RigaLungaDopoApertura)
    ->Arg(2 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_RiflussoNostro(benchmark::State& state)
{
    const Righe memo = {RigaLunga(static_cast<size_t>(state.range(0)))};
    SuperficieRegistrata s;
    for (auto _ : state) {
        s.Azzera();
        Riflusso(s, memo, StampaMemo);
    }
    state.counters["measurements"] = static_cast<double>(s.Misurazioni());
    state.counters["bytes_measured"] = static_cast<double>(s.CaratteriMisurati());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RiflussoNostro)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond);

// Quadratic: 256 KB already takes seconds, 1 MB would take minutes.
void BM_RiflussoLetterale(benchmark::State& state)
{
    const Righe memo = {RigaLunga(static_cast<size_t>(state.range(0)))};
    SuperficieRegistrata s;
    for (auto _ : state) {
        s.Azzera();
        Riflusso(s, memo, StampaMemoLetterale);
    }
    state.counters["measurements"] = static_cast<double>(s.Misurazioni());
    state.counters["bytes_measured"] = static_cast<double>(s.CaratteriMisurati());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RiflussoLetterale)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 64 << 10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiflussoLetterale)->Arg(256 << 10)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor: one measurement of the whole line.
void BM_UnaMisura(benchmark::State& state)
{
    const std::string riga = " " + RigaLunga(static_cast<size_t>(state.range(0)));
    SuperficieRegistrata s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.TextWidth(riga));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnaMisura)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The same two with the real font on a PDF surface.
struct PdfInMemoria {
    QBuffer buffer;
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<SuperficieQt> s;
    PdfInMemoria()
    {
        buffer.open(QIODevice::WriteOnly);
        pdf = std::make_unique<QPdfWriter>(&buffer);
        PreparaPdf(*pdf);
        s = std::make_unique<SuperficieQt>(*pdf, nullptr);
    }
};

void BM_RiflussoNostroQt(benchmark::State& state)
{
    const Righe memo = {RigaLunga(static_cast<size_t>(state.range(0)))};
    PdfInMemoria d;
    for (auto _ : state)
        Riflusso(*d.s, memo, StampaMemo);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RiflussoNostroQt)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_UnaMisuraQt(benchmark::State& state)
{
    const std::string riga = " " + RigaLunga(static_cast<size_t>(state.range(0)));
    PdfInMemoria d;
    d.s->SetFontName("Arial");
    d.s->SetFontSize(10);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.s->TextWidth(riga));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnaMisuraQt)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// What the reflow on the PDF surface spends beyond measuring: drawing the carried rest,
// a single printed line of about the whole size.
void BM_UnTestoInPdfQt(benchmark::State& state)
{
    const std::string riga = RigaLunga(static_cast<size_t>(state.range(0)));
    PdfInMemoria d;
    d.s->BeginDoc();
    d.s->SetFontName("Arial");
    d.s->SetFontSize(10);
    for (auto _ : state)
        d.s->TextOut(250, 250, riga);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnTestoInPdfQt)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Both reflows must print the same lines; checked once, outside the timing.
bool StessoRisultato(size_t byte)
{
    const Righe memo = {"Prima riga breve.", RigaLunga(byte), "", "Dopo."};
    SuperficieRegistrata a, b;
    Riflusso(a, memo, StampaMemo);
    Riflusso(b, memo, StampaMemoLetterale);
    const auto ta = a.Testi();
    const auto tb = b.Testi();
    if (ta.size() != tb.size())
        return false;
    for (size_t i = 0; i < ta.size(); ++i) {
        if (ta[i].testo != tb[i].testo || ta[i].y != tb[i].y || ta[i].pagina != tb[i].pagina)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (size_t byte : {4u << 10, 64u << 10}) {
        if (!StessoRisultato(byte)) {
            std::fprintf(stderr, "the two reflows differ on a %zu-byte line\n", byte);
            return EXIT_FAILURE;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
