/*
 * Turns errno values and numeric codes into the exceptions of the file layer. An errno enters
 * through daErrno, which words a few cases itself and sends the rest through codiceDaErrno; the
 * constructor then has messaggioPerCodice choose the text. That step goes back from code to errno
 * with errnoDiCodice, so the two mappings must stay in step: a number that one shifts up by 1000
 * the other must shift down.
 */
#include "errore_io.h"

#include "sistema_file.h"

#include <cerrno>

namespace vendrisa
{

// The message is built before the object exists, which works because messaggioPerCodice is static.
ErroreIO::ErroreIO(int codice) : ErroreIO(codice, messaggioPerCodice(codice)) {}

// Code and text are stored as given, with no check that they agree; daErrno relies on this to keep
// code 5 under a more precise text.
ErroreIO::ErroreIO(int codice, const std::string& messaggio)
    : std::runtime_error(messaggio), codice_(codice)
{
}

std::string ErroreIO::messaggioPerCodice(int codice)
{
    switch (codice) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        break;
    }
    // Reached by codes without a fixed text. On Linux 1004 leads back to errno 4 (EINTR) and gives
    // "I/O error 1004: chiamata di sistema interrotta"; without an explanation the number stands
    // alone.
    std::string m = "I/O error " + std::to_string(codice);
    const std::string s = spiegazione(errnoDiCodice(codice));
    if (!s.empty())
        m += ": " + s;
    return m;
}

int ErroreIO::errnoDiCodice(int codice)
{
    switch (codice) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 100:
    case 101:
    case 106:
        return 0;
    case 29:
        return EIO;
    default:
        break;
    }
    // Undoes the shift made by codiceDaErrno: 1029 gives 29. Both bounds are excluded, so 1000 and
    // 2000 come back unchanged.
    if (codice > 1000 && codice < 2000)
        return codice - 1000;
    return codice;
}

// The failures a file operation can meet; the wording follows the usual Italian
// translation of the C library's messages.
std::string ErroreIO::spiegazione(int e)
{
    switch (e) {
    case ENOENT:
        return "file o directory inesistente";
    case EINTR:
        return "chiamata di sistema interrotta";
    case EIO:
        return "errore di input/output";
    case ENXIO:
        return "dispositivo o indirizzo inesistente";
    case EBADF:
        return "descrittore di file non valido";
    case EAGAIN:
        return "risorsa temporaneamente non disponibile";
    case ENOMEM:
        return "impossibile allocare memoria";
    case EACCES:
        return "permesso negato";
    case EFAULT:
        return "indirizzo non valido";
    case EBUSY:
        return "dispositivo o risorsa occupata";
    case EEXIST:
        return "il file esiste";
    case EXDEV:
        return "collegamento tra dispositivi non valido";
    case ENODEV:
        return "dispositivo inesistente";
    case ENOTDIR:
        return "non è una directory";
    case EISDIR:
        return "è una directory";
    case EINVAL:
        return "argomento non valido";
    case ENFILE:
        return "troppi file aperti nel sistema";
    case EMFILE:
        return "troppi file aperti";
    case ETXTBSY:
        return "file di testo occupato";
    case EFBIG:
        return "file troppo grande";
    case ENOSPC:
        return "spazio esaurito sul device";
    case ESPIPE:
        return "posizionamento non valido";
    case EROFS:
        return "file system in sola lettura";
    case EMLINK:
        return "troppi collegamenti";
    case EPIPE:
        return "pipe interrotta";
    case ENAMETOOLONG:
        return "nome del file troppo lungo";
    case ENOLCK:
        return "nessun lock disponibile";
    case ENOSYS:
        return "funzione non implementata";
    case ENOTEMPTY:
        return "directory non vuota";
    case ELOOP:
        return "troppi livelli di collegamenti simbolici";
    case ENODATA:
        return "nessun dato disponibile";
    case EOVERFLOW:
        return "valore troppo grande per il tipo di dato definito";
    case EILSEQ:
        return "sequenza di byte non valida o incompleta";
    case ENOTSUP:
        return "operazione non supportata";
    case ENETDOWN:
        return "la rete non è attiva";
    case ENETUNREACH:
        return "la rete non è raggiungibile";
    case ECONNRESET:
        return "connessione azzerata dal corrispondente";
    case EISCONN:
        return "il socket di destinazione è già connesso";
    case ETIMEDOUT:
        return "connessione scaduta";
    case EHOSTUNREACH:
        return "nessun instradamento per l'host";
    case ESTALE:
        return "handle del file NFS scaduto";
    case EDQUOT:
        return "quota del disco superata";
    case ECANCELED:
        return "operazione annullata";
    case EPERM:
        return "operazione non permessa";
    // Callers test for the empty string and then show the bare number.
    default:
        return {};
    }
}

int ErroreIO::codiceDaErrno(int e)
{
    // The symbolic names must be matched before the plain numbers below: on Linux ENOENT is 2, and
    // the second switch alone would make it 1002.
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return 2;
    case ENAMETOOLONG:
    case EILSEQ:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 101;
    // On Linux EIO is 5, which taken as a code would read "File access denied".
    case EIO:
        return 29;
    default:
        break;
    }
    // What is left may share a number with a code by chance: on Linux ESPIPE is 29 and becomes
    // 1029, so that it does not pass for EIO.
    switch (e) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 29:
    case 100:
    case 101:
    case 106:
        return 1000 + e;
    default:
        return e;
    }
}

ErroreIO ErroreIO::daErrno(int e)
{
    // These cases come before the general mapping, which would give them the plain text of their
    // code.
    if (e == EISDIR)
        return ErroreIO(5, "File access denied: \xC3\xA8 una cartella");
    if (e == EROFS)
        return ErroreIO(5, "File access denied: il file system \xC3\xA8 di sola lettura");
    // A constant of zero or less turns this case off, so errno 0 cannot match it.
    if (ErrnoFileInUso > 0 && e == ErrnoFileInUso)
        return ErroreIO(5, "File access denied: il file \xC3\xA8 aperto in un altro programma");
    return ErroreIO(codiceDaErrno(e));
}

} // namespace vendrisa
