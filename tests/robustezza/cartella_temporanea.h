#pragma once
// A fresh folder under TMPDIR (or /tmp), removed with all it holds at the end of the test.

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace vendrisa::prova
{

class CartellaTemporanea
{
public:
    CartellaTemporanea()
    {
        const char* base = std::getenv("TMPDIR");
        std::string modello = std::string(base && *base ? base : "/tmp") + "/vd4-rob-XXXXXX";
        if (!mkdtemp(modello.data()))
            throw std::runtime_error("mkdtemp " + modello);
        percorso_ = modello;
    }
    ~CartellaTemporanea()
    {
        std::error_code e;
        std::filesystem::remove_all(percorso_, e);
    }
    CartellaTemporanea(const CartellaTemporanea&) = delete;
    CartellaTemporanea& operator=(const CartellaTemporanea&) = delete;

    const std::string& percorso() const { return percorso_; }
    std::string operator/(const std::string& nome) const { return percorso_ + "/" + nome; }

    // Names of the entries in the folder (files, links, anything).
    std::set<std::string> voci() const
    {
        std::set<std::string> nomi;
        for (const auto& v : std::filesystem::directory_iterator(percorso_))
            nomi.insert(v.path().filename().string());
        return nomi;
    }

private:
    std::string percorso_;
};

} // namespace vendrisa::prova
