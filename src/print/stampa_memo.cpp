#include "stampa_memo.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vendrisa
{

namespace
{

// Cuts tried after the whole line: every k < n where L[k] or L[k+1] (1-based) is a blank,
// in ascending order.
std::vector<size_t> TagliPossibili(const std::string& riga)
{
    std::vector<size_t> tagli;
    const size_t n = riga.size();
    for (size_t k = 1; k < n; ++k) {
        if (riga[k - 1] == ' ' || riga[k] == ' ')
            tagli.push_back(k);
    }
    return tagli;
}

class Riflusso
{
public:
    Riflusso(Impaginazione& impaginazione)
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
    // from the short end: gallop over the candidates, then bisect. Every measurement is
    // of a short candidate except when A itself is long, and their number is logarithmic.
    size_t TaglioPiuLungo(size_t base, const std::string& riga)
    {
        const std::vector<size_t> tagli = TagliPossibili(riga);
        auto entra = [&](size_t i) {
            candidato_.assign(accumulo_, 0, base);
            candidato_.append(riga, 0, tagli[i]);
            return Entra(candidato_);
        };
        if (tagli.empty() || !entra(0))
            return 0;
        size_t dentro = 0;           // fits
        size_t fuori = tagli.size(); // first known not to fit (or one past the end)
        for (size_t passo = 1; dentro + passo < tagli.size(); passo *= 2) {
            if (!entra(dentro + passo)) {
                fuori = dentro + passo;
                break;
            }
            dentro += passo;
        }
        while (fuori - dentro > 1) {
            const size_t mezzo = dentro + (fuori - dentro) / 2;
            if (entra(mezzo))
                dentro = mezzo;
            else
                fuori = mezzo;
        }
        return tagli[dentro];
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
    const size_t m = righe.size();
    for (size_t i = 0; i < m; ++i)
        riflusso.Riga(righe[i]);
    riflusso.Fine();
}

} // namespace vendrisa
