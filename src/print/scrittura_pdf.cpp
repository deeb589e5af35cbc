/*
 * Writes a tagged PDF/A document in one forward pass, through an output object that only ever
 * receives the next bytes. Testo adds operators to the open page's content, FinisciPagina
 * compresses it and hands it over, and Chiudi writes what depends on the whole document: fonts,
 * bookmarks, structure tree, catalogue, page tree and cross-reference stream. Pending bytes gather
 * in pezzo_, and an object's offset is the count handed over plus what is pending there. Fonts
 * must be registered before text uses them and a page begun before text is added. A failure while
 * writing marks the document interrupted, and Verifica then refuses further use.
 */
#include "scrittura_pdf.h"

#include "card/cp1252.h"
#include "profilo_srgb.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

namespace vendrisa
{

namespace
{

const char* NomeBase(StileCarattere s)
{
    switch (s) {
    case StileCarattere::Grassetto:
        return "Helvetica-Bold";
    case StileCarattere::Corsivo:
        return "Helvetica-Oblique";
    case StileCarattere::Normale:
        break;
    }
    return "Helvetica";
}

// Digits come out lowest first and are then appended in reverse: 305 is stored as 5, 0, 3. The
// do-while makes zero write one digit, and 24 places are enough for the 20 digits of the largest
// 64-bit value.
void Intero(std::string& s, std::uint64_t v)
{
    char cifre[24];
    int n = 0;
    do {
        cifre[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0)
        s += cifre[--n];
}

// The generation is always 0, as in the object headers of NuovoOggetto and the offset entries of
// the cross-reference stream.
void Riferimento(std::string& s, int oggetto)
{
    Intero(s, static_cast<std::uint64_t>(oggetto));
    s += " 0 R";
}

// v with at most decimali (0 to 4) decimals, without trailing zeros.
void Numero(std::string& s, double v, int decimali)
{
    // decimali indexes this table unchecked, so it must stay within 0 to 4. With 3 decimals,
    // -12.05 is scaled to 12050, split into 12 and 50, the 50 cut to 5 with two digits left, and
    // written as -12.05.
    static constexpr double Scala[] = {1, 10, 100, 1000, 10000};
    const double scala = Scala[decimali];
    double a = std::round(std::fabs(v) * scala);
    // The comparison is negated because a NaN compares false with everything. Such values are
    // written as 0, which also keeps the cast to an integer below within its range.
    if (!(a < 9e15)) // beyond what a reader takes, or not a number
        a = 0;
    auto n = static_cast<std::uint64_t>(a);
    // The sign depends on the rounded value, so -0.0001 with 3 decimals gives 0 and not -0.
    if (v < 0 && n != 0)
        s += '-';
    const auto divisore = static_cast<std::uint64_t>(scala);
    Intero(s, n / divisore);
    std::uint64_t frazione = n % divisore;
    if (frazione == 0)
        return;
    int cifre = decimali;
    while (frazione % 10 == 0) {
        frazione /= 10;
        --cifre;
    }
    s += '.';
    char buf[8];
    // Filled from the right over exactly cifre places, which keeps the zeros after the point: 5
    // with two digits becomes 05.
    for (int i = cifre - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + frazione % 10);
        frazione /= 10;
    }
    s.append(buf, static_cast<std::size_t>(cifre));
}

const char Esadecimali[] = "0123456789ABCDEF";

// The cross-reference entry of an object kept in an object stream: the flag, the stream's
// number shifted by 16, the object's place in it.
constexpr std::uint64_t InFlusso = std::uint64_t(1) << 63;

// The tag serves both the marked text in the page and its structure element, so the two agree.
const char* Etichetta(ParteTesto p)
{
    switch (p) {
    case ParteTesto::Titolo:
        return "/H1";
    case ParteTesto::Etichetta:
        return "/H2";
    case ParteTesto::Paragrafo:
        break;
    }
    return "/P";
}

// UTF-8 as XML text: the markup characters escaped, controls as blanks, invalid bytes U+FFFD.
std::string TestoXml(std::string_view utf8)
{
    std::string r;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        const std::size_t n = DecodificaUtf8(utf8, i, c);
        // An undecodable byte is skipped by itself, so the loop moves on even when the decoder
        // returns 0, and decoding resumes at the next byte.
        i += n == 0 ? 1 : n;
        if (n == 0)
            c = U'\uFFFD';
        // XML 1.0 forbids most of these characters even in escaped form, and a single one would
        // make the whole metadata packet malformed. Tabs and line ends become blanks as well.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF)
            c = U' ';
        if (c == '&')
            r += "&amp;";
        else if (c == '<')
            r += "&lt;";
        else if (c == '>')
            r += "&gt;";
        else
            AggiungiUtf8(r, c);
    }
    return r;
}

// The binary comment tells transfer programs the file is not text.
const char Intestazione[] = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";

} // namespace

// Builds a hexadecimal string of UTF-16 units, high byte first, after the FEFF byte order mark;
// "A" gives <FEFF0041>. The hexadecimal form spares escaping brackets and backslashes.
std::string TestoPdfUtf16(std::string_view utf8)
{
    std::string r = "<FEFF";
    auto unita = [&r](unsigned u) {
        r += Esadecimali[(u >> 12) & 0xF];
        r += Esadecimali[(u >> 8) & 0xF];
        r += Esadecimali[(u >> 4) & 0xF];
        r += Esadecimali[u & 0xF];
    };
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        const std::size_t n = DecodificaUtf8(utf8, i, c);
        if (n == 0) {
            c = U'\uFFFD';
            i += 1;
        } else {
            i += n;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
            c = U' ';
        // Characters above the 16-bit range become a surrogate pair. For U+1F600, v is F600, its
        // upper bits 3D give D83D and its lower ten bits 200 give DE00.
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            unita(0xD800 + static_cast<unsigned>(v >> 10));
            unita(0xDC00 + static_cast<unsigned>(v & 0x3FF));
        } else {
            unita(static_cast<unsigned>(c));
        }
    }
    r += '>';
    return r;
}

