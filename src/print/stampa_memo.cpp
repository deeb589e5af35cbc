#include "stampa_memo.h"

#include <cstddef>
#include <string>

namespace vendrisa
{

namespace
{

// Cuts tried after the whole line are the k < n where L[k] or L[k+1] (1-based) is a blank.
// The largest such cut not above j, or 0; found by looking back from j, so only the part of
// the line near j is read.
size_t TaglioFinoA(const std::string& riga, size_t j)
{
    for (size_t k = j; k > 0; --k) {
        if (riga[k - 1] == ' ' || riga[k] == ' ')
            return k;
    }
    return 0;
}

class Riflusso
{
public:
    explicit Riflusso(Impaginazione& impaginazione)
        : impaginazione_(impaginazione), superficie_(impaginazione.Superficie()),
          larghezza_(superficie_.PageWidth() - 2 * impaginazione.Stato().MargineSinistro)
    {
    }

    void Riga(const std::string& riga)
    {
        if (riga.empty() && !accumulo_.empty()) {
            impaginazione_.StampaRiga(accumulo_);
            accumulo_.clear();
            return;
        }
        accumulo_ += ' ';
        const size_t base = accumulo_.size(); // A + " "
        accumulo_ += riga;
        if (Entra(accumulo_))
            return;

        const size_t k = TaglioPiuLungo(base, riga);
        accumulo_.resize(base + k);
        impaginazione_.StampaRiga(accumulo_);
        impaginazione_.ContinuaParagrafo();
        if (k == 0) {
            accumulo_ = riga;
            return;
        }
        const size_t inizio = riga.find_first_not_of(' ', k);
        accumulo_ = inizio == std::string::npos ? std::string(" ") : riga.substr(inizio);
    }

    void Fine()
    {
        if (!accumulo_.empty())
            impaginazione_.StampaRiga(accumulo_);
    }

private:
    bool Entra(const std::string& testo) { return superficie_.TextWidth(testo) <= larghezza_; }

    // The first candidate, from the end of the line, whose A + " " + L[1..k] fits is the
    // longest fitting one, because the widths of prefixes never shrink as they grow. So search
    // from the short end: gallop over the line, then bisect, each probe j standing for the
    // largest cut not above it. Every measurement is short unless A itself is long, their
    // number is logarithmic, and the line is never scanned as a whole.
    size_t TaglioPiuLungo(size_t base, const std::string& riga)
    {
        const size_t n = riga.size();
        auto entra = [&](size_t k) {
            candidato_.assign(accumulo_, 0, base);
            candidato_.append(riga, 0, k);
            return Entra(candidato_);
        };
        if (n < 2)
            return 0;
        size_t taglio = TaglioFinoA(riga, 1);
        size_t j = 1; // probes run over 1 .. n - 1
        if (taglio == 0) {
            // The smallest cut lies beyond 1: find it once, so that every probe has one.
            const size_t blank = riga.find(' ', 1);
            if (blank == std::string::npos)
                return 0;
            j = blank;
            taglio = j;
        }
        if (!entra(taglio))
            return 0;
        // Invariant: the cut for probe `dentro` fits; probes at or past `fuori` do not.
        size_t dentro = j;
        size_t fuori = n;
        for (size_t passo = 1; dentro + passo < n; passo *= 2) {
            const size_t k = TaglioFinoA(riga, dentro + passo);
            if (!entra(k)) {
                fuori = dentro + passo;
                break;
            }
            dentro += passo;
        }
        while (fuori - dentro > 1) {
            const size_t mezzo = dentro + (fuori - dentro) / 2;
            if (entra(TaglioFinoA(riga, mezzo)))
                dentro = mezzo;
            else
                fuori = mezzo;
        }
        return TaglioFinoA(riga, dentro);
    }

    Impaginazione& impaginazione_;
    SuperficiePagina& superficie_;
    const int larghezza_;
    std::string accumulo_;
    std::string candidato_;
};

} // namespace

void StampaMemo(Impaginazione& impaginazione, const Righe& righe)
{
    Riflusso riflusso(impaginazione);
    for (const std::string& riga : righe)
        riflusso.Riga(riga);
    riflusso.Fine();
}

} // namespace vendrisa
