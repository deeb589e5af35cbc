/*
 * Carries out the card layer's file operations with Linux system calls and picks the folder for
 * the in-place save's copies. The operations keep no state of their own: what lasts between calls
 * (position, lock, written bytes) belongs to the descriptor that apri() hands out and chiudi()
 * gives back. Failures come back as errno, read straight after the failing call, while results
 * travel through reference parameters. Reads and writes may move fewer bytes than asked, so
 * looping until done is left to the caller. Methods that build strings or lists can still throw
 * std::bad_alloc.
 */
#include "file_sicuro.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vendrisa
{

// ---- POSIX operations -------------------------------------------------------------------

int OperazioniPosix::statoLink(const std::string& percorso, struct stat& st)
{
    return ::lstat(percorso.c_str(), &st) == 0 ? 0 : errno;
}

int OperazioniPosix::leggiLink(const std::string& percorso, std::string& destinazione)
{
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(percorso.c_str(), &buf[0], buf.size());
        if (n < 0)
            return errno;
        // readlink cuts a long target without an error, so a full buffer may hold only part of it.
        // A target of exactly 256 bytes fills the first buffer, is read again into 512 and only
        // then accepted.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            destinazione = std::move(buf);
            return 0;
        }
        buf.resize(buf.size() * 2);
    }
}

int OperazioniPosix::stato(const std::string& percorso, struct stat& st)
{
    return ::stat(percorso.c_str(), &st) == 0 ? 0 : errno;
}

int OperazioniPosix::accesso(const std::string& percorso, int modo)
{
    // Plain access() would test the real ids; AT_EACCESS tests the effective ones, which are those
    // open() goes by.
    return ::faccessat(AT_FDCWD, percorso.c_str(), modo, AT_EACCESS) == 0 ? 0 : errno;
}

int OperazioniPosix::apri(const std::string& percorso, int flag, mode_t modo, int& fd)
{
    // On failure fd is left at -1. The mode counts only when the flags can create a file, and the
    // umask is then taken off it.
    do {
        fd = ::open(percorso.c_str(), flag, modo);
    } while (fd < 0 && errno == EINTR);
    return fd >= 0 ? 0 : errno;
}

int OperazioniPosix::statoFd(int fd, struct stat& st)
{
    return ::fstat(fd, &st) == 0 ? 0 : errno;
}

