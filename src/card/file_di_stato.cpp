/*
 * Holds the part of reading a state file that does not depend on how the system opens it: judging
 * a file's status, reading its bytes under a limit, and wording the outcome. The opening code
 * calls ControllaStatoFile first and passes its result on to LeggiDatiStatoFile only when that is
 * Letto. A failure on the way yields a fresh outcome without content, so partial data never reach
 * the caller.
 */
#include "file_di_stato.h"

#include "errore_io.h"
#include "file_sicuro.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>

namespace vendrisa
{

FileDiStato EsitoStatoFile(EsitoStato esito, int errore, mode_t tipo)
{
    FileDiStato r;
    r.esito = esito;
    r.errore = errore;
    r.tipo = tipo;
    return r;
}

// Type, then owner, then size: the first that fails says why.
FileDiStato ControllaStatoFile(const StatoFile& st, size_t limite)
{
    // The type bits are kept because descrizione chooses its wording by them.
    if (!S_ISREG(st.st_mode))
        return EsitoStatoFile(EsitoStato::NonRegolare, 0, st.st_mode & S_IFMT);
    if (st.st_uid != ::geteuid())
        return EsitoStatoFile(EsitoStato::AltroUtente);
    // A size equal to the limit passes.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limite)
        return EsitoStatoFile(EsitoStato::TroppoGrande);
    return EsitoStatoFile(EsitoStato::Letto);
}

FileDiStato LeggiDatiStatoFile(FileDiStato r, size_t dimensione, size_t limite,
                               const std::function<int(char*, size_t, size_t&)>& leggi)
{
    try {
        // One byte past the size the file reported shows the end at once; the limit holds
        // whatever the size said.
        r.dati.resize(std::min(dimensione, limite) + 1);
        size_t usati = 0;
        for (;;) {
            // A full buffer must grow before the next read, since a request for 0 bytes would look
            // like the end. With a reported size of 0 and a limit of 10000 it goes from 1 to 4096,
            // 8192 and then 10001 bytes.
            if (usati == r.dati.size()) {
                if (usati > limite)
                    return EsitoStatoFile(EsitoStato::TroppoGrande);
                r.dati.resize(std::min(limite + 1, std::max<size_t>(usati * 2, 4096)));
            }
            size_t n = 0;
            if (const int e = leggi(&r.dati[usati], r.dati.size() - usati, n))
                return EsitoStatoFile(EsitoStato::Errore, e);
            if (n == 0)
                break;
            usati += n;
            // The buffer may hold one byte more than the limit, and that byte is what reveals a
            // file that is too long.
            if (usati > limite)
                return EsitoStatoFile(EsitoStato::TroppoGrande);
        }
        // Cuts off the part of the buffer that no read filled.
        r.dati.resize(usati);
    } catch (const std::bad_alloc&) {
        return EsitoStatoFile(EsitoStato::Errore, ENOMEM);
    }
    return r;
}

namespace
{

std::string Dimensione(size_t byte)
{
    // Only exact multiples get the larger unit: 1048576 is "1 MiB", 4096 is "4 KiB", 1536 stays
    // "1536 byte". MiB is tried first because its multiples are multiples of 1024 too.
    if (byte >= (size_t{1} << 20) && byte % (size_t{1} << 20) == 0)
        return std::to_string(byte >> 20) + " MiB";
    if (byte >= 1024 && byte % 1024 == 0)
        return std::to_string(byte >> 10) + " KiB";
    return std::to_string(byte) + " byte";
}

} // namespace

// The outcome does not store the limit, so the caller must pass the one used for the check.
std::string FileDiStato::descrizione(size_t limite) const
{
    switch (esito) {
    case EsitoStato::Letto:
        return {};
    case EsitoStato::Mancante:
        return "file inesistente";
    case EsitoStato::NonRegolare:
        switch (tipo) {
        case S_IFDIR:
            return "\xC3\xA8 una cartella, non un file";
        case S_IFLNK:
            return "\xC3\xA8 un collegamento simbolico, non un file";
        case S_IFIFO:
        case S_IFCHR:
        case S_IFBLK:
        case S_IFSOCK:
            return std::string("non \xC3\xA8 un file regolare ma ") + TipoNonRegolare(tipo);
        default:
            return "non \xC3\xA8 un file regolare";
        }
    case EsitoStato::AltroUtente:
        return "appartiene a un altro utente";
    case EsitoStato::TroppoGrande:
        return "supera il limite di " + Dimensione(limite);
    case EsitoStato::Errore:
        break;
    }
    // An errno without a text is shown by number, such as "errore 3".
    const std::string s = ErroreIO::spiegazione(errore);
    return s.empty() ? "errore " + std::to_string(errore) : s;
}

} // namespace vendrisa
