/*
 * Builds a smaller TrueType font file from the tables of a larger one, and reads from those tables
 * the measures a PDF descriptor needs. Sottoinsieme first gathers the glyphs, growing its list
 * while it renumbers composite components, then rebuilds glyf, loca and hmtx in the new order,
 * patches the counts in the headers and finally lays out the directory and the checksums. Misure
 * works apart from it, sharing just the table lookup and the big-endian readers. Both leave the
 * source font untouched and report bad data by throwing ErroreFontTrueType.
 */
#include "sottoinsieme_ttf.h"

#include <algorithm>
#include <cmath>

namespace vendrisa
{

namespace
{

// The reference points into the font's own map, so it is valid only while the font lives. A
// minimum of 0 asks for presence alone; the reads that follow then rely on the bounds check in
// U16.
const std::string& Tabella(const ProgrammaFont& f, const char* tag, std::size_t minima)
{
    const auto i = f.tabelle.find(tag);
    if (i == f.tabelle.end())
        throw ErroreFontTrueType(std::string("manca la tabella ") + tag + " del font");
    if (i->second.size() < minima)
        throw ErroreFontTrueType(std::string("la tabella ") + tag + " del font è troppo corta");
    return i->second;
}

const std::string* Facoltativa(const ProgrammaFont& f, const char* tag)
{
    const auto i = f.tabelle.find(tag);
    return i == f.tabelle.end() ? nullptr : &i->second;
}

// Big-endian, as TrueType stores its numbers. I16 and U32 read through here, so this one check
// bounds them too.
std::uint16_t U16(const std::string& s, std::size_t p)
{
    if (p + 2 > s.size())
        throw ErroreFontTrueType("dati del font troncati");
    return static_cast<std::uint16_t>((static_cast<unsigned char>(s[p]) << 8) |
                                      static_cast<unsigned char>(s[p + 1]));
}

std::int16_t I16(const std::string& s, std::size_t p)
{
    return static_cast<std::int16_t>(U16(s, p));
}

std::uint32_t U32(const std::string& s, std::size_t p)
{
    return (static_cast<std::uint32_t>(U16(s, p)) << 16) | U16(s, p + 2);
}

// Overwrites two bytes in place without a bounds check: the caller must already know that p + 1
// lies inside s.
void Scrivi16(std::string& s, std::size_t p, std::uint16_t v)
{
    s[p] = static_cast<char>(v >> 8);
    s[p + 1] = static_cast<char>(v & 0xFF);
}

void Aggiungi16(std::string& s, std::uint16_t v)
{
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v & 0xFF);
}

void Aggiungi32(std::string& s, std::uint32_t v)
{
    Aggiungi16(s, static_cast<std::uint16_t>(v >> 16));
    Aggiungi16(s, static_cast<std::uint16_t>(v & 0xFFFF));
}

// Sums big-endian 32-bit words modulo 2^32, taking missing bytes of the last word as zero. The
// bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001. Padding a table with zeros therefore
// leaves its sum unchanged.
std::uint32_t SommaDiControllo(const std::string& s)
{
    std::uint32_t somma = 0;
    for (std::size_t p = 0; p < s.size(); p += 4) {
        std::uint32_t parola = 0;
        for (std::size_t i = 0; i < 4; ++i)
            parola = (parola << 8) | (p + i < s.size() ? static_cast<unsigned char>(s[p + i]) : 0);
        somma += parola;
    }
    return somma;
}

// Font units to thousandths of an em, rounded: 1434 at 2048 units per em gives 700. unita must not
// be 0.
int Millesimi(int v, int unita)
{
    return static_cast<int>(std::lround(v * 1000.0 / unita));
}

// The outline of one glyph, located through loca.
struct Glifi {
    // References, not copies: the tables must outlive this object.
    const std::string& glyf;
    const std::string& loca;
    bool lunghi;
    std::uint16_t numero;

