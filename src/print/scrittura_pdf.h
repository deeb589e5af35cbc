#pragma once
// A PDF written as it goes: text pages in the standard Helvetica fonts, a document title and
// an outline. Only what the print-out needs. A page is compressed and appended when it ends;
// what stays of it is the offsets of its two objects.

#include "superficie.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisa
{

// One font resource: a style of Helvetica at one size, with the advance of every byte as the
// layout measured it, so that a viewer advances each glyph exactly as the layout counted.
struct FontPdf {
    StileCarattere stile = StileCarattere::Normale;
    double dimensione = 0;               // points
    std::array<double, 256> larghezze{}; // advances, in 1/1000 of the size
    double ascendente = 0;               // 1/1000 of the size, above the baseline
    double discendente = 0;              // 1/1000 of the size, below it (positive)
};

struct SegnalibroPdf {
    int pagina = 0;     // 0-based page it opens, shown whole
    std::string titolo; // UTF-8
};

struct ErroreScritturaPdf : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScritturaPdf
{
public:
    // Every page has this size in points. livello: zlib's compression level of the pages.
    ScritturaPdf(double larghezza, double altezza, int livello = LivelloPredefinito);
    ~ScritturaPdf();
    ScritturaPdf(const ScritturaPdf&) = delete;
    ScritturaPdf& operator=(const ScritturaPdf&) = delete;

    // Level 1: on the card text it costs a fraction of level 6 and the file is barely larger.
    static constexpr int LivelloPredefinito = 1;

    // The index to give Testo.
    int NuovoFont(const FontPdf& font);

    void IniziaPagina(); // ends the current page, if any
    void FinisciPagina();
    bool PaginaAperta() const { return aperta_; }
    int Pagine() const { return pagine_; } // begun so far

    // Windows-1252 bytes, written as they are, with the left end of their baseline at (x, y):
    // points from the bottom-left corner of the page.
    void Testo(int font, double x, double y, std::string_view byte);

    // The finished document; the writer starts a new one afterwards. With no title, none is
    // written; the outline, when given, is shown when the document opens. Throws
    // ErroreScritturaPdf for a bookmark beyond the last page.
    std::string Chiudi(const std::string& titolo = {},
                       const std::vector<SegnalibroPdf>& indice = {});

private:
    int NuovoOggetto(); // records the offset of an object about to be written
    int OggettoPagina(int pagina) const { return PrimoOggettoPagine + 2 * pagina + 1; }

    // 1 the catalogue, 2 the page tree, 3 the resources shared by every page, then for each
    // page its content and itself; the fonts, the outline and the title after the last.
    static constexpr int PrimoOggettoPagine = 4;

    double larghezza_;
    double altezza_;
    std::string uscita_;
    std::vector<std::uint64_t> posizioni_; // of each object, from 1
    std::vector<FontPdf> font_;
    std::string contenuto_; // of the current page
    std::string compresso_;
    int fontCorrente_ = -1;
    bool testi_ = false; // the page's text object is open
    bool aperta_ = false;
    int pagine_ = 0;
    struct Compressore;
    std::unique_ptr<Compressore> zlib_;
};

// UTF-8 as a PDF text string: UTF-16BE with its byte order mark, in hex. Characters a viewer
// would show as boxes or take for line ends become blanks; invalid bytes U+FFFD.
std::string TestoPdfUtf16(std::string_view utf8);

} // namespace vendrisa
