// The PDF writer over odd text runs, coordinates, sizes and titles (any bytes, NaN and huge
// numbers too). The file is read back as a reader would: every cross-reference entry points at
// its object, each page's stream inflates, and the strings of its text operators, unescaped,
// are the runs given, in order; the title and the bookmarks are UTF-16BE text strings whose
// characters are no controls.

#include "verifica.h"

#include "print/scrittura_pdf.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using namespace vendrisa;

void Verifica(bool condizione, const char* cosa)
{
    vendrisa::fuzz::Verifica(condizione, "fuzz_pdf", cosa);
}

// Half of the selector values give a number no page can use (NaN, infinity, -1e300), the other
// half one within 2000 of zero. Once the fuzz bytes run out the selector is 0, so later
// coordinates are NaN.
double Coordinata(FuzzedDataProvider& d)
{
    switch (d.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return std::numeric_limits<double>::infinity();
    case 2:
        return -1e300;
    default:
        return d.ConsumeFloatingPointInRange<double>(-2000.0, 2000.0);
    }
}

// Inflates a whole zlib stream whose unpacked size is not known beforehand: the buffer starts at
// eight times the input plus 1024 and doubles while zlib finds it too small. 100 compressed bytes
// try 1824, then 3648. Other zlib errors fail the check, as does a buffer that has reached 64 MiB
// and is still too small.
std::string Inflato(std::string_view compresso)
{
    std::string r(compresso.size() * 8 + 1024, '\0');
    for (;;) {
        // Set again on each try, because uncompress takes the room available in n and leaves the
        // bytes written there.
        uLongf n = static_cast<uLongf>(r.size());
        const int esito = uncompress(reinterpret_cast<Bytef*>(r.data()), &n,
                                     reinterpret_cast<const Bytef*>(compresso.data()),
                                     static_cast<uLong>(compresso.size()));
        if (esito == Z_OK) {
            r.resize(n);
            return r;
        }
        Verifica(esito == Z_BUF_ERROR && r.size() < (64u << 20), "a page stream does not inflate");
        r.resize(r.size() * 2);
    }
}

// The literal strings of a content stream, unescaped as a reader does.
std::vector<std::string> Stringhe(std::string_view c)
{
    std::vector<std::string> r;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] != '(')
            continue;
        std::string s;
        // Depth of open parentheses: PDF lets balanced ones stand unescaped inside a string, so
        // (a(b)c) is the one string a(b)c and ends where the depth returns to 0.
        int livello = 1;
        for (++i;; ++i) {
            Verifica(i < c.size(), "a string is not closed");
            const char ch = c[i];
            if (ch == '\\') {
                ++i;
                Verifica(i < c.size(), "an escape at the end of the stream");
                const char e = c[i];
                if (e >= '0' && e <= '7') {
                    int v = 0;
                    for (int k = 0; k < 3 && i < c.size() && c[i] >= '0' && c[i] <= '7'; ++k, ++i)
                        v = v * 8 + (c[i] - '0');
                    // The digit loop stops one past the last digit and the outer loop steps on
                    // again, so without this the next character would be lost. For \053x, v goes
                    // 0, 5, 43, which is '+', and i returns to the 3 so that x is read next.
                    --i;
                    s += static_cast<char>(v);
                } else {
                    Verifica(e == '(' || e == ')' || e == '\\',
                             "an escape the writer never writes");
                    s += e;
                }
            } else if (ch == '(') {
                ++livello;
                s += ch;
            } else if (ch == ')') {
                if (--livello == 0)
                    break;
                s += ch;
            } else {
                // A bare line end would be read as LF, whatever it was.
                Verifica(ch != '\r' && ch != '\n', "a line end left bare in a string");
                s += ch;
            }
        }
        // i is still on the closing parenthesis, so the operator must follow it with no space
        // between.
        const std::string_view dopo = c.substr(i + 1, 3);
        Verifica(dopo == "Tj\n", "a string that is not shown by Tj");
        r.push_back(std::move(s));
    }
    return r;
}

