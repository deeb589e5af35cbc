#include "maschera.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vendrisa
{

Maschera::Maschera(const std::string& editMask)
{
    const auto primo = editMask.find(';');
    const std::string schema = editMask.substr(0, primo);
    if (primo != std::string::npos) {
        const auto secondo = editMask.find(';', primo + 1);
        if (secondo == std::string::npos || secondo + 2 != editMask.size())
            throw std::invalid_argument("maschera non gestita: " + editMask);
        vuoto_ = editMask[secondo + 1];
    }
    bool maiuscolo = false;
    for (char c : schema) {
        switch (c) {
        case '>':
            maiuscolo = true;
            break;
        case '0':
            posizioni_.push_back({ClassePosizione::Cifra, true, maiuscolo});
            break;
        case '9':
            posizioni_.push_back({ClassePosizione::Cifra, false, maiuscolo});
            break;
        case 'L':
            posizioni_.push_back({ClassePosizione::Lettera, true, maiuscolo});
            break;
        case 'l':
            posizioni_.push_back({ClassePosizione::Lettera, false, maiuscolo});
            break;
        case 'A':
            posizioni_.push_back({ClassePosizione::LetteraOCifra, true, maiuscolo});
            break;
        case 'a':
            posizioni_.push_back({ClassePosizione::LetteraOCifra, false, maiuscolo});
            break;
        default:
            throw std::invalid_argument("maschera non gestita: " + editMask);
        }
    }
}

std::optional<char> Maschera::accetta(int i, char c) const
{
    if (i < 0 || i >= lunghezza())
        return std::nullopt;
    const Posizione& p = posizione(i);
    const auto u = static_cast<unsigned char>(c);
    const bool cifra = eCifra(u);
    const bool lettera = eLetteraAnsi(u);
    bool va;
    switch (p.classe) {
    case ClassePosizione::Cifra:
        va = cifra;
        break;
    case ClassePosizione::Lettera:
        va = lettera;
        break;
    default:
        va = cifra || lettera;
        break;
    }
    if (!va)
        return std::nullopt;
    if (lettera && p.maiuscolo)
        return static_cast<char>(maiuscolaAnsi(u));
    return c;
}

bool eCifra(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool eLetteraAnsi(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    switch (c) {
    case 0x83: // ƒ (no capital in the code page)
    case 0x8A: // Š
    case 0x8C: // Œ
    case 0x8E: // Ž
    case 0x9A: // š
    case 0x9C: // œ
    case 0x9E: // ž
    case 0x9F: // Ÿ
    case 0xAA: // ª
    case 0xB5: // µ
    case 0xBA: // º
        return true;
    default:
        return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

unsigned char maiuscolaAnsi(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

CampoMascherato::CampoMascherato(Maschera m)
    : maschera_(std::move(m)),
      buffer_(static_cast<size_t>(maschera_.lunghezza()), maschera_.carattereVuoto())
{
    valoreAllEntrata_ = buffer_;
}

std::string CampoMascherato::valore() const
{
    const char vuoto = maschera_.carattereVuoto();
    const auto ultimo = buffer_.find_last_not_of(vuoto);
    if (ultimo == std::string::npos)
        return {};
    std::string v = buffer_.substr(0, ultimo + 1);
    for (char& c : v) {
        if (c == vuoto)
            c = ' ';
    }
    return v;
}

void CampoMascherato::impostaValore(const std::string& v)
{
    buffer_ = v;
    const auto n = static_cast<size_t>(maschera_.lunghezza());
    if (buffer_.size() < n)
        buffer_.append(n - buffer_.size(), maschera_.carattereVuoto());
    modificato_ = false;
}

std::optional<int> CampoMascherato::digita(int pos, char c)
{
    const auto b = maschera_.accetta(pos, c);
    if (!b)
        return std::nullopt;
    buffer_[static_cast<size_t>(pos)] = *b;
    modificato_ = true;
    return pos + 1;
}

std::string CampoMascherato::cancella(int da, int n)
{
    const int fine = static_cast<int>(buffer_.size());
    const int a = std::min(fine, da + std::max(0, n));
    da = std::max(0, da);
    if (da >= a)
        return {};
    const std::string tolti = buffer_.substr(static_cast<size_t>(da), static_cast<size_t>(a - da));
    // Positions of the mask go blank; bytes of an over-long stored value beyond it go away.
    const int lunghezza = maschera_.lunghezza();
    if (a > lunghezza)
        buffer_.erase(static_cast<size_t>(std::max(da, lunghezza)),
                      static_cast<size_t>(a - std::max(da, lunghezza)));
    for (int i = da; i < std::min(a, lunghezza); ++i)
        buffer_[static_cast<size_t>(i)] = maschera_.carattereVuoto();
    modificato_ = true;
    return tolti;
}

int CampoMascherato::incolla(int pos, const std::string& testo)
{
    for (char c : testo) {
        const auto dopo = digita(pos, c);
        if (!dopo)
            break;
        pos = *dopo;
    }
    return pos;
}

std::optional<int> CampoMascherato::primaPosizioneMancante() const
{
    for (int i = 0; i < maschera_.lunghezza(); ++i) {
        if (!maschera_.posizione(i).obbligatoria)
            continue;
        const char c = buffer_[static_cast<size_t>(i)];
        if (c == maschera_.carattereVuoto() || c == ' ')
            return i;
    }
    return std::nullopt;
}

void CampoMascherato::entra()
{
    valoreAllEntrata_ = buffer_;
}

void CampoMascherato::escape()
{
    buffer_ = valoreAllEntrata_;
    modificato_ = false;
}

} // namespace vendrisa