    std::string Dati(std::uint16_t g) const
    {
        if (g >= numero)
            throw ErroreFontTrueType("glifo oltre l'ultimo del font");
        // The short loca holds offsets halved. For glyph 3 its entries are at bytes 6 and 8;
        // values 50 and 80 mean glyf bytes 100 to 160. The end is the start of the next glyph.
        const std::uint32_t inizio = lunghi ? U32(loca, 4u * g) : 2u * U16(loca, 2u * g);
        const std::uint32_t fine = lunghi ? U32(loca, 4u * g + 4) : 2u * U16(loca, 2u * g + 2);
        // Equal offsets are valid and give an empty string: a glyph without an outline, such as a
        // space.
        if (fine < inizio || fine > glyf.size())
            throw ErroreFontTrueType("la tabella loca del font esce dalla tabella glyf");
        return glyf.substr(inizio, fine - inizio);
    }
};

// The offsets of the component numbers in a composite glyph (none in a simple one).
std::vector<std::size_t> Componenti(const std::string& dati)
{
    std::vector<std::size_t> r;
    // A negative contour count marks a composite; an outline shorter than the 10-byte header, an
    // empty one included, has no components.
    if (dati.size() < 10 || I16(dati, 0) >= 0)
        return r;
    constexpr std::uint16_t ParoleArgomenti = 0x0001, Scala = 0x0008, AltriComponenti = 0x0020,
                            ScalaXY = 0x0040, DueperDue = 0x0080;
    std::size_t p = 10;
    for (;;) {
        const std::uint16_t bandiere = U16(dati, p);
        r.push_back(p + 2);
        // The value is dropped; the read is there to throw if the component number is cut off, so
        // that the caller can overwrite it in place.
        U16(dati, p + 2);
        // Flags and component number take 4 bytes, the two arguments 4 or 2 more; the optional
        // scale that follows takes 2, 4 or 8.
        p += 4 + ((bandiere & ParoleArgomenti) ? 4 : 2);
        if (bandiere & Scala)
            p += 2;
        else if (bandiere & ScalaXY)
            p += 4;
        else if (bandiere & DueperDue)
            p += 8;
        if (!(bandiere & AltriComponenti))
            break;
        if (p > dati.size())
            throw ErroreFontTrueType("glifo composto troncato");
    }
    return r;
}

} // namespace