// One deflate state serves all the pages: it is allocated once and reset for each page. It owns
// memory inside zlib, hence no copies.
struct ScritturaPdf::Compressore {
    z_stream z{};
    explicit Compressore(int livello)
    {
        if (deflateInit(&z, livello) != Z_OK)
            throw std::bad_alloc();
    }
    ~Compressore() { deflateEnd(&z); }
    Compressore(const Compressore&) = delete;
    Compressore& operator=(const Compressore&) = delete;

    void Comprimi(const std::string& da, std::string& a)
    {
        deflateReset(&z);
        // The bound holds for the whole input in one call, so deflate with Z_FINISH must end the
        // stream at once, and any other result is an error. The string is cut to the real length
        // afterwards.
        a.resize(deflateBound(&z, static_cast<uLong>(da.size())));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(da.data()));
        z.avail_in = static_cast<uInt>(da.size());
        z.next_out = reinterpret_cast<Bytef*>(a.data());
        z.avail_out = static_cast<uInt>(a.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            throw ErroreScritturaPdf("compressione di una pagina non riuscita");
        a.resize(z.total_out);
    }
};

UscitaPdf::~UscitaPdf() = default;

// Without an output the writer owns one in memory, whose text Chiudi returns; a given one is kept
// as a plain pointer and must outlive the writing. Members are initialised in declaration order,
// so memoria_ has to be declared before uscita_, which reads it.
ScritturaPdf::ScritturaPdf(double larghezza, double altezza, int livello, UscitaPdf* uscita)
    : larghezza_(larghezza), altezza_(altezza),
      memoria_(uscita ? nullptr : std::make_unique<UscitaPdfInMemoria>()),
      uscita_(uscita ? uscita : memoria_.get()), zlib_(std::make_unique<Compressore>(livello))
{
    // Handed over with the first page: a document without pages writes nothing.
    pezzo_ = Intestazione;
    // Entry n - 1 holds the position of object n. The first entries are reserved because every
    // page refers to the page tree and the resources, objects 2 and 3, long before Concludi writes
    // them and fills in their offsets.
    posizioni_.assign(PrimoOggettoPagine - 1, 0);
}

ScritturaPdf::~ScritturaPdf() = default;

// Both states are final. After an interruption part of an object may already be with the output
// and cannot be taken back, so the document cannot be resumed.
void ScritturaPdf::Verifica() const
{
    if (stato_ == Stato::Chiuso)
        throw std::logic_error("ScritturaPdf: il documento è già chiuso");
    if (stato_ == Stato::Interrotto)
        throw std::logic_error("ScritturaPdf: il documento è stato interrotto da un errore");
}

// Checksums and count follow exactly the bytes passed on: the count gives the object offsets, and
// all three make the file identifier. They change before the write, so after a failed Scrivi they
// no longer match the output; the writing methods then mark the document interrupted.
void ScritturaPdf::Consegna(std::string_view byte)
{
    const auto* dati = reinterpret_cast<const Bytef*>(byte.data());
    crc_ = crc32_z(crc_, dati, byte.size());
    adler_ = adler32_z(adler_, dati, byte.size());
    consegnati_ += byte.size();
    uscita_->Scrivi(byte);
}

// Has to run before compressed data goes straight to Consegna, or the data would overtake the
// object header still waiting in pezzo_.
void ScritturaPdf::Scarica()
{
    if (pezzo_.empty())
        return;
    Consegna(pezzo_);
    pezzo_.clear();
}

// Records the offset before the header is appended: with 1000 bytes handed over and 200 pending,
// the object starts at 1200. The caller writes the body and its endobj. Until another entry is
// added, posizioni_.size() is the number of this object, which callers use to refer back to it.
int ScritturaPdf::NuovoOggetto()
{
    posizioni_.push_back(consegnati_ + pezzo_.size());
    const int n = static_cast<int>(posizioni_.size());
    Intero(pezzo_, static_cast<std::uint64_t>(n));
    pezzo_ += " 0 obj\n";
    return n;
}

// Returns the 0-based index that Testo takes; nothing is written until the document closes. font_
// and usati_ run in parallel, and a failure between the two insertions would leave them out of
// step, so it interrupts the document.
int ScritturaPdf::NuovoFont(const FontPdf& font)
{
    Verifica();
    try {
        font_.push_back(font);
        usati_.emplace_back();
    } catch (...) {
        stato_ = Stato::Interrotto;
        throw;
    }
    return static_cast<int>(font_.size()) - 1;
}

// Finishes a page still open, so pages need no explicit end. The font is forgotten because each
// content stream must select its own, and the marked text numbers restart because they count per
// page. The current structure element is kept: a paragraph can run on over a page break.
void ScritturaPdf::IniziaPagina()
{
    Verifica();
    if (aperta_)
        FinisciPagina();
    aperta_ = true;
    ++pagine_;
    contenuto_.clear();
    fontCorrente_ = -1;
    testi_ = false;
    marcatiPagina_ = 0;
}

// Only notes the request; the element is created with the next text that is not furniture. Two
// calls with no such text between them leave one element with the later part, and no element is
// ever empty, which ScriviStruttura relies on when it reads an element's first text.
void ScritturaPdf::NuovoElemento(ParteTesto parte)
{
    nuovo_ = true;
    parteNuova_ = parte;
}

