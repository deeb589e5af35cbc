#include "testo_qt.h"

#include "card/cp1252.h"

namespace vendrisa
{

QString DaCp1252(const std::string& bytes)
{
    QString s;
    s.reserve(static_cast<qsizetype>(bytes.size()));
    for (unsigned char b : bytes)
        s.append(QChar(static_cast<char16_t>(CarattereDaByte(b))));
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