// <FEFF...>: an even number of hex digits after the byte order mark, surrogates paired, no
// control characters.
void VerificaTestoUtf16(std::string_view pdf, std::size_t da)
{
    Verifica(pdf.substr(da, 5) == "<FEFF", "a title without its byte order mark");
    std::vector<unsigned> unita;
    std::size_t i = da + 5;
    // Reads whole groups of four digits. A stray digit before the closing bracket, as in 00410>,
    // makes a second group that holds the bracket and fails the hex check.
    for (; i + 4 <= pdf.size() && pdf[i] != '>'; i += 4) {
        const std::string cifre(pdf.substr(i, 4));
        Verifica(cifre.find_first_not_of("0123456789ABCDEF") == std::string::npos,
                 "a title with a character that is no hex digit");
        unita.push_back(static_cast<unsigned>(std::strtoul(cifre.c_str(), nullptr, 16)));
    }
    Verifica(i < pdf.size() && pdf[i] == '>', "a title not closed on a whole unit");
    for (std::size_t k = 0; k < unita.size(); ++k) {
        const unsigned u = unita[k];
        Verifica(u >= 0x20 && !(u >= 0x7F && u <= 0x9F) && u != 0x2028 && u != 0x2029,
                 "a control character in a title");
        // A high surrogate takes the next unit with it: D83C DF3F is one character, and the extra
        // step over DF3F keeps it from being reported as a low surrogate alone.
        if (u >= 0xD800 && u < 0xDC00) {
            Verifica(k + 1 < unita.size() && unita[k + 1] >= 0xDC00 && unita[k + 1] < 0xE000,
                     "a high surrogate alone in a title");
            ++k;
        } else {
            Verifica(!(u >= 0xDC00 && u < 0xE000), "a low surrogate alone in a title");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    FuzzedDataProvider d(dati, n);
    ScritturaPdf pdf(Coordinata(d), Coordinata(d), d.ConsumeIntegralInRange<int>(0, 9));
    std::vector<int> font;
    const int quantiFont = d.ConsumeIntegralInRange<int>(1, 3);
    for (int f = 0; f < quantiFont; ++f) {
        FontPdf fp;
        fp.stile = static_cast<StileCarattere>(d.ConsumeIntegralInRange<int>(0, 2));
        fp.dimensione = Coordinata(d);
        for (double& l : fp.larghezze)
            l = d.ConsumeFloatingPointInRange<double>(0.0, 2000.0);
        fp.ascendente = Coordinata(d);
        fp.discendente = Coordinata(d);
        font.push_back(pdf.NuovoFont(fp));
    }

    // Pages of runs: the first byte of each chooses a new page, a font and the run's length.
    std::vector<std::vector<std::string>> pagine;
    while (d.remaining_bytes() > 0 && pagine.size() < 20) {
        // The first run opens a page whatever the bytes say, so Testo is not called before
        // IniziaPagina.
        if (pagine.empty() || d.ConsumeIntegralInRange<int>(0, 7) == 0) {
            pdf.IniziaPagina();
            pagine.emplace_back();
        }
        const int f = font[d.ConsumeIntegralInRange<std::size_t>(0, font.size() - 1)];
        const double x = Coordinata(d);
        const double y = Coordinata(d);
        const std::string testo = d.ConsumeRandomLengthString(200);
        pdf.Testo(f, x, y, testo);
        // An empty run is still passed to the writer but is not expected back, so the writer must
        // show no string for it.
        if (!testo.empty())
            pagine.back().push_back(testo);
    }
    const std::string titolo = d.ConsumeRandomLengthString(64);
    std::vector<SegnalibroPdf> indice;
    for (std::size_t p = 0; p < pagine.size(); ++p)
        indice.push_back({static_cast<int>(p), d.ConsumeRandomLengthString(32)});

    const std::string uscita = pdf.Chiudi(titolo, indice);
    if (pagine.empty()) {
        Verifica(uscita.empty(), "a PDF without pages");
        return 0;
    }
    const std::string_view u = uscita;
    Verifica(u.substr(0, 9) == "%PDF-1.7\n", "no header");
    Verifica(u.size() > 6 && u.substr(u.size() - 6) == "%%EOF\n", "no end of file marker");

    // The cross-reference stream, from startxref: each entry at its object, or in an object
    // stream that is one.
    const std::size_t sx = u.rfind("startxref\n");
    Verifica(sx != std::string_view::npos, "no startxref");
    const std::size_t xref = std::strtoull(std::string(u.substr(sx + 10)).c_str(), nullptr, 10);
    // The object number must be all that stands between xref and the match, on one line. If xref
    // is 1000 and the text there is "12 0 obj", the match is at 1002 and the first line end at
    // 1008, six further on.
    const std::size_t apertura = u.find(" 0 obj\n<</Type/XRef/Size ", xref);
    Verifica(apertura != std::string_view::npos && u.find('\n', xref) == apertura + 6,
             "startxref does not point at the cross-reference stream");
    const std::size_t righe =
        std::strtoull(std::string(u.substr(apertura + 25)).c_str(), nullptr, 10);
    const std::size_t lunghezzaXref = u.find("/Length ", apertura) + 8;
    const std::size_t flussoXref = u.find(">>stream\n", apertura) + 9;
    const std::string voci = Inflato(u.substr(
        flussoXref, std::strtoull(std::string(u.substr(lunghezzaXref)).c_str(), nullptr, 10)));
    Verifica(voci.size() == righe * 8, "a cross-reference stream of another size");
    // Reads n bytes of entry i from offset da as a big-endian number, so 00 00 00 12 34 gives
    // 4660. The cast to unsigned char keeps bytes from 80 up from turning negative.
    auto campo = [&voci](std::size_t i, std::size_t da, std::size_t n) {
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < n; ++k)
            v = (v << 8) | static_cast<unsigned char>(voci[i * 8 + da + k]);
        return v;
    };
    // Object 0 is skipped: it heads the list of free entries and has no object to point at.
    for (std::size_t o = 1; o < righe; ++o) {
        const std::uint64_t tipo = campo(o, 0, 1);
        Verifica(tipo == 1 || tipo == 2, "a malformed cross-reference entry");
        // Type 1 holds a byte offset; type 2 holds the number of the object stream that contains
        // the object, whose own entry gives the offset. If entry 5 is of type 2 and holds 9, the
        // offset comes from entry 9 and the text there must begin with "9 0 obj".
        const std::uint64_t dove = tipo == 1 ? campo(o, 1, 5) : campo(campo(o, 1, 5), 1, 5);
        const std::string atteso = std::to_string(tipo == 1 ? o : campo(o, 1, 5)) + " 0 obj\n";
        Verifica(dove < u.size() && u.substr(dove, atteso.size()) == atteso,
                 "an entry that misses its object");
        if (tipo == 2)
            Verifica(u.substr(dove + atteso.size(), 14) == "<</Type/ObjStm",
                     "an entry in an object that is no object stream");
    }

    // Each page's content stream, in order: the page objects come after their streams.
    std::size_t cerca = 0;
    for (const std::vector<std::string>& attese : pagine) {
        const std::size_t inizio = u.find("/Filter/FlateDecode>>stream\n", cerca);
        Verifica(inizio != std::string_view::npos, "a page without its stream");
        // Searches back from the filter to the start of the same dictionary, so that only the
        // length's digits lie between the two positions.
        const std::size_t lunghezzaDa = u.rfind("<</Length ", inizio) + 10;
        const std::size_t lunghezza = std::strtoull(
            std::string(u.substr(lunghezzaDa, inizio - lunghezzaDa)).c_str(), nullptr, 10);
        const std::size_t dati = inizio + 28;
        Verifica(dati + lunghezza + 10 <= u.size() &&
                     u.substr(dati + lunghezza, 11) == "\nendstream\n",
                 "a stream whose length is not its own");
        const std::string contenuto = Inflato(u.substr(dati, lunghezza));
        Verifica(Stringhe(contenuto) == attese, "the page's strings are not the runs given");
        // The next search starts after the compressed bytes, which might by chance contain the
        // text it looks for.
        cerca = dati + lunghezza;
    }

    // After the last page: the streams' compressed bytes could spell anything.
    for (std::size_t t = u.find("/Title", cerca); t != std::string_view::npos;
         t = u.find("/Title", t + 1))
        VerificaTestoUtf16(u, t + 6);
    return 0;
}
