#include "scrittura_pdf.h"

#include "card/cp1252.h"

#include <zlib.h>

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

void Riferimento(std::string& s, int oggetto)
{
    Intero(s, static_cast<std::uint64_t>(oggetto));
    s += " 0 R";
}

// v with at most decimali (0 to 4) decimals, without trailing zeros.
void Numero(std::string& s, double v, int decimali)
{
    static constexpr double Scala[] = {1, 10, 100, 1000, 10000};
    const double scala = Scala[decimali];
    double a = std::round(std::fabs(v) * scala);
    if (!(a < 9e15)) // beyond what a reader takes, or not a number
        a = 0;
    auto n = static_cast<std::uint64_t>(a);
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
    for (int i = cifre - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + frazione % 10);
        frazione /= 10;
    }
    s.append(buf, static_cast<std::size_t>(cifre));
}

const char Esadecimali[] = "0123456789ABCDEF";

// The binary comment tells transfer programs the file is not text.
const char Intestazione[] = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

} // namespace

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

ScritturaPdf::ScritturaPdf(double larghezza, double altezza, int livello, UscitaPdf* uscita)
    : larghezza_(larghezza), altezza_(altezza),
      memoria_(uscita ? nullptr : std::make_unique<UscitaPdfInMemoria>()),
      uscita_(uscita ? uscita : memoria_.get()), zlib_(std::make_unique<Compressore>(livello))
{
    // Handed over with the first page: a document without pages writes nothing.
    pezzo_ = Intestazione;
    posizioni_.assign(PrimoOggettoPagine - 1, 0);
}

ScritturaPdf::~ScritturaPdf() = default;

void ScritturaPdf::Verifica() const
{
    if (stato_ == Stato::Chiuso)
        throw std::logic_error("ScritturaPdf: il documento è già chiuso");
    if (stato_ == Stato::Interrotto)
        throw std::logic_error("ScritturaPdf: il documento è stato interrotto da un errore");
}

void ScritturaPdf::Consegna(std::string_view byte)
{
    const auto* dati = reinterpret_cast<const Bytef*>(byte.data());
    crc_ = crc32_z(crc_, dati, byte.size());
    adler_ = adler32_z(adler_, dati, byte.size());
    consegnati_ += byte.size();
    uscita_->Scrivi(byte);
}

void ScritturaPdf::Scarica()
{
    if (pezzo_.empty())
        return;
    Consegna(pezzo_);
    pezzo_.clear();
}

int ScritturaPdf::NuovoOggetto()
{
    posizioni_.push_back(consegnati_ + pezzo_.size());
    const int n = static_cast<int>(posizioni_.size());
    Intero(pezzo_, static_cast<std::uint64_t>(n));
    pezzo_ += " 0 obj\n";
    return n;
}

int ScritturaPdf::NuovoFont(const FontPdf& font)
{
    Verifica();
    try {
        font_.push_back(font);
    } catch (...) {
        stato_ = Stato::Interrotto;
        throw;
    }
    return static_cast<int>(font_.size()) - 1;
}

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
}

void ScritturaPdf::Testo(int font, double x, double y, std::string_view byte)
{
    Verifica();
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
    c += "1 0 0 1 ";
    Numero(c, x, 3);
    c += ' ';
    Numero(c, y, 3);
    c += " Tm(";
    for (const char ch : byte) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '(' || b == ')' || b == '\\') {
            c += '\\';
            c += ch;
        } else if (b < 0x20 || b == 0x7F) {
            // Octal, so that no reader takes a line end or a control for what it is not.
            c += '\\';
            c += static_cast<char>('0' + (b >> 6));
            c += static_cast<char>('0' + ((b >> 3) & 7));
            c += static_cast<char>('0' + (b & 7));
        } else {
            c += ch;
        }
    }
    c += ")Tj\n";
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
        zlib_->Comprimi(contenuto_, compresso_);
        contenuto_.clear();

        NuovoOggetto();
        pezzo_ += "<</Length ";
        Intero(pezzo_, compresso_.size());
        pezzo_ += "/Filter/FlateDecode>>stream\n";
        Scarica();
        Consegna(compresso_);
        pezzo_ += "\nendstream\nendobj\n";
        const int contenuto = static_cast<int>(posizioni_.size());
        NuovoOggetto();
        pezzo_ += "<</Type/Page/Parent 2 0 R/Resources 3 0 R/Contents ";
        Riferimento(pezzo_, contenuto);
        pezzo_ += ">>\nendobj\n";
        Scarica();
    } catch (...) {
        stato_ = Stato::Interrotto;
        throw;
    }
}

