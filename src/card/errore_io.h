#pragma once
// Input/output failure of the card file layer: a code and the message chosen by it.

#include <stdexcept>
#include <string>

namespace vendrisa {

class ErroreIO : public std::runtime_error {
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
