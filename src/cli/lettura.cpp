#include "lettura.h"

#include "comandi.h"

#include "card/catalogo.h"
#include "card/formato.h"

#include <new>

#include <sys/stat.h>

namespace vendrisa::cli
{

LetturaScheda LeggiPerComando(const std::string& file)
{
    LetturaScheda r;
    try {
        RisultatoLettura letto = LeggiScheda(file);
        if (!letto.avviso.empty()) {
            r.avviso = file + ": " + letto.avviso;
        }
        if (letto.ok()) {
            r.scheda = std::move(letto.scheda);
        } else {
            r.esito = EsitoNonValido;
            r.motivo = letto.errore.descrizione();
        }
    } catch (const ErroreIO& e) {
        r.esito = EsitoErrore;
        r.motivo = e.what();
    } catch (const std::bad_alloc&) {
        r.esito = EsitoErrore;
        r.motivo = "memoria insufficiente per leggere il file";
    }
    if (r.esito != 0) {
        r.messaggio = file + ": " + r.motivo;
    }
    return r;
}

bool StessoFile(const std::string& a, const std::string& b)
{
    struct stat sa = {};
    struct stat sb = {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string ValoreEsportato(const Scheda& s, Campo c)
{
    if (!eMemo(c))
        return s.valore(c);
    std::string unite;
    for (const std::string& riga : s.righe(c)) {
        if (&riga != &s.righe(c).front())
            unite += '\n';
        unite += riga;
    }
    return unite;
}

} // namespace vendrisa::cli
