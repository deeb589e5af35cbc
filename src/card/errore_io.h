#pragma once
// Input/output failure of the card file layer: a code and the message chosen by it.
//
// Messages are UTF-8 (they go to the window through QString::fromUtf8 and to the terminal).
//
// Codes from errno (codiceDaErrno):
//   ENOENT, ENOTDIR                   -> 2   "File not found"
//   ENAMETOOLONG, EILSEQ              -> 3   "Invalid filename"
//   EMFILE, ENFILE                    -> 4   "Too many open files"
//   EACCES, EPERM, EROFS, EISDIR      -> 5   "File access denied"
//   ENOSPC, EDQUOT, EFBIG             -> 101 "Disk full"
//   EIO                               -> 29  "I/O error 29: errore di input/output"
//   any other e                       -> e, or 1000 + e when e is one of the table's own
//                                        codes (2, 3, 4, 5, 29, 100, 101, 106), so that an
//                                        unrelated errno never shows a misleading message.
// A code without a text of its own shows "I/O error %d" followed by the system's
// explanation in Italian, when there is one for the errno behind it.
// Code 0 is used for a card that the file cannot hold; its message says why.

#include <stdexcept>
#include <string>

namespace vendrisa
{

class ErroreIO : public std::runtime_error
{
public:
    // Message from the code table: 2 "File not found", 3 "Invalid filename",
    // 4 "Too many open files", 5 "File access denied", 100 "Read beyond end of file",
    // 101 "Disk full", 106 "Invalid numeric input", otherwise "I/O error %d" and the
    // explanation (e.g. "I/O error 40: troppi livelli di collegamenti simbolici").
    explicit ErroreIO(int codice);
    ErroreIO(int codice, const std::string& messaggio);

    int codice() const { return codice_; }
    static std::string messaggioPerCodice(int codice);
    // Maps an errno value onto the codes above (ENOENT/ENOTDIR 2, ENAMETOOLONG 3,
    // EMFILE/ENFILE 4, EACCES/EPERM/EROFS/EISDIR 5, ENOSPC/EDQUOT/EFBIG 101, ...).
    static int codiceDaErrno(int e);
    // A folder where a file is wanted and a read-only file system keep code 5 and say so:
    // "File access denied: è una cartella", "...: il file system è di sola lettura"; on
    // Windows a file another program holds open (a sharing violation) the same way:
    // "...: il file è aperto in un altro programma".
    static ErroreIO daErrno(int e);
    // The errno value behind a code without a text of its own (29 is EIO, 1000 + e is e,
    // any other is itself); 0 for the codes of the table.
    static int errnoDiCodice(int codice);
    // Italian explanation of an errno value, "" when there is none.
    static std::string spiegazione(int e);

private:
    int codice_;
};

} // namespace vendrisa