void ScritturaPdf::Testo(int font, double x, double y, std::string_view byte)
{
    Verifica();
    // A wrong index is reported before anything is appended, so the document stays usable. Text
    // with no page open, or with no bytes, is dropped silently, and a pending new element then
    // waits for the next text.
    if (font < 0 || static_cast<std::size_t>(font) >= font_.size())
        throw std::logic_error("ScritturaPdf: font " + std::to_string(font) + " inesistente");
    if (!aperta_ || byte.empty())
        return;
    // Half a text operator would spoil the rest of the page.
    try {
        ScriviTesto(font, x, y, byte);
    } catch (...) {
        stato_ = Stato::Interrotto;
        throw;
    }
}

// With font 0 at size 10, the first text "a(b" of a paragraph at 72, 700.5 becomes BT, /F1 10 Tf,
// /P<</MCID 0>>BDC, 1 0 0 1 72 700.5 Tm(a\(b)Tj, EMC. The marks open and close inside the text
// object, which stays open until FinisciPagina adds ET.
void ScritturaPdf::ScriviTesto(int font, double x, double y, std::string_view byte)
{
    std::string& c = contenuto_;
    if (!testi_) {
        c += "BT\n";
        testi_ = true;
    }
    if (font != fontCorrente_) {
        c += "/F";
        Intero(c, static_cast<std::uint64_t>(font + 1));
        c += ' ';
        Numero(c, font_[static_cast<std::size_t>(font)].dimensione, 4);
        c += " Tf\n";
        fontCorrente_ = font;
    }
    // Each text marked as the page's furniture or as a part of its element.
    if (arredo_) {
        // Furniture takes no number and no entry in marcati_, so it stays out of the structure
        // tree and does not use up a pending new element.
        c += "/Artifact<</Type/Pagination>>BDC\n";
    } else {
        // The empty check gives an element to text that arrives before any NuovoElemento. The
        // element keeps the index its first text is about to take in marcati_, so it must be added
        // before the text is.
        if (nuovo_ || elementi_.empty()) {
            elementi_.push_back({parteNuova_, static_cast<std::uint32_t>(marcati_.size())});
            nuovo_ = false;
        }
        // One entry per marked text, holding its 0-based page. Pages only grow, so texts of one
        // page are adjacent and ScriviStruttura can work out their numbers again without storing
        // them.
        marcati_.push_back(static_cast<std::uint32_t>(pagine_ - 1));
        c += Etichetta(elementi_.back().parte);
        c += "<</MCID ";
        Intero(c, static_cast<std::uint64_t>(marcatiPagina_++));
        c += ">>BDC\n";
    }
    // Sets the position absolutely, so it does not depend on how far a reader advanced after the
    // previous text.
    c += "1 0 0 1 ";
    Numero(c, x, 3);
    c += ' ';
    Numero(c, y, 3);
    c += " Tm";
    // With an embedded font too, one byte a code, the byte itself: the font gives its glyph
    // and its character.
    std::bitset<256>* usati = font_[static_cast<std::size_t>(font)].programma
                                  ? &usati_[static_cast<std::size_t>(font)]
                                  : nullptr;
    c += '(';
    // The bytes drawn are noted for embedded fonts alone; ScriviFont later limits the subset, the
    // widths and the character map to them.
    for (const char ch : byte) {
        const auto b = static_cast<unsigned char>(ch);
        if (usati)
            usati->set(b);
        if (b == '(' || b == ')' || b == '\\') {
            c += '\\';
            c += ch;
        } else if (b < 0x20 || b == 0x7F) {
            // Octal, so that no reader takes a line end or a control for what it is not.
            c += '\\';
            // Always three digits, so that a digit following in the text is not read as part of
            // the code: a line feed, 10, gives \012.
            c += static_cast<char>('0' + (b >> 6));
            c += static_cast<char>('0' + ((b >> 3) & 7));
            c += static_cast<char>('0' + (b & 7));
        } else {
            c += ch;
        }
    }
    c += ")Tj\nEMC\n";
}

void ScritturaPdf::FinisciPagina()
{
    Verifica();
    if (!aperta_)
        return;
    aperta_ = false;
    try {
        if (testi_)
            contenuto_ += "ET\n";
        // A page without text still gets a content stream, compressed from nothing, so every page
        // takes the same two objects.
        zlib_->Comprimi(contenuto_, compresso_);
        contenuto_.clear();

        // A page takes two consecutive numbers, content then page, and no other object is numbered
        // until the last page is finished. Page p is therefore object PrimoOggettoPagine + 2p + 1;
        // writing anything else between pages would break the references to them.
        NuovoOggetto();
        pezzo_ += "<</Length ";
        Intero(pezzo_, compresso_.size());
        pezzo_ += "/Filter/FlateDecode>>stream\n";
        Scarica();
        Consegna(compresso_);
        pezzo_ += "\nendstream\nendobj\n";
        // Read before the next NuovoOggetto, while the last number is still that of the content
        // stream.
        const int contenuto = static_cast<int>(posizioni_.size());
        NuovoOggetto();
        pezzo_ += "<</Type/Page/Parent 2 0 R/Resources 3 0 R/StructParents ";
        // The page's index is the key under which the parent tree lists the elements of its texts.
        Intero(pezzo_, static_cast<std::uint64_t>(pagine_ - 1));
        pezzo_ += "/Tabs/S/Contents ";
        Riferimento(pezzo_, contenuto);
        pezzo_ += ">>\nendobj\n";
        Scarica();
    } catch (...) {
        stato_ = Stato::Interrotto;
        throw;
    }
}