std::string ScritturaPdf::Chiudi(const std::string& titolo,
                                 const std::vector<SegnalibroPdf>& indice)
{
    FinisciPagina();
    if (pagine_ > 0) {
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
    std::vector<std::uint64_t>().swap(posizioni_);
    std::vector<FontPdf>().swap(font_);
    std::string().swap(pezzo_);
    return memoria_ ? std::move(memoria_->Testo()) : std::string();
}

void ScritturaPdf::Concludi(const std::string& titolo, const std::vector<SegnalibroPdf>& indice)
{
    std::string& u = pezzo_;

    // The fonts, each with its descriptor, so that a viewer places the text as measured.
    std::vector<int> fontOggetti;
    for (const FontPdf& f : font_) {
        const int descrittore = NuovoOggetto();
        const bool corsivo = f.stile == StileCarattere::Corsivo;
        const bool grassetto = f.stile == StileCarattere::Grassetto;
        u += "<</Type/FontDescriptor/FontName/";
        u += NomeBase(f.stile);
        // Non-symbolic, italic when oblique.
        u += corsivo ? "/Flags 96" : "/Flags 32";
        u += grassetto
                 ? "/FontBBox[-170 -228 1003 962]"
                 : (corsivo ? "/FontBBox[-170 -225 1116 931]" : "/FontBBox[-166 -225 1000 931]");
        u += corsivo ? "/ItalicAngle -12" : "/ItalicAngle 0";
        u += "/Ascent ";
        Numero(u, f.ascendente, 3);
        u += "/Descent ";
        Numero(u, -f.discendente, 3);
        u += "/CapHeight 718/StemV ";
        u += grassetto ? "140" : "88";
        u += ">>\nendobj\n";
        fontOggetti.push_back(NuovoOggetto());
        u += "<</Type/Font/Subtype/Type1/BaseFont/";
        u += NomeBase(f.stile);
        u += "/Encoding/WinAnsiEncoding/FirstChar 0/LastChar 255/FontDescriptor ";
        Riferimento(u, descrittore);
        u += "/Widths[";
        for (std::size_t i = 0; i < f.larghezze.size(); ++i) {
            if (i > 0)
                u += (i % 16 == 0) ? '\n' : ' ';
            Numero(u, f.larghezze[i], 3);
        }
        u += "]>>\nendobj\n";
        ScaricaSeGrande();
    }

    // The outline: every bookmark at the top level, in order.
    int radiceIndice = 0;
    if (!indice.empty()) {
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

    // The three objects reserved at the start.
    posizioni_[0] = consegnati_ + u.size();
    u += "1 0 obj\n<</Type/Catalog/Pages 2 0 R";
    if (radiceIndice != 0) {
        u += "/Outlines ";
        Riferimento(u, radiceIndice);
        u += "/PageMode/UseOutlines";
    }
    if (info != 0)
        u += "/ViewerPreferences<</DisplayDocTitle true>>";
    u += ">>\nendobj\n";

    posizioni_[1] = consegnati_ + u.size();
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
    char id[40];
    std::snprintf(id, sizeof id, "%08lX%08lX%016llX", crc_ & 0xFFFFFFFFUL, adler_ & 0xFFFFFFFFUL,
                  static_cast<unsigned long long>(consegnati_));

    const std::uint64_t xref = consegnati_;
    u += "xref\n0 ";
    Intero(u, posizioni_.size() + 1);
    u += "\n0000000000 65535 f \n";
    for (const std::uint64_t p : posizioni_) {
        char riga[24];
        std::snprintf(riga, sizeof riga, "%010llu 00000 n \n", static_cast<unsigned long long>(p));
        u.append(riga, 20);
        ScaricaSeGrande();
    }
    u += "trailer\n<</Size ";
    Intero(u, posizioni_.size() + 1);
    u += "/Root 1 0 R";
    if (info != 0) {
        u += "/Info ";
        Riferimento(u, info);
    }
    u += "/ID[<";
    u += id;
    u += "><";
    u += id;
    u += ">]>>\nstartxref\n";
    Intero(u, xref);
    u += "\n%%EOF\n";
    Scarica();
}

} // namespace vendrisa