std::string Sottoinsieme(const ProgrammaFont& font, const std::vector<std::uint16_t>& glifi)
{
    const std::string& head = Tabella(font, "head", 54);
    const std::string& hhea = Tabella(font, "hhea", 36);
    const std::string& maxp = Tabella(font, "maxp", 6);
    const std::string& hmtx = Tabella(font, "hmtx", 0);
    const std::string& loca = Tabella(font, "loca", 0);
    const std::string& glyf = Tabella(font, "glyf", 0);
    const Glifi originali{glyf, loca, I16(head, 50) != 0, U16(maxp, 4)};
    const std::uint16_t metriche = U16(hhea, 34);
    // hmtx begins with this many advance and bearing pairs, and later glyphs reuse the last
    // advance, so at least one pair must exist.
    if (metriche == 0 || metriche > originali.numero)
        throw ErroreFontTrueType("numero di metriche del font non valido");
    const std::size_t voci = originali.lunghi ? 4u : 2u;
    // One entry more than there are glyphs, because the last glyph needs an end.
    if (loca.size() < voci * (originali.numero + 1u))
        throw ErroreFontTrueType("la tabella loca del font è troppo corta");

    // The glyphs in their new order; the components of composites after those asked for.
    std::vector<std::uint16_t> vecchi = glifi;
    std::vector<std::string> dati;
    std::map<std::uint16_t, std::uint16_t> numeroDi; // first new number of an old glyph
    auto numera = [&](std::uint16_t g) {
        const auto i = numeroDi.find(g);
        if (i != numeroDi.end())
            return i->second;
        if (vecchi.size() >= 0xFFFF)
            throw ErroreFontTrueType("troppi glifi");
        vecchi.push_back(g);
        const auto n = static_cast<std::uint16_t>(vecchi.size() - 1);
        numeroDi.emplace(g, n);
        return n;
    };
    if (glifi.size() >= 0xFFFF)
        throw ErroreFontTrueType("troppi glifi");
    // emplace keeps the first number of a repeated glyph: with glifi 0, 36, 36 a composite that
    // uses 36 refers to 1.
    for (std::size_t i = 0; i < glifi.size(); ++i)
        numeroDi.emplace(glifi[i], static_cast<std::uint16_t>(i));
    // numera appends to vecchi during this loop, so the size is read again at each turn and
    // components of components are reached too. An index is needed, since growth can move the
    // elements. A glyph already numbered is not appended again, so even circular references end.
    for (std::size_t i = 0; i < vecchi.size(); ++i) {
        std::string d = originali.Dati(vecchi[i]);
        for (const std::size_t p : Componenti(d))
            Scrivi16(d, p, numera(U16(d, p)));
        // Rounds up to four bytes, 13 to 16, so that each outline starts aligned; an empty one
        // stays empty.
        d.resize((d.size() + 3) & ~std::size_t(3), '\0');
        dati.push_back(std::move(d));
    }
    const auto numero = static_cast<std::uint16_t>(vecchi.size());

    std::string nuovaGlyf, nuovaLoca, nuovaHmtx;
    for (std::uint16_t g = 0; g < numero; ++g) {
        Aggiungi32(nuovaLoca, static_cast<std::uint32_t>(nuovaGlyf.size()));
        nuovaGlyf += dati[g];
        const std::uint16_t vecchio = vecchi[g];
        // With 3 full metrics, old glyph 5 takes its advance from byte 8, the last pair, and its
        // bearing from byte 16, in the run of bare bearings after the pairs.
        const std::size_t m = vecchio < metriche ? vecchio : metriche - 1u;
        Aggiungi16(nuovaHmtx, U16(hmtx, 4 * m));
        const std::size_t lsb =
            vecchio < metriche ? 4u * vecchio + 2 : 4u * metriche + 2u * (vecchio - metriche);
        Aggiungi16(nuovaHmtx, U16(hmtx, lsb));
    }
    // The closing entry, the end of the last glyph.
    Aggiungi32(nuovaLoca, static_cast<std::uint32_t>(nuovaGlyf.size()));

    std::string nuovaHead = head.substr(0, 54);
    // The file's checksum adjustment must be zero while the sums are taken; it is filled in at the
    // very end.
    Scrivi16(nuovaHead, 8, 0);
    Scrivi16(nuovaHead, 10, 0);
    Scrivi16(nuovaHead, 50, 1); // long loca
    std::string nuovaHhea = hhea.substr(0, 36);
    // Every glyph was written with its own advance and bearing, so the count of full metrics
    // equals the count of glyphs.
    Scrivi16(nuovaHhea, 34, numero);
    std::string nuovaMaxp = maxp;
    Scrivi16(nuovaMaxp, 4, numero);

    std::map<std::string, std::string> tabelle = {
        {"glyf", std::move(nuovaGlyf)}, {"head", std::move(nuovaHead)},
        {"hhea", std::move(nuovaHhea)}, {"hmtx", std::move(nuovaHmtx)},
        {"loca", std::move(nuovaLoca)}, {"maxp", std::move(nuovaMaxp)}};
    // The hinting programs, so that the glyphs render as the layout saw them.
    for (const char* tag : {"cvt ", "fpgm", "prep", "OS/2"}) {
        if (const std::string* t = Facoltativa(font, tag))
            tabelle.emplace(tag, *t);
    }
    // The glyph names are not needed: post format 3.
    if (const std::string* post = Facoltativa(font, "post"); post && post->size() >= 32) {
        std::string p = post->substr(0, 32);
        Scrivi16(p, 0, 3);
        Scrivi16(p, 2, 0);
        tabelle.emplace("post", std::move(p));
    }

    // The table directory, tags in order, then the tables, each on four bytes.
    const auto n = static_cast<std::uint16_t>(tabelle.size());
    std::uint16_t potenza = 1, esponente = 0;
    // Largest power of two not above n, for the directory's search fields: 10 tables give 8 and
    // exponent 3, hence 128, 3 and 32.
    while (potenza * 2 <= n) {
        potenza = static_cast<std::uint16_t>(potenza * 2);
        ++esponente;
    }
    std::string f;
    Aggiungi32(f, 0x00010000);
    Aggiungi16(f, n);
    Aggiungi16(f, static_cast<std::uint16_t>(potenza * 16));
    Aggiungi16(f, esponente);
    Aggiungi16(f, static_cast<std::uint16_t>(n * 16 - potenza * 16));
    // Offsets count from the start of the file, past the 12-byte header and 16 bytes for each
    // table.
    std::uint32_t posizione = 12 + 16u * n;
    for (const auto& [tag, t] : tabelle) {
        f += tag;
        Aggiungi32(f, SommaDiControllo(t));
        Aggiungi32(f, posizione);
        // The true length is recorded, while the next offset advances by the padded one; the loop
        // that appends the tables must pad in the same way.
        Aggiungi32(f, static_cast<std::uint32_t>(t.size()));
        posizione += static_cast<std::uint32_t>((t.size() + 3) & ~std::size_t(3));
    }
    std::size_t posizioneHead = 0;
    for (const auto& [tag, t] : tabelle) {
        if (tag == "head")
            posizioneHead = f.size();
        f += t;
        f.resize((f.size() + 3) & ~std::size_t(3), '\0');
    }
    // Added to the sum taken with a zero field, this brings the whole file to 0xB1B0AFBA. The
    // field is aligned on four bytes, so it counts as one word of the sum.
    const std::uint32_t aggiustamento = 0xB1B0AFBAu - SommaDiControllo(f);
    Scrivi16(f, posizioneHead + 8, static_cast<std::uint16_t>(aggiustamento >> 16));
    Scrivi16(f, posizioneHead + 10, static_cast<std::uint16_t>(aggiustamento & 0xFFFF));
    return f;
}

