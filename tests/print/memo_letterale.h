#pragma once
// The reflow exactly as first stated: every candidate measured in full, from the end of the
// line backwards. Slow on long lines; the reference that StampaMemo must agree with.

#include "print/impaginazione.h"

#include "card/scheda.h"

#include <string>

namespace vendrisa
{

inline void StampaMemoLetterale(Impaginazione& p, const Righe& righe)
{
    SuperficiePagina& s = p.Superficie();
    const int larghezza = s.PageWidth() - 2 * p.Stato().MargineSinistro;
    auto entra = [&](const std::string& t) { return s.TextWidth(t) <= larghezza; };
    std::string a;
    const size_t m = righe.size();
    for (size_t i = 0; i < m; ++i) {
        const std::string& l = righe[i];
        if (l.empty() && !a.empty()) {
            p.StampaRiga(a);
            a.clear();
            continue;
        }
        const std::string t = a + " " + l;
        if (entra(t)) {
            a = t;
            continue;
        }
        // Positions are 1-based: L[k] is l[k - 1].
        size_t k = l.size();
        while (k > 0 && !entra(a + " " + l.substr(0, k))) {
            if (l[k - 1] == ' ') {
                --k;
            } else {
                do
                    --k;
                while (k > 0 && l[k - 1] != ' ');
            }
        }
        p.StampaRiga(a + " " + l.substr(0, k));
        if (k == 0) {
            a = l;
        } else {
            const size_t inizio = l.find_first_not_of(' ', k);
            a = inizio == std::string::npos ? std::string(" ") : l.substr(inizio);
        }
    }
    if (!a.empty())
        p.StampaRiga(a);
}

} // namespace vendrisa
