#include "righe_limitate.h"

namespace vendrisa::cli
{

namespace
{

constexpr std::size_t Blocco = 1 << 16;

// Room for serve bytes (at most limite). The capacity goes through limite / 2^k, so that it
// never passes limite and the last step holds one and a half times it; std::string's own
// growth could take twice limite for a text just over half of it.
void Cresci(std::string& s, std::size_t serve, std::size_t limite)
{
    if (serve <= s.capacity())
        return;
    std::size_t capacita = limite;
    while (capacita / 2 >= serve)
        capacita /= 2;
    // A new string, since reserve may double the old capacity instead.
    std::string nuova;
    nuova.reserve(capacita);
    nuova.append(s);
    s.swap(nuova);
}

} // namespace

bool LeggiRigaLimitata(std::istream& in, std::string& riga, std::size_t limite, bool& troppoLunga)
{
    riga.clear();
    troppoLunga = false;
    if (!in)
        return false;
    std::size_t lunghezza = 0; // of the line, kept or not
    bool letto = false;
    char blocco[Blocco];
    for (;;) {
        in.getline(blocco, sizeof blocco);
        const auto estratti = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            return false;
        std::size_t n = estratti; // of the line, in blocco
        bool fine = true;
        if (in.eof()) {
            // The line ends with the input.
        } else if (in.fail()) {
            // blocco is full and the line goes on.
            in.clear();
            fine = false;
        } else {
            n = estratti - 1; // the '\n', taken out and not stored
        }
        letto = letto || estratti > 0;
        lunghezza += n;
        if (!troppoLunga && lunghezza > limite) {
            troppoLunga = true;
            std::string().swap(riga);
        }
        if (!troppoLunga) {
            Cresci(riga, lunghezza, limite);
            riga.append(blocco, n);
        }
        if (fine)
            return letto;
    }
}

bool LeggiTuttoLimitato(std::istream& in, std::string& testo, std::size_t limite)
{
    testo.clear();
    char blocco[Blocco];
    while (in.read(blocco, sizeof blocco) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        if (n > limite - testo.size()) {
            std::string().swap(testo);
            return false;
        }
        Cresci(testo, testo.size() + n, limite);
        testo.append(blocco, n);
    }
    return true;
}

} // namespace vendrisa::cli
