#pragma once
// A PDF written as it goes: text pages in subsets of the fonts the layout measured, embedded,
// each byte with its character for a reader to copy; a document title and an outline. Only what the
// print-out needs. A page is compressed and handed to the output when it ends; what stays of it is
// the offsets of its two objects.

#include "sottoinsieme_ttf.h"
#include "superficie.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisa
{

// One font resource: a font at one size, with the advance of every byte as the layout
// measured it, so that a viewer advances each glyph exactly as the layout counted. With its
// program, the glyphs drawn are embedded and each byte draws the glyph the layout measured;
// without, a viewer draws the byte in its own Helvetica of that style.
struct FontPdf {
    StileCarattere stile = StileCarattere::Normale;
    double dimensione = 0;               // points
    std::array<double, 256> larghezze{}; // advances, in 1/1000 of the size
    double ascendente = 0;               // 1/1000 of the size, above the baseline
    double discendente = 0;              // 1/1000 of the size, below it (positive)
    // Shared by the sizes of one font, which then share one embedded subset.
    std::shared_ptr<const ProgrammaFont> programma;
    std::array<std::uint16_t, 256> glifi{}; // of each byte in programma; 0 the missing glyph
};

struct SegnalibroPdf {
    int pagina = 0;     // 0-based page it opens, shown whole
    std::string titolo; // UTF-8
};

struct ErroreScritturaPdf : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a PDF goes while it is written: each object as soon as it is finished, long ones in
// pieces, so that what the writer holds does not grow with the pages. Scrivi throws to report a
// failed write; the document is then given up.
class UscitaPdf
{
public:
    virtual ~UscitaPdf();
    virtual void Scrivi(std::string_view byte) = 0;
};

// The whole PDF in memory.
class UscitaPdfInMemoria : public UscitaPdf
{
public:
    void Scrivi(std::string_view byte) override { testo_.append(byte); }
    std::string& Testo() { return testo_; }

private:
    std::string testo_;
};

// One document per writer: once it is closed, or once its output has thrown, every call that
// would change it throws std::logic_error.
class ScritturaPdf
{
public:
    // Every page has this size in points. livello: zlib's compression level of the pages.
    // The document goes to uscita as it is written (uscita must outlive the writer); without
    // one it is kept in memory, and Chiudi gives it.
    ScritturaPdf(double larghezza, double altezza, int livello = LivelloPredefinito,
                 UscitaPdf* uscita = nullptr);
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

    // The structure a reader of the document follows (a screen reader): the texts from now
    // on are one new element of this kind; while Arredo is on, they are the page's furniture,
    // outside the structure, and the element they interrupt goes on after.
    void NuovoElemento(ParteTesto parte);
    void Arredo(bool si) { arredo_ = si; }

    // The pages labelled 1, 2, 3… for a viewer, as a booklet numbers them in its footers.
    void NumeriDiPagina() { numeri_ = true; }

    // Windows-1252 bytes, written as they are, with the left end of their baseline at (x, y):
    // points from the bottom-left corner of the page. font: an index NuovoFont gave.
    void Testo(int font, double x, double y, std::string_view byte);

    // Ends the document: its fonts, its outline (shown when the document opens, when given)
    // and its title (none when empty) go after the last page. Gives the whole document when
    // it was kept in memory, nothing when it went to an output. With no page begun, nothing
    // at all is written. Throws ErroreScritturaPdf for a bookmark beyond the last page, and
    // then the document stays open.
    std::string Chiudi(const std::string& titolo = {},
                       const std::vector<SegnalibroPdf>& indice = {});

private:
    enum class Stato { Aperto, Chiuso, Interrotto };

    int NuovoOggetto(); // records the offset of an object about to be written
    int OggettoPagina(int pagina) const { return PrimoOggettoPagine + 2 * pagina + 1; }
    void Verifica() const; // the document can still change
    void ScriviTesto(int font, double x, double y, std::string_view byte);
    void Consegna(std::string_view byte);
    void Scarica(); // pezzo_ to the output
    void ScaricaSeGrande()
    {
        if (pezzo_.size() >= PezzoMassimo)
            Scarica();
    }
    void Concludi(const std::string& titolo, const std::vector<SegnalibroPdf>& indice);
    // The fonts' objects; gives the object of each font resource.
    std::vector<int> ScriviFont();
    // The structure tree, the metadata and the output intent; gives what the catalogue adds.
    std::string ScriviStruttura(const std::string& titolo);
    int ScriviFontStandard(std::size_t font);
    void ScriviStream(const std::string& dizionario, const std::string& dati, int livello);

    // 1 the catalogue, 2 the page tree, 3 the resources shared by every page, then for each
    // page its content and itself; the fonts, the outline and the title after the last.
    static constexpr int PrimoOggettoPagine = 4;
    // Long runs (the page tree, the cross-reference table) go out in pieces of about this.
    static constexpr std::size_t PezzoMassimo = 64 * 1024;

    double larghezza_;
    double altezza_;
    std::unique_ptr<UscitaPdfInMemoria> memoria_; // when no output was given
    UscitaPdf* uscita_;
    std::string pezzo_;            // written, not yet handed to uscita_
    std::uint64_t consegnati_ = 0; // bytes handed to uscita_
    unsigned long crc_ = 0;        // of those bytes, for the identifier
    unsigned long adler_ = 1;
    Stato stato_ = Stato::Aperto;
    std::vector<std::uint64_t> posizioni_; // of each object, from 1
    std::vector<FontPdf> font_;
    std::vector<std::bitset<256>> usati_; // the bytes drawn in each font
    // The structure: each element's kind and its first marked text; each marked text's page.
    struct Elemento {
        ParteTesto parte;
        std::uint32_t primo;
    };
    std::vector<Elemento> elementi_;
    std::vector<std::uint32_t> marcati_; // the page of each marked text, in order
    bool nuovo_ = true;                  // the next text begins an element
    ParteTesto parteNuova_ = ParteTesto::Paragrafo;
    bool arredo_ = false;
    bool numeri_ = false;
    int marcatiPagina_ = 0; // marked texts on the current page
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