// Compresses before the object is begun and adds exactly one object, so a caller can predict its
// number as posizioni_.size() + 1 or read it afterwards as posizioni_.size(). The dictionary
// passed in must leave out the length and the filter. The buffer compresso_ is overwritten.
void ScritturaPdf::ScriviStream(const std::string& dizionario, const std::string& dati, int livello)
{
    uLongf n = compressBound(static_cast<uLong>(dati.size()));
    compresso_.resize(n);
    if (compress2(reinterpret_cast<Bytef*>(compresso_.data()), &n,
                  reinterpret_cast<const Bytef*>(dati.data()), static_cast<uLong>(dati.size()),
                  livello) != Z_OK)
        throw ErroreScritturaPdf("compressione non riuscita");
    compresso_.resize(n);
    NuovoOggetto();
    pezzo_ += "<<";
    pezzo_ += dizionario;
    pezzo_ += "/Length ";
    Intero(pezzo_, compresso_.size());
    pezzo_ += "/Filter/FlateDecode>>stream\n";
    Scarica();
    Consegna(compresso_);
    pezzo_ += "\nendstream\nendobj\n";
}

// Writes the colour profile, the metadata and the structure tree as objects and returns the
// catalogue entries that point to them. It must run between objects, never while one is half
// written in pezzo_.
std::string ScritturaPdf::ScriviStruttura(const std::string& titolo)
{
    std::string& u = pezzo_;
    // The colours are sRGB (all of them black), as the output intent says.
    ScriviStream("/N 3", ProfiloSrgb(), 6);
    const int profilo = static_cast<int>(posizioni_.size());

    // The metadata an archive reads: PDF/A-2u, the title of the document info, the language.
    std::string xmp = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                      "<rdf:Description rdf:about=\"\" "
                      "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                      "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>U</pdfaid:conformance>\n"
                      "</rdf:Description>\n"
                      "<rdf:Description rdf:about=\"\" "
                      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    if (!titolo.empty()) {
        xmp += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">";
        xmp += TestoXml(titolo);
        xmp += "</rdf:li></rdf:Alt></dc:title>\n";
    }
    xmp += "<dc:language><rdf:Bag><rdf:li>it-IT</rdf:li></rdf:Bag></dc:language>\n"
           "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>";
    const int metadati = NuovoOggetto();
    // Stored without a filter, so the metadata can be read by scanning the plain bytes of the
    // file.
    u += "<</Type/Metadata/Subtype/XML/Length ";
    Intero(u, xmp.size());
    u += ">>stream\n";
    u += xmp;
    u += "\nendstream\nendobj\n";
    Scarica();

    // The tree: the document, its elements in reading order, each with its marked texts;
    // the parent tree gives each page's texts their elements.
    const int radice = static_cast<int>(posizioni_.size()) + 1;
    // All numbers are fixed before anything refers to them. If 20 objects exist and there are 3
    // elements, the root is 21, the document 22, the elements 23 to 25 and the parent tree 26. The
    // root is written next, and the loop below reserves the other five, so no object may be added
    // in between.
    const int documento = radice + 1;
    const int primoElemento = documento + 1;
    const int albero = primoElemento + static_cast<int>(elementi_.size());
    NuovoOggetto();
    u += "<</Type/StructTreeRoot/K ";
    Riferimento(u, documento);
    u += "/ParentTree ";
    Riferimento(u, albero);
    u += "/ParentTreeNextKey ";
    Intero(u, static_cast<std::uint64_t>(pagine_));
    u += ">>\nendobj\n";
    // The document, the elements and the parent tree are numbered here and written, compressed,
    // into object streams after: the document and the parent tree in one, the elements a batch
    // at a time.
    for (std::size_t o = 0; o < elementi_.size() + 2; ++o)
        posizioni_.push_back(0);
    std::string figli = "<</Type/StructElem/S/Document/P ";
    Riferimento(figli, radice);
    figli += "/K[";
    for (std::size_t e = 0; e < elementi_.size(); ++e) {
        if (e > 0)
            figli += (e % 10 == 0) ? '\n' : ' ';
        Riferimento(figli, primoElemento + static_cast<int>(e));
    }
    figli += "]>>\n";
    // The number of each marked text on its page.
    std::vector<std::uint32_t> mcid(marcati_.size());
    // Repeats the count ScriviTesto made: texts on pages 0, 0, 1, 1, 1 get the numbers 0, 1, 0, 1,
    // 2.
    for (std::size_t m = 0; m < marcati_.size(); ++m)
        mcid[m] = (m > 0 && marcati_[m] == marcati_[m - 1]) ? mcid[m - 1] + 1 : 0;
    std::string genitori = "<</Nums[";
    std::size_t e = 0;
    // Walks texts and elements together; e moves on when the next element's first text is reached.
    // With those five texts and elements 23 and 24 starting at texts 0 and 3, page 0 lists 23, 23
    // and page 1 lists 23, 24, 24. The position in a page's list is the text's number there.
    for (std::size_t m = 0; m < marcati_.size(); ++m) {
        while (e + 1 < elementi_.size() && elementi_[e + 1].primo <= m)
            ++e;
        if (m == 0 || marcati_[m] != marcati_[m - 1]) {
            if (m > 0)
                genitori += "]\n";
            Intero(genitori, marcati_[m]);
            genitori += '[';
        } else {
            genitori += ' ';
        }
        Riferimento(genitori, primoElemento + static_cast<int>(e));
    }
    if (!marcati_.empty())
        genitori += ']';
    genitori += "]>>\n";
    {
        // An object stream opens with pairs of object number and offset, the offsets counted from
        // the end of this index, whose length is /First. The document lies at 0 and the parent
        // tree right after it.
        std::string indice;
        Intero(indice, static_cast<std::uint64_t>(documento));
        indice += " 0 ";
        Intero(indice, static_cast<std::uint64_t>(albero));
        indice += ' ';
        Intero(indice, figli.size());
        indice += ' ';
        const auto flusso = static_cast<std::uint64_t>(posizioni_.size() + 1);
        ScriviStream("/Type/ObjStm/N 2/First " + std::to_string(indice.size()),
                     indice + figli + genitori, 6);
        // These entries replace the zeros reserved above. Stream 30 and place 1 are kept as the
        // flag, 30 shifted by 16, and 1; Concludi takes them apart again.
        posizioni_[static_cast<std::size_t>(documento) - 1] = InFlusso | (flusso << 16);
        posizioni_[static_cast<std::size_t>(albero) - 1] = InFlusso | (flusso << 16) | 1;
    }

    // With at most 256 elements a stream, the place runs from 0 to 255 and fits well inside the 16
    // bits below the stream's number.
    constexpr std::size_t Lotto = 256;
    std::string indice, corpo;
    for (std::size_t inizio = 0; inizio < elementi_.size(); inizio += Lotto) {
        const std::size_t quanti = std::min(Lotto, elementi_.size() - inizio);
        indice.clear();
        corpo.clear();
        for (std::size_t e = inizio; e < inizio + quanti; ++e) {
            Intero(indice, static_cast<std::uint64_t>(primoElemento) + e);
            indice += ' ';
            Intero(indice, corpo.size());
            indice += ' ';
            // An element's texts run from its first to just before the next element's first, or to
            // the end of the list for the last one.
            const std::size_t fine =
                e + 1 < elementi_.size() ? elementi_[e + 1].primo : marcati_.size();
            const std::size_t primo = elementi_[e].primo;
            corpo += "<</Type/StructElem/S";
            corpo += Etichetta(elementi_[e].parte);
            corpo += "/P ";
            Riferimento(corpo, documento);
            corpo += "/Pg ";
            Riferimento(corpo, OggettoPagina(static_cast<int>(marcati_[primo])));
            corpo += "/K[";
            for (std::size_t m = primo; m < fine; ++m) {
                if (m > primo)
                    corpo += ' ';
                // A bare number means a text on the page named by /Pg, that of the element's first
                // text; a text on another page needs a reference naming its own page. Texts 4 and
                // 5 on one page and 0 on the next give two numbers and one such reference.
                if (marcati_[m] == marcati_[primo]) {
                    Intero(corpo, mcid[m]);
                } else {
                    corpo += "<</Type/MCR/Pg ";
                    Riferimento(corpo, OggettoPagina(static_cast<int>(marcati_[m])));
                    corpo += "/MCID ";
                    Intero(corpo, mcid[m]);
                    corpo += ">>";
                }
            }
            corpo += "]>>\n";
        }
        const auto flusso = static_cast<std::uint64_t>(posizioni_.size() + 1);
        ScriviStream("/Type/ObjStm/N " + std::to_string(quanti) + "/First " +
                         std::to_string(indice.size()),
                     indice + corpo, 6);
        for (std::size_t k = 0; k < quanti; ++k)
            posizioni_[static_cast<std::size_t>(primoElemento) - 1 + inizio + k] =
                InFlusso | (flusso << 16) | k;
    }

    std::string catalogo = "/Lang(it-IT)/MarkInfo<</Marked true>>/StructTreeRoot ";
    Riferimento(catalogo, radice);
    catalogo += "/Metadata ";
    Riferimento(catalogo, metadati);
    catalogo += "/OutputIntents[<</Type/OutputIntent/S/GTS_PDFA1"
                "/OutputConditionIdentifier(sRGB IEC61966-2.1)/Info(sRGB IEC61966-2.1)"
                "/DestOutputProfile ";
    Riferimento(catalogo, profilo);
    catalogo += ">>]";
    return catalogo;
}

