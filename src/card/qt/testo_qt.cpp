#include "testo_qt.h"

#include "card/cp1252.h"

#include <array>

namespace vendrisa
{

namespace
{

// Whole memos go through here when a card is opened: a table, not a call per byte.
const std::array<char16_t, 256>& TabellaCp1252()
{
    static const std::array<char16_t, 256> tabella = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<size_t>(b)] =
                static_cast<char16_t>(CarattereDaByte(static_cast<unsigned char>(b)));
        return t;
    }();
    return tabella;
}

} // namespace

void AggiungiCp1252(QString& destinazione, std::string_view bytes)
{
    const auto& tabella = TabellaCp1252();
    const qsizetype inizio = destinazione.size();
    destinazione.resize(inizio + static_cast<qsizetype>(bytes.size()));
    char16_t* d = reinterpret_cast<char16_t*>(destinazione.data()) + inizio;
    for (unsigned char b : bytes)
        *d++ = tabella[b];
}

QString DaCp1252(const std::string& bytes)
{
    QString s;
    AggiungiCp1252(s, bytes);
    return s;
}

std::optional<std::string> ACp1252(const QString& testo)
{
    std::string out;
    out.reserve(static_cast<size_t>(testo.size()));
    for (QChar c : testo) {
        // Every character the code page holds lies in the Basic Multilingual Plane, so a
        // surrogate is refused like any other character outside it.
        const auto b = ByteDaCarattere(c.unicode());
        if (!b)
            return std::nullopt;
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

bool RappresentabileCp1252(QChar c)
{
    return ByteDaCarattere(c.unicode()).has_value();
}

} // namespace vendrisa
