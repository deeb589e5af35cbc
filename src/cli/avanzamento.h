#pragma once
// Progress of a long command on one terminal line, cleared before any other message.

#include <ostream>
#include <string>
#include <utility>

namespace vendrisa::cli
{

class Avanzamento
{
public:
    Avanzamento(std::ostream& err, bool attivo, std::string prefisso)
        : err_(err), attivo_(attivo), prefisso_(std::move(prefisso))
    {
    }
    ~Avanzamento() { messaggio(); }
    Avanzamento(const Avanzamento&) = delete;
    Avanzamento& operator=(const Avanzamento&) = delete;

    // "<prefisso>: <cosa> <fatti>/<totale>"; shown every so often so that a terminal keeps up.
    void mostra(const char* cosa, std::size_t fatti, std::size_t totale)
    {
        if (attivo_ && (fatti % 64 == 0 || fatti == totale)) {
            err_ << "\r" << prefisso_ << ": " << cosa << ' ' << fatti << '/' << totale << "\x1b[K"
                 << std::flush;
            visibile_ = true;
        }
    }
    // The stream to write a whole-line message to.
    std::ostream& messaggio()
    {
        if (visibile_) {
            err_ << "\r\x1b[K";
            visibile_ = false;
        }
        return err_;
    }

private:
    std::ostream& err_;
    bool attivo_;
    std::string prefisso_;
    bool visibile_ = false;
};

} // namespace vendrisa::cli