// Returns one object number per font, in the order of font_, for the resource dictionary. A number
// of 0 means not written yet, which is how the later loop passes over standard fonts and sizes
// already handled with their program.
std::vector<int> ScritturaPdf::ScriviFont()
{
    std::string& u = pezzo_;
    std::vector<int> oggetti(font_.size(), 0);
    for (std::size_t i = 0; i < font_.size(); ++i) {
        if (!font_[i].programma)
            oggetti[i] = ScriviFontStandard(i);
    }
    // The codes of every embedded font: one byte each, the byte its CID.
    int codifica = 0;
    for (const FontPdf& f : font_) {
        // Written at the first embedded font and shared by the rest; a document with standard
        // fonts alone has none.
        if (f.programma && codifica == 0) {
            ScriviStream("/Type/CMap/CMapName/Vendrisa-Byte-H"
                         "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>",
                         "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                         "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>def\n"
                         "/CMapName/Vendrisa-Byte-H def\n/CMapType 1 def\n"
                         "1 begincodespacerange\n<00><FF>\nendcodespacerange\n"
                         "1 begincidrange\n<00><FF>0\nendcidrange\n"
                         "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n",
                         6);
            codifica = static_cast<int>(posizioni_.size());
        }
    }
    // Each program once, for all the sizes that draw with it: what every one drew.
    for (std::size_t primo = 0; primo < font_.size(); ++primo) {
        const ProgrammaFont* programma = font_[primo].programma.get();
        if (!programma || oggetti[primo] != 0)
            continue;
        std::vector<std::size_t> gruppo;
        std::bitset<256> usati;
        // Sizes are grouped by the program object they share, not by comparing contents. The glyph
        // table is taken from the first of the group, so all of them must map bytes to glyphs
        // alike.
        for (std::size_t i = primo; i < font_.size(); ++i) {
            if (font_[i].programma.get() == programma) {
                gruppo.push_back(i);
                usati |= usati_[i];
            }
        }
        const std::array<std::uint16_t, 256>& glifi = font_[primo].glifi;

        // Glyph 0 first, as a font needs; a byte the font has no glyph for draws a copy of
        // it, the one the layout measured, and never glyph 0 itself, which a reader may
        // replace with a glyph of its own.
        std::vector<std::uint16_t> elenco = {0};
        std::array<std::uint16_t, 256> nuovo{};
        bool mancante = false;
        for (int b = 0; b < 256; ++b)
            mancante = mancante || (usati[static_cast<std::size_t>(b)] && glifi[b] == 0);
        if (mancante)
            elenco.push_back(0);
        std::vector<std::uint16_t> altri;
        for (int b = 0; b < 256; ++b) {
            if (usati[static_cast<std::size_t>(b)] && glifi[b] != 0)
                altri.push_back(glifi[b]);
        }
        // Sorted for the binary search below and without repeats, since several bytes may share a
        // glyph.
        std::sort(altri.begin(), altri.end());
        altri.erase(std::unique(altri.begin(), altri.end()), altri.end());
        elenco.insert(elenco.end(), altri.begin(), altri.end());
        // A glyph's place in elenco becomes its number in the subset. If the drawn bytes map to
        // glyphs 36, 37 and 0, elenco is 0, 0, 36, 37 and the bytes become 2, 3 and 1. The search
        // skips the leading zeros, and bytes not drawn stay at 0.
        for (int b = 0; b < 256; ++b) {
            if (!usati[static_cast<std::size_t>(b)])
                continue;
            nuovo[b] = glifi[b] == 0 ? 1
                                     : static_cast<std::uint16_t>(
                                           std::lower_bound(elenco.begin() + (mancante ? 2 : 1),
                                                            elenco.end(), glifi[b]) -
                                           elenco.begin());
        }
        const std::string file = Sottoinsieme(*programma, elenco);
        const MisureTtf m = Misure(*programma);

        // A subset is named with six capitals before its font's name, here from what it holds.
        unsigned long firma = crc32(0L, Z_NULL, 0);
        firma = crc32_z(firma, reinterpret_cast<const Bytef*>(file.data()), file.size());
        std::string nome;
        // Six digits in base 26, lowest first: a checksum of 27 would give BBAAAA. The same subset
        // always gets the same name, which keeps the file reproducible.
        for (int k = 0; k < 6; ++k) {
            nome += static_cast<char>('A' + firma % 26);
            firma /= 26;
        }
        nome += '+';
        nome += programma->nome;

        ScriviStream("/Length1 " + std::to_string(file.size()), file, 6);
        const int programmaOggetto = static_cast<int>(posizioni_.size());

        // Two bytes for each code, high byte first: byte 65 drawn as glyph 2 puts 0 at position
        // 130 and 2 at 131.
        std::string mappa(512, '\0');
        for (int b = 0; b < 256; ++b) {
            mappa[2 * static_cast<std::size_t>(b)] = static_cast<char>(nuovo[b] >> 8);
            mappa[2 * static_cast<std::size_t>(b) + 1] = static_cast<char>(nuovo[b] & 0xFF);
        }
        ScriviStream("", mappa, 6);
        const int mappaOggetto = static_cast<int>(posizioni_.size());

        // Each byte copies as the character of the card it stands for.
        std::string cmap = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                           "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                           "1 begincodespacerange\n<00><FF>\nendcodespacerange\n";
        std::vector<int> scritti;
        for (int b = 0; b < 256; ++b) {
            if (usati[static_cast<std::size_t>(b)])
                scritti.push_back(b);
        }
        // A bfchar block may hold at most 100 entries, so 250 codes are written as blocks of 100,
        // 100 and 50.
        for (std::size_t k = 0; k < scritti.size(); k += 100) {
            const std::size_t fine = std::min(scritti.size(), k + 100);
            Intero(cmap, fine - k);
            cmap += " beginbfchar\n";
            for (std::size_t j = k; j < fine; ++j) {
                const auto b = static_cast<unsigned>(scritti[j]);
                const auto c =
                    static_cast<unsigned>(CarattereDaByte(static_cast<unsigned char>(b)));
                cmap += "<";
                cmap += Esadecimali[b >> 4];
                cmap += Esadecimali[b & 0xF];
                cmap += "><";
                for (int sh = 12; sh >= 0; sh -= 4)
                    cmap += Esadecimali[(c >> sh) & 0xF];
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
        ScriviStream("", cmap, 6);
        const int cmapOggetto = static_cast<int>(posizioni_.size());

        const int descrittore = NuovoOggetto();
        u += "<</Type/FontDescriptor/FontName/";
        u += nome;
        u += m.angoloCorsivo != 0 ? "/Flags 68" : "/Flags 4";
        u += "/FontBBox[";
        for (const int v : {m.xMin, m.yMin, m.xMax, m.yMax}) {
            Numero(u, v, 0);
            u += ' ';
        }
        // Turns the blank left after the last number into the closing bracket.
        u.back() = ']';
        u += "/ItalicAngle ";
        Numero(u, m.angoloCorsivo, 2);
        u += "/Ascent ";
        Numero(u, m.ascendente, 3);
        u += "/Descent ";
        Numero(u, m.discendente, 3);
        u += "/CapHeight ";
        Numero(u, m.altezzaMaiuscole, 0);
        u += "/StemV 80/FontFile2 ";
        Riferimento(u, programmaOggetto);
        u += ">>\nendobj\n";

        // The sizes share program, descriptor and maps, but each gets its own pair of font objects
        // because the widths measured differ from size to size.
        for (const std::size_t i : gruppo) {
            const FontPdf& f = font_[i];
            const int cid = NuovoOggetto();
            u += "<</Type/Font/Subtype/CIDFontType2/BaseFont/";
            u += nome;
            u += "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                 "/FontDescriptor ";
            Riferimento(u, descrittore);
            u += "/CIDToGIDMap ";
            Riferimento(u, mappaOggetto);
            // The advances the layout measured, of the bytes drawn.
            u += "/W[";
            // Consecutive codes share one list headed by the first: 65, 66, 67 and 70 give
            // 65[three widths] and 70[one width].
            for (std::size_t k = 0; k < scritti.size();) {
                std::size_t fine = k + 1;
                while (fine < scritti.size() && scritti[fine] == scritti[fine - 1] + 1)
                    ++fine;
                Intero(u, static_cast<std::uint64_t>(scritti[k]));
                u += '[';
                for (std::size_t j = k; j < fine; ++j) {
                    if (j > k)
                        u += ' ';
                    Numero(u, f.larghezze[static_cast<std::size_t>(scritti[j])], 3);
                }
                u += ']';
                k = fine;
            }
            u += "]>>\nendobj\n";
            // Pages select this outer font, not the descendant. Storing its number also makes the
            // outer loop skip this size.
            oggetti[i] = NuovoOggetto();
            u += "<</Type/Font/Subtype/Type0/BaseFont/";
            u += nome;
            u += "/Encoding ";
            Riferimento(u, codifica);
            u += "/DescendantFonts[";
            Riferimento(u, cid);
            u += "]/ToUnicode ";
            Riferimento(u, cmapOggetto);
            u += ">>\nendobj\n";
            ScaricaSeGrande();
        }
    }
    return oggetti;
}

int ScritturaPdf::ScriviFontStandard(std::size_t i)
{
    // The font with its descriptor, so that a viewer places the text as measured.
    std::string& u = pezzo_;
    const FontPdf& f = font_[i];
    const int descrittore = NuovoOggetto();
    const bool corsivo = f.stile == StileCarattere::Corsivo;
    const bool grassetto = f.stile == StileCarattere::Grassetto;
    u += "<</Type/FontDescriptor/FontName/";
    u += NomeBase(f.stile);
    // Non-symbolic, italic when oblique.
    u += corsivo ? "/Flags 96" : "/Flags 32";
    u += grassetto ? "/FontBBox[-170 -228 1003 962]"
                   : (corsivo ? "/FontBBox[-170 -225 1116 931]" : "/FontBBox[-166 -225 1000 931]");
    u += corsivo ? "/ItalicAngle -12" : "/ItalicAngle 0";
    u += "/Ascent ";
    Numero(u, f.ascendente, 3);
    u += "/Descent ";
    // Negated, because a PDF descriptor expects a negative number for a depth below the baseline.
    Numero(u, -f.discendente, 3);
    u += "/CapHeight 718/StemV ";
    u += grassetto ? "140" : "88";
    u += ">>\nendobj\n";
    const int font = NuovoOggetto();
    u += "<</Type/Font/Subtype/Type1/BaseFont/";
    u += NomeBase(f.stile);
    u += "/Encoding/WinAnsiEncoding/FirstChar 0/LastChar 255/FontDescriptor ";
    Riferimento(u, descrittore);
    u += "/Widths[";
    for (std::size_t b = 0; b < f.larghezze.size(); ++b) {
        if (b > 0)
            u += (b % 16 == 0) ? '\n' : ' ';
        Numero(u, f.larghezze[b], 3);
    }
    u += "]>>\nendobj\n";
    ScaricaSeGrande();
    return font;
}

// Finishes the open page first, whose check also makes a second Chiudi throw. With no pages
// nothing is handed over and the result is empty; it is empty too when the caller supplied the
// output.
std::string ScritturaPdf::Chiudi(const std::string& titolo,
                                 const std::vector<SegnalibroPdf>& indice)
{
    FinisciPagina();
    if (pagine_ > 0) {
        // Checked before any closing object is written and outside the try, so a wrong bookmark
        // leaves the document open and Chiudi can be called again with a corrected list.
        for (const SegnalibroPdf& s : indice) {
            if (s.pagina < 0 || s.pagina >= pagine_)
                throw ErroreScritturaPdf("segnalibro oltre l'ultima pagina");
        }
        try {
            Concludi(titolo, indice);
        } catch (...) {
            stato_ = Stato::Interrotto;
            throw;
        }
    }
    stato_ = Stato::Chiuso;
    // Swapping with an empty container releases the memory, where clear would keep the capacity.
    std::vector<std::uint64_t>().swap(posizioni_);
    std::vector<FontPdf>().swap(font_);
    std::vector<std::bitset<256>>().swap(usati_);
    std::vector<Elemento>().swap(elementi_);
    std::vector<std::uint32_t>().swap(marcati_);
    std::string().swap(pezzo_);
    return memoria_ ? std::move(memoria_->Testo()) : std::string();
}

void ScritturaPdf::Concludi(const std::string& titolo, const std::vector<SegnalibroPdf>& indice)
{
    std::string& u = pezzo_;

    const std::vector<int> fontOggetti = ScriviFont();

    // The outline: every bookmark at the top level, in order.
    int radiceIndice = 0;
    if (!indice.empty()) {
        // The outline root takes the next number and the bookmarks follow it: with 40 objects
        // written the root is 41, and three bookmarks are 42 to 44. Each links to its neighbours
        // by number, so no other object may come between them.
        const int primo = static_cast<int>(posizioni_.size()) + 2;
        const int ultimo = primo + static_cast<int>(indice.size()) - 1;
        radiceIndice = NuovoOggetto();
        u += "<</Type/Outlines/First ";
        Riferimento(u, primo);
        u += "/Last ";
        Riferimento(u, ultimo);
        u += "/Count ";
        Intero(u, indice.size());
        u += ">>\nendobj\n";
        for (std::size_t i = 0; i < indice.size(); ++i) {
            const int n = NuovoOggetto();
            u += "<</Title";
            u += TestoPdfUtf16(indice[i].titolo);
            u += "/Parent ";
            Riferimento(u, radiceIndice);
            if (n > primo) {
                u += "/Prev ";
                Riferimento(u, n - 1);
            }
            if (n < ultimo) {
                u += "/Next ";
                Riferimento(u, n + 1);
            }
            u += "/Dest[";
            Riferimento(u, OggettoPagina(indice[i].pagina));
            u += "/Fit]>>\nendobj\n";
            ScaricaSeGrande();
        }
    }

    int info = 0;
    if (!titolo.empty()) {
        info = NuovoOggetto();
        u += "<</Title";
        u += TestoPdfUtf16(titolo);
        u += ">>\nendobj\n";
    }

    // Called before the catalogue is begun, because it writes objects of its own into the same
    // buffer; only its returned text goes into the catalogue.
    const std::string struttura = ScriviStruttura(titolo);

    // The three objects reserved at the start.
    posizioni_[0] = consegnati_ + u.size();
    u += "1 0 obj\n<</Type/Catalog/Pages 2 0 R";
    u += struttura;
    if (radiceIndice != 0) {
        u += "/Outlines ";
        Riferimento(u, radiceIndice);
        u += "/PageMode/UseOutlines";
    }
    if (info != 0)
        u += "/ViewerPreferences<</DisplayDocTitle true>>";
    if (numeri_)
        u += "/PageLabels<</Nums[0<</S/D>>]>>";
    u += ">>\nendobj\n";

    posizioni_[1] = consegnati_ + u.size();
    // The page size stands here once and the pages inherit it.
    u += "2 0 obj\n<</Type/Pages/MediaBox[0 0 ";
    Numero(u, larghezza_, 3);
    u += ' ';
    Numero(u, altezza_, 3);
    u += "]/Count ";
    Intero(u, static_cast<std::uint64_t>(pagine_));
    u += "/Kids[";
    for (int p = 0; p < pagine_; ++p) {
        if (p > 0)
            u += (p % 10 == 0) ? '\n' : ' ';
        Riferimento(u, OggettoPagina(p));
        ScaricaSeGrande();
    }
    u += "]>>\nendobj\n";

    posizioni_[2] = consegnati_ + u.size();
    u += "3 0 obj\n<</ProcSet[/PDF/Text]/Font<<";
    // The names must follow ScriviTesto, where font index 0 is selected as /F1.
    for (std::size_t i = 0; i < fontOggetti.size(); ++i) {
        u += "/F";
        Intero(u, i + 1);
        u += ' ';
        Riferimento(u, fontOggetti[i]);
    }
    u += ">>>>\nendobj\n";

    // The same cards give the same bytes: the identifier comes from the content, all of it
    // handed over by now.
    Scarica();
    // Eight, eight and sixteen hexadecimal digits, 32 with the terminator still fitting; the masks
    // hold the checksums to 32 bits where unsigned long is wider.
    char id[40];
    std::snprintf(id, sizeof id, "%08lX%08lX%016llX", crc_ & 0xFFFFFFFFUL, adler_ & 0xFFFFFFFFUL,
                  static_cast<unsigned long long>(consegnati_));

    // The cross-reference stream: for each object its offset, or its object stream and its
    // place there; its own entry too.
    const std::uint64_t xref = consegnati_ + u.size();
    // Begun before the entries are collected, so that its own offset is among them. That is also
    // why it does not use ScriviStream, which compresses its data before taking a number.
    NuovoOggetto();
    std::string voci;
    // Eight bytes an entry, high byte first, in the widths 1, 5 and 2 declared by /W. An object at
    // offset 1200 gives 01, then 00 00 00 04 B0, then 00 00.
    auto voce = [&voci](unsigned tipo, std::uint64_t a, unsigned b) {
        voci += static_cast<char>(tipo);
        for (int k = 32; k >= 0; k -= 8)
            voci += static_cast<char>((a >> k) & 0xFF);
        voci += static_cast<char>((b >> 8) & 0xFF);
        voci += static_cast<char>(b & 0xFF);
    };
    // Object 0 heads the list of free objects, with the customary generation 65535; it is also the
    // one added to the count in /Size.
    voce(0, 0, 0xFFFF);
    for (const std::uint64_t p : posizioni_) {
        // Type 2 gives the object stream's number and the place inside it, type 1 a plain offset
        // with generation 0.
        if (p & InFlusso)
            voce(2, (p & ~InFlusso) >> 16, static_cast<unsigned>(p & 0xFFFF));
        else
            voce(1, p, 0);
    }
    uLongf n = compressBound(static_cast<uLong>(voci.size()));
    compresso_.resize(n);
    if (compress2(reinterpret_cast<Bytef*>(compresso_.data()), &n,
                  reinterpret_cast<const Bytef*>(voci.data()), static_cast<uLong>(voci.size()),
                  6) != Z_OK)
        throw ErroreScritturaPdf("compressione non riuscita");
    compresso_.resize(n);
    u += "<</Type/XRef/Size ";
    Intero(u, posizioni_.size() + 1);
    u += "/W[1 5 2]/Root 1 0 R";
    if (info != 0) {
        u += "/Info ";
        Riferimento(u, info);
    }
    u += "/ID[<";
    u += id;
    u += "><";
    u += id;
    u += ">]/Length ";
    Intero(u, compresso_.size());
    u += "/Filter/FlateDecode>>stream\n";
    Scarica();
    Consegna(compresso_);
    u += "\nendstream\nendobj\nstartxref\n";
    Intero(u, xref);
    u += "\n%%EOF\n";
    Scarica();
}

} // namespace vendrisa