int OperazioniPosix::leggi(int fd, char* buf, size_t n, size_t& letti)
{
    ssize_t r;
    do {
        r = ::read(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return errno;
    // Zero bytes for a nonzero n means the end of the file, not an error. On failure letti keeps
    // its earlier value, so it is to be read only after a return of 0.
    letti = static_cast<size_t>(r);
    return 0;
}

int OperazioniPosix::scrivi(int fd, const char* buf, size_t n, size_t& scritti)
{
    ssize_t r;
    do {
        r = ::write(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return errno;
    // May be less than n, for instance when the disk fills midway; the rest has to be written by
    // another call starting at buf + scritti.
    scritti = static_cast<size_t>(r);
    return 0;
}

int OperazioniPosix::posiziona(int fd, off_t posizione)
{
    return ::lseek(fd, posizione, SEEK_SET) == posizione ? 0 : errno;
}

int OperazioniPosix::tronca(int fd, off_t lunghezza)
{
    int r;
    do {
        r = ::ftruncate(fd, lunghezza);
    } while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

int OperazioniPosix::sincronizza(int fd)
{
    int r;
    do {
        r = ::fsync(fd);
    } while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

// On Linux a change of owner or group can clear the set-user-ID and set-group-ID bits, so a mode
// that must last is set after this call. An id of -1 leaves that id unchanged.
int OperazioniPosix::cambiaProprietario(int fd, uid_t utente, gid_t gruppo)
{
    int r;
    do {
        r = ::fchown(fd, utente, gruppo);
    } while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

int OperazioniPosix::cambiaModo(int fd, mode_t modo)
{
    int r;
    do {
        r = ::fchmod(fd, modo);
    } while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

int OperazioniPosix::blocca(int fd, bool attendi)
{
    int r;
    do {
        r = ::flock(fd, LOCK_EX | (attendi ? 0 : LOCK_NB));
    } while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

// The copy shares the open file with fd, and so its position and flock: the lock lasts until both
// are closed, unless it is explicitly released.
int OperazioniPosix::duplica(int fd, int& copia)
{
    copia = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return copia >= 0 ? 0 : errno;
}

// No retry on EINTR: on Linux the descriptor is gone whatever close() returns.
int OperazioniPosix::chiudi(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

int OperazioniPosix::rinomina(const std::string& da, const std::string& a)
{
    int r;
    do {
        r = ::rename(da.c_str(), a.c_str());
    } while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

int OperazioniPosix::rinominaSeLibero(const std::string& da, const std::string& a)
{
    int r;
    do {
        r = ::renameat2(AT_FDCWD, da.c_str(), AT_FDCWD, a.c_str(), RENAME_NOREPLACE);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return 0;
    // Only these two errors lead to the fallback. Others, such as EEXIST for a taken name, are the
    // real answer and are returned.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without it: the link fails on a taken name, then the old name goes.
    if (::link(da.c_str(), a.c_str()) != 0)
        return errno;
    ::unlink(da.c_str());
    return 0;
}

int OperazioniPosix::sincronizzaFileSystem(int fd)
{
    return ::syncfs(fd) == 0 ? 0 : errno;
}

int OperazioniPosix::rimuovi(const std::string& percorso)
{
    return ::unlink(percorso.c_str()) == 0 ? 0 : errno;
}

int OperazioniPosix::creaCartella(const std::string& percorso, mode_t modo)
{
    return ::mkdir(percorso.c_str(), modo) == 0 ? 0 : errno;
}

int OperazioniPosix::elencaCartella(const std::string& percorso, std::vector<std::string>& nomi)
{
    nomi.clear();
    // Closed however the listing ends, a failed allocation included.
    const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(percorso.c_str()), &::closedir);
    if (!d)
        return errno;
    for (;;) {
        errno = 0; // readdir tells the end from a failure only through errno
        const dirent* v = ::readdir(d.get());
        if (!v)
            return errno;
        if (std::strcmp(v->d_name, ".") != 0 && std::strcmp(v->d_name, "..") != 0)
            nomi.emplace_back(v->d_name);
    }
}

int OperazioniPosix::elencaAttributi(const std::string& percorso, std::vector<std::string>& nomi)
{
    nomi.clear();
    for (;;) {
        const ssize_t n = ::listxattr(percorso.c_str(), nullptr, 0);
        if (n < 0)
            return errno == ENOTSUP ? 0 : errno;
        std::string buf(static_cast<size_t>(n), '\0');
        // With a size of 0 listxattr would only report the length again, not fill the buffer, so
        // an empty list skips the second call.
        const ssize_t m = n == 0 ? 0 : ::listxattr(percorso.c_str(), &buf[0], buf.size());
        if (m < 0) {
            if (errno == ERANGE)
                continue; // grew in between
            return errno;
        }
        // The names arrive one after another, each ended by a NUL: for "user.a" and "user.b", m is
        // 14, the cuts fall at 6 and 13, and i goes 0, 7, 14. The bound is m, not the buffer size,
        // because the list may have shrunk between the two calls.
        for (size_t i = 0; i < static_cast<size_t>(m);) {
            const size_t fine = buf.find('\0', i);
            nomi.push_back(buf.substr(i, fine - i));
            i = fine == std::string::npos ? buf.size() : fine + 1;
        }
        return 0;
    }
}

int OperazioniPosix::leggiAttributo(const std::string& percorso, const std::string& nome,
                                    std::string& valore)
{
    for (;;) {
        const ssize_t n = ::getxattr(percorso.c_str(), nome.c_str(), nullptr, 0);
        if (n < 0)
            return errno;
        valore.assign(static_cast<size_t>(n), '\0');
        const ssize_t m =
            n == 0 ? 0 : ::getxattr(percorso.c_str(), nome.c_str(), &valore[0], valore.size());
        if (m < 0) {
            if (errno == ERANGE)
                continue;
            return errno;
        }
        // The value may have shrunk since it was measured. It is binary and may contain NULs, so
        // its length comes from m alone.
        valore.resize(static_cast<size_t>(m));
        return 0;
    }
}

int OperazioniPosix::scriviAttributo(int fd, const std::string& nome, const std::string& valore)
{
    return ::fsetxattr(fd, nome.c_str(), valore.data(), valore.size(), 0) == 0 ? 0 : errno;
}

std::string OperazioniPosix::suffissoCasuale()
{
    static const char cifre[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char r[6];
    if (::getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
        std::random_device rd;
        for (auto& b : r)
            b = static_cast<unsigned char>(rd());
    }
    std::string s;
    // sizeof counts the closing NUL, hence the - 1: 62 characters to choose from. A byte of 200
    // gives 200 % 62 = 14, the letter O.
    for (unsigned char b : r)
        s.push_back(cifre[b % (sizeof cifre - 1)]);
    return s;
}

// Only chooses the path and creates nothing. Relative values of the variables are passed over,
// since they would make the folder depend on the current directory.
std::string CartellaCopie()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/vendrisa";
    // A home that does not exist (a service account's) cannot hold a cache: then the
    // session's private runtime folder, else a private folder of the user's in /tmp.
    struct stat st = {};
    const char* casa = std::getenv("HOME");
    if (casa && casa[0] == '/' && ::stat(casa, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(casa) + "/.cache/vendrisa";
    const char* sessione = std::getenv("XDG_RUNTIME_DIR");
    // The owner is checked because the variable can outlive a change of user and still name
    // another user's session folder.
    if (sessione && sessione[0] == '/' && ::stat(sessione, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid())
        return std::string(sessione) + "/vendrisa-copie";
    return "/tmp/vendrisa-copie-" + std::to_string(::geteuid());
}

} // namespace vendrisa