MisureTtf Misure(const ProgrammaFont& font)
{
    const std::string& head = Tabella(font, "head", 54);
    const std::string& hhea = Tabella(font, "hhea", 36);
    MisureTtf m;
    m.unita = U16(head, 18);
    if (m.unita == 0)
        throw ErroreFontTrueType("unità per em del font nulle");
    m.xMin = Millesimi(I16(head, 36), m.unita);
    m.yMin = Millesimi(I16(head, 38), m.unita);
    m.xMax = Millesimi(I16(head, 40), m.unita);
    m.yMax = Millesimi(I16(head, 42), m.unita);
    m.ascendente = I16(hhea, 4) * 1000.0 / m.unita;
    m.discendente = I16(hhea, 6) * 1000.0 / m.unita;
    // The ascent stands in for the capital height unless OS/2 is of version 2 or later and long
    // enough to hold it at byte 88.
    m.altezzaMaiuscole = Millesimi(I16(hhea, 4), m.unita);
    if (const std::string* os2 = Facoltativa(font, "OS/2");
        os2 && os2->size() >= 90 && U16(*os2, 0) >= 2)
        m.altezzaMaiuscole = Millesimi(I16(*os2, 88), m.unita);
    // The angle is signed 16.16 fixed point, so the cast must come before the division: 0xFFF40000
    // gives -12 degrees. Without the table it keeps its default of 0.
    if (const std::string* post = Facoltativa(font, "post"); post && post->size() >= 8)
        m.angoloCorsivo = static_cast<std::int32_t>(U32(*post, 4)) / 65536.0;
    return m;
}

} // namespace vendrisa
