#pragma once
// Files for the tests that run without Qt: a fresh temporary folder, removed with all it
// holds, and whole-file reads and writes that fail loudly instead of yielding nothing.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace vendrisa::test
{

// Names of the entries in a folder (files, links, anything), "." and ".." left out.
inline std::set<std::string> VociDi(const std::string& cartella)
{
    std::set<std::string> nomi;
    for (const auto& v : std::filesystem::directory_iterator(cartella))
        nomi.insert(v.path().filename().string());
    return nomi;
}

class CartellaTemporanea
{
public:
    CartellaTemporanea()
    {
#ifdef _WIN32
        // No mkdtemp: a random name, made only if it is free.
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device rd;
        for (int tentativo = 0; percorso_.empty(); ++tentativo) {
            const auto p = base / ("vd4-test-" + std::to_string(rd()));
            std::error_code e;
            if (std::filesystem::create_directory(p, e))
                percorso_ = p.generic_u8string(); // the layer takes UTF-8
            else if (tentativo > 100)
                throw std::runtime_error("create_directory " + p.string());
        }
#else
        const char* base = std::getenv("TMPDIR");
        std::string modello = std::string(base && *base ? base : "/tmp") + "/vd4-test-XXXXXX";
        if (!::mkdtemp(modello.data()))
            throw std::runtime_error("mkdtemp " + modello);
        percorso_ = modello;
#endif
    }
    ~CartellaTemporanea()
    {
        std::error_code e;
        // A test may have left the folder read-only.
        std::filesystem::permissions(percorso_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, e);
        std::filesystem::remove_all(percorso_, e);
    }
    CartellaTemporanea(const CartellaTemporanea&) = delete;
    CartellaTemporanea& operator=(const CartellaTemporanea&) = delete;

    const std::string& percorso() const
    {
        return percorso_;
    }
    std::string operator/(const std::string& nome) const
    {
        return percorso_ + "/" + nome;
    }
    std::set<std::string> voci() const
    {
        return VociDi(percorso_);
    }

private:
    std::string percorso_;
};

inline std::string LeggiFile(const std::string& nome)
{
    // One read of the whole size: a byte-wise iterator is slow in the sanitizer build.
    std::ifstream f(nome, std::ios::binary | std::ios::ate);
    if (!f)
        throw std::runtime_error("cannot read " + nome);
    std::string dati(static_cast<size_t>(f.tellg()), '\0');
    f.seekg(0);
    if (!f.read(dati.data(), static_cast<std::streamsize>(dati.size())))
        throw std::runtime_error("cannot read " + nome);
    return dati;
}

inline void ScriviFile(const std::string& nome, const std::string& dati)
{
    std::ofstream f(nome, std::ios::binary | std::ios::trunc);
    f.write(dati.data(), static_cast<std::streamsize>(dati.size()));
    if (!f.flush())
        throw std::runtime_error("cannot write " + nome);
}

} // namespace vendrisa::test
