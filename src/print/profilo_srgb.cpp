/*
 * Builds an ICC profile in memory as a byte string, once, and hands out the same string on each
 * call. Costruisci first makes the content of every tag, then lays the contents end to end while
 * writing their offsets and sizes into the tag table, and last puts the 128-byte header in front,
 * since its first field is the total size. The small helpers append numbers high byte first.
 */
#include "profilo_srgb.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace vendrisa
{

namespace
{

void U32(std::string& s, std::uint32_t v)
{
    for (int k = 24; k >= 0; k -= 8)
        s += static_cast<char>((v >> k) & 0xFF);
}

void U16(std::string& s, std::uint16_t v)
{
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v & 0xFF);
}

void S15f16(std::string& s, double v)
{
    // Signed fixed point with 16 fraction bits: 0.9642 * 65536 rounds to 63190, written as
    // 0000F6D6.
    U32(s, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536))));
}

std::string Xyz(double x, double y, double z)
{
    std::string t = "XYZ ";
    U32(t, 0);
    S15f16(t, x);
    S15f16(t, y);
    S15f16(t, z);
    return t;
}

std::string Costruisci()
{
    std::string descrizione = "desc";
    U32(descrizione, 0);
    const std::string nome = "sRGB IEC61966-2.1";
    // The count includes the closing zero byte: 17 characters give 18.
    U32(descrizione, static_cast<std::uint32_t>(nome.size() + 1));
    descrizione += nome;
    descrizione += '\0';
    descrizione.append(4 + 4 + 2 + 1 + 67, '\0'); // no Unicode, no ScriptCode description

    std::string diritti = "text";
    U32(diritti, 0);
    diritti += "No copyright, use freely";
    diritti += '\0';

    // The sRGB tone curve, 1024 steps.
    std::string curva = "curv";
    U32(curva, 0);
    constexpr int Passi = 1024;
    U32(curva, Passi);
    for (int i = 0; i < Passi; ++i) {
        // Dividing by 1023 makes the last entry exactly 1.0, stored as 65535. Entries 0 to 41 fall
        // on the linear part, since 41 / 1023 is about 0.0401; from 42 the power applies.
        const double v = i / double(Passi - 1);
        const double l = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        U16(curva, static_cast<std::uint16_t>(std::lround(l * 65535)));
    }

    const std::vector<std::pair<const char*, std::string>> voci = {
        {"desc", descrizione},
        {"cprt", diritti},
        {"wtpt", Xyz(0.9642, 1.0, 0.8249)},
        {"rXYZ", Xyz(0.4360747, 0.2225045, 0.0139322)},
        {"gXYZ", Xyz(0.3850649, 0.7168786, 0.0971045)},
        {"bXYZ", Xyz(0.1430804, 0.0606169, 0.7141733)},
        {"rTRC", curva},
    };
    // The three curves share one table.
    const std::size_t voceTabella = 12;
    const std::size_t elementi = voci.size() + 2;
    std::string dati;
    std::string tabella;
    U32(tabella, static_cast<std::uint32_t>(elementi));
    std::uint32_t posizioneCurva = 0, lunghezzaCurva = 0;
    // Offsets count from the start of the profile: with 9 table entries the data begin at 128 + 4
    // + 108 = 240.
    const std::size_t inizio = 128 + 4 + voceTabella * elementi;
    for (const auto& [firma, contenuto] : voci) {
        const auto posizione = static_cast<std::uint32_t>(inizio + dati.size());
        tabella += firma;
        U32(tabella, posizione);
        U32(tabella, static_cast<std::uint32_t>(contenuto.size()));
        if (std::string(firma) == "rTRC") {
            posizioneCurva = posizione;
            lunghezzaCurva = static_cast<std::uint32_t>(contenuto.size());
        }
        dati += contenuto;
        // Pads to a multiple of four so the next tag starts aligned: 141 bytes become 144. The
        // size in the table stays the unpadded one.
        dati.resize((dati.size() + 3) & ~std::size_t(3), '\0');
    }
    for (const char* firma : {"gTRC", "bTRC"}) {
        tabella += firma;
        U32(tabella, posizioneCurva);
        U32(tabella, lunghezzaCurva);
    }

    std::string p;
    U32(p, static_cast<std::uint32_t>(128 + tabella.size() + dati.size()));
    U32(p, 0);          // no preferred colour management module
    U32(p, 0x02100000); // version 2.1
    p += "mntrRGB XYZ ";
    // 2026-01-01 00:00:00, fixed, so that every PDF has the same bytes.
    for (const std::uint16_t v : {2026, 1, 1, 0, 0, 0})
        U16(p, v);
    p += "acsp";
    p.append(4 + 4 + 4 + 4 + 8, '\0'); // platform, flags, maker, model, attributes
    U32(p, 0);                         // perceptual
    S15f16(p, 0.9642);                 // the D50 illuminant
    S15f16(p, 1.0);
    S15f16(p, 0.8249);
    // Fills the header to exactly 128 bytes, which the offsets above rely on; 80 are written by
    // now.
    p.append(128 - p.size(), '\0');
    return p + tabella + dati;
}

} // namespace

const std::string& ProfiloSrgb()
{
    static const std::string profilo = Costruisci();
    return profilo;
}

} // namespace vendrisa
