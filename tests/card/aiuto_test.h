#pragma once
// Helpers shared by the card layer's tests: a temporary folder, whole-file I/O and a
// card text built line by line, independently of the writer under test.

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace vendrisa::test
{

class CartellaTemporanea
{
public:
    CartellaTemporanea()
    {
        const char* base = std::getenv("TMPDIR");
        std::string modello = std::string(base && *base ? base : "/tmp") + "/vd4-card-XXXXXX";
        if (!::mkdtemp(&modello[0]))
            throw std::runtime_error("mkdtemp");
        percorso_ = modello;
    }
    ~CartellaTemporanea()
    {
        // Restore write permission first, in case a test made something read-only.
        ::chmod(percorso_.c_str(), 0700);
        ::nftw(percorso_.c_str(), rimuovi, 16, FTW_DEPTH | FTW_PHYS);
    }
    CartellaTemporanea(const CartellaTemporanea&) = delete;
    CartellaTemporanea& operator=(const CartellaTemporanea&) = delete;

    const std::string& percorso() const { return percorso_; }
    std::string operator/(const std::string& nome) const { return percorso_ + "/" + nome; }

    // Names in the folder, "." and ".." left out.
    std::vector<std::string> nomi() const
    {
        std::vector<std::string> out;
        if (DIR* d = ::opendir(percorso_.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    out.push_back(n);
            }
            ::closedir(d);
        }
        return out;
    }

private:
    static int rimuovi(const char* p, const struct stat*, int tipo, struct FTW*)
    {
        if (tipo == FTW_DP)
            return ::rmdir(p);
        return ::unlink(p);
    }

    std::string percorso_;
};

inline std::string leggiTutto(const std::string& percorso)
{
    std::ifstream f(percorso, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void scriviTutto(const std::string& percorso, const std::string& dati)
{
    std::ofstream f(percorso, std::ios::binary | std::ios::trunc);
    f << dati;
}

inline std::string fixture(const std::string& nome)
{
    return leggiTutto(std::string(VENDRISA_CARD_DATA) + "/" + nome);
}

inline const std::vector<std::string>& intestazione()
{
    static const std::vector<std::string> righe = {
        "Compilato con ",
        "Editor schede di documentazione per rassegna VENDRISA 4.0",
        "Ver. 2.0d 32b - 20/3/1999",
        "Provveditorato agli Studi Ostravena - Progetto Tiberlo",
        "AVVERTENZA IMPORTANTE: non modificare a mano,",
        "ma fare uso sempre dell'apposito programma!",
        "<INIZIO>",
    };
    return righe;
}

// Joins lines with CR LF after each.
inline std::string righeCrLf(const std::vector<std::string>& righe)
{
    std::string out;
    for (const auto& r : righe)
        out += r + "\r\n";
    return out;
}

// Header and 24 values (value i is "v<i>" unless given), without the memo blocks.
inline std::vector<std::string> testaEValori(std::vector<std::string> valori = {})
{
    std::vector<std::string> righe = intestazione();
    for (size_t i = 0; i < 24; ++i)
        righe.push_back(i < valori.size() ? valori[i] : "v" + std::to_string(i + 1));
    return righe;
}

inline std::vector<std::string> piu(std::vector<std::string> a,
                                    std::initializer_list<std::string> b)
{
    a.insert(a.end(), b);
    return a;
}

} // namespace vendrisa::test
