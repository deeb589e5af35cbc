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
//   EIO                               -> 29  "I/O error 29"
//   any other e                       -> e, or 1000 + e when e is one of the table's own
//                                        codes (2, 3, 4, 5, 100, 101, 106), so that an
//                                        unrelated errno never shows a misleading message.
// Code 0 is used for a card that the file cannot hold; its message names the field.

#include <stdexcept>
#include <string>

namespace vendrisa
{

class ErroreIO : public std::runtime_error
{
public:
    // Message from the code table: 2 "File not found", 3 "Invalid filename",
    // 4 "Too many open files", 5 "File access denied", 100 "Read beyond end of file",
    // 101 "Disk full", 106 "Invalid numeric input", otherwise "I/O error %d".
    explicit ErroreIO(int codice);
    ErroreIO(int codice, const std::string& messaggio);

    int codice() const { return codice_; }
    static std::string messaggioPerCodice(int codice);
    // Maps an errno value onto the codes above (ENOENT/ENOTDIR 2, ENAMETOOLONG 3,
    // EMFILE/ENFILE 4, EACCES/EPERM/EROFS/EISDIR 5, ENOSPC/EDQUOT/EFBIG 101, ...).
    static int codiceDaErrno(int e);
    static ErroreIO daErrno(int e) { return ErroreIO(codiceDaErrno(e)); }

private:
    int codice_;
};

} // namespace vendrisa
