#include "errore_io.h"

#include <cerrno>

namespace vendrisa
{

ErroreIO::ErroreIO(int codice) : ErroreIO(codice, messaggioPerCodice(codice)) {}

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
        return "I/O error " + std::to_string(codice);
    }
}

int ErroreIO::codiceDaErrno(int e)
{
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
    case EIO:
        return 29;
    default:
        break;
    }
    switch (e) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 100:
    case 101:
    case 106:
        return 1000 + e;
    default:
        return e;
    }
}

} // namespace vendrisa
