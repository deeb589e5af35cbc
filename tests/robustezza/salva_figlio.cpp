// Helper process for the robustness tests: saves big cards with ScriviScheda so that the
// parent can kill it at any moment or run two of it at once.
//
//   vd4_salva_figlio ciclo FILE PRIMA BYTE
//       writes 'R' when its cards are built, then saves variant PRIMA, PRIMA+1, ... (mod 3)
//       over FILE for ever, writing '.' after each save that returned.
//   vd4_salva_figlio ripeti FILE VARIANTE BYTE VOLTE
//       writes 'R', waits for one byte on standard input (so that two helpers start
//       together), then saves the same card VOLTE times. Exit 0, or 1 on the first error.

#include "card/errore_io.h"
#include "card/formato.h"
#include "schede_grandi.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vendrisa;

namespace
{

void Segnala(char c)
{
    // Unbuffered: the parent counts these bytes after a SIGKILL.
    while (write(STDOUT_FILENO, &c, 1) != 1) {
    }
}

void Scrivi(const std::string& testo)
{
    std::fwrite(testo.data(), 1, testo.size(), stdout);
    std::fflush(stdout);
}

int Uso()
{
    std::fprintf(stderr, "uso: vd4_salva_figlio ciclo FILE PRIMA BYTE\n"
                         "     vd4_salva_figlio ripeti FILE VARIANTE BYTE VOLTE\n"
                         "     vd4_salva_figlio salva FILE TITOLO\n"
                         "     vd4_salva_figlio leggi FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string modo = argc > 1 ? argv[1] : "";
    try {
        if (modo == "ciclo" && argc == 5) {
            const std::string file = argv[2];
            const int prima = std::atoi(argv[3]);
            const auto byte = static_cast<size_t>(std::atoll(argv[4]));
            std::array<Scheda, prova::NumeroVarianti> schede;
            for (int v = 0; v < prova::NumeroVarianti; ++v)
                schede[static_cast<size_t>(v)] = prova::SchedaGrande(v, byte);
            Segnala('R');
            for (int i = prima;; ++i) {
                ScriviScheda(file, schede[static_cast<size_t>(i % prova::NumeroVarianti)]);
                Segnala('.');
            }
        }
        if (modo == "ripeti" && argc == 6) {
            const std::string file = argv[2];
            const Scheda scheda = prova::SchedaGrande(std::atoi(argv[3]), std::atoll(argv[4]));
            const int volte = std::atoi(argv[5]);
            Segnala('R');
            char via;
            if (read(STDIN_FILENO, &via, 1) != 1)
                return 2;
            for (int i = 0; i < volte; ++i)
                ScriviScheda(file, scheda);
            return 0;
        }
        if (modo == "salva" && argc == 4) {
            Scheda s;
            s.valore(Campo::ETitolo) = argv[3];
            s.righe(Campo::MDescriz) = {"prima riga", "seconda"};
            Scrivi(ScriviScheda(argv[2], s));
            return 0;
        }
        if (modo == "leggi" && argc == 3) {
            const RisultatoLettura r = LeggiScheda(argv[2]);
            if (!r.ok()) {
                Scrivi(r.errore.descrizione());
                return 3;
            }
            Scrivi(r.scheda.valore(Campo::ETitolo));
            return 0;
        }
    } catch (const ErroreIO& e) {
        if (modo == "salva" || modo == "leggi") {
            Scrivi(e.what());
            return 1;
        }
        std::fprintf(stderr, "vd4_salva_figlio: %s (codice %d)\n", e.what(), e.codice());
        return 1;
    }
    return Uso();
}
