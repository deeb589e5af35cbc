// The card layer's file operations on Windows.
//
// The layer above speaks POSIX (descriptors, struct stat, errno); here each descriptor is an
// entry of a table that holds the Win32 handle, and the rest is mapped as follows.
// - Paths are UTF-8; they go to the wide API as UTF-16, made absolute, with "\\?\" in front
//   when long. Handles are binary: bytes are read and written as they are (CR LF stays).
// - Every file is opened shared for reading, writing and deletion, so that a file this
//   program holds open can still be renamed over or removed, as on POSIX systems.
// - Identity: the volume serial number and the 64-bit file index stand for st_dev and
//   st_ino; st_mtim is the last-write time; the read-only attribute is the write bits.
// - blocca() locks one byte far beyond any content with LockFileEx: Windows locks are
//   mandatory, a lock on the data would stop other programs from reading the card; one past
//   the end only tells savers apart, as flock does.
// - A descriptor made by duplica() shares its handle, and with it the lock, as dup() does.
// - Renames go through MoveFileExW with MOVEFILE_WRITE_THROUGH, which returns once the
//   rename is on disk: a folder needs no flush of its own, and sincronizza() on a folder
//   does nothing. Where another program holds the old file open and the plain rename is
//   refused, the POSIX-semantics rename of Windows 10 replaces it if that program shares it
//   for deletion; failing that, a file it shares for writing is written in place by the
//   layer (with its copy in the cache), and one it does not is refused as in use.
// - sincronizzaFileSystem() flushes every file this program has written on that volume and
//   not flushed yet: flushing a whole volume takes an administrator.
// - No extended attributes (as on a file system without them) and no owners.

#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "file_sicuro.h"

#include <windows.h>
#include <winternl.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace vendrisa
{

namespace
{

// FileRenameInfoEx, which older headers only name for newer targets.
constexpr auto kRinominaEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// ---- Paths ----------------------------------------------------------------------------

// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool daUtf8(const std::string& s, std::wstring& w)
{
    w.clear();
    if (s.empty())
        return true;
    if (s.size() > static_cast<size_t>(INT_MAX))
        return false;
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(),
                                        static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0)
        return false;
    w.resize(static_cast<size_t>(n));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(),
                                 static_cast<int>(s.size()), &w[0], n) == n;
}

std::string aUtf8(const wchar_t* w, size_t lunghezza)
{
    if (lunghezza == 0)
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(lunghezza), nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string s(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(lunghezza), &s[0], n, nullptr, nullptr);
    return s;
}

// The path as the wide API takes it: absolute, with backslashes, and "\\?\" (or
// "\\?\UNC\") in front when it is longer than the old limit of MAX_PATH. 0 or the errno.
int percorsoWin(const std::string& percorso, std::wstring& w)
{
    if (percorso.empty())
        return ENOENT;
    if (percorso.find('\0') != std::string::npos)
        return EILSEQ;
    std::wstring relativo;
    if (!daUtf8(percorso, relativo))
        return EILSEQ;
    if (relativo.compare(0, 4, L"\\\\?\\") == 0) {
        // Taken as it is by the system, which then wants backslashes alone: the layer joins
        // names to it with "/".
        std::replace(relativo.begin(), relativo.end(), L'/', L'\\');
        w = std::move(relativo);
        return 0;
    }
    DWORD n = ::GetFullPathNameW(relativo.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return EILSEQ;
    std::wstring pieno(n, L'\0');
    n = ::GetFullPathNameW(relativo.c_str(), n, &pieno[0], nullptr);
    if (n == 0 || n >= pieno.size())
        return EILSEQ;
    pieno.resize(n);
    // No file system of Windows takes a name of more than 255 UTF-16 units; said here, so
    // that every one of them (and Wine) answers the same.
    size_t inizio = 0;
    for (size_t i = 0; i <= pieno.size(); ++i) {
        if (i == pieno.size() || pieno[i] == L'\\') {
            if (i - inizio > 255)
                return ENAMETOOLONG;
            inizio = i + 1;
        }
    }
    // Devices ("\\.\NUL") and short paths stay as they are.
    if (pieno.size() < MAX_PATH - 12 || pieno.compare(0, 4, L"\\\\.\\") == 0) {
        w = std::move(pieno);
        return 0;
    }
    if (pieno.compare(0, 2, L"\\\\") == 0)
        w = L"\\\\?\\UNC\\" + pieno.substr(2);
    else
        w = L"\\\\?\\" + pieno;
    return 0;
}

// ---- Errors ---------------------------------------------------------------------------

int errnoDa(DWORD e)
{
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_UNIT:
    case ERROR_NO_MORE_FILES:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_DELETE_PENDING:
    case ERROR_INVALID_OWNER:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return ErrnoFileInUso;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NO_UNICODE_TRANSLATION:
        return EILSEQ;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return ENOSPC;
    case ERROR_DISK_QUOTA_EXCEEDED:
        return EDQUOT;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return ENOTSUP;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_OPERATION_ABORTED:
        return EINTR;
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETWORK_UNREACHABLE:
        return ENETUNREACH;
    default:
        return EIO;
    }
}

int ultimo()
{
    return errnoDa(::GetLastError());
}

// ---- What a handle is -----------------------------------------------------------------

constexpr unsigned long long kDa1601a1970 = 116444736000000000ull; // in 100 ns

timespec tempoDa(const FILETIME& ft)
{
    const unsigned long long t =
        (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const long long da1970 = static_cast<long long>(t) - static_cast<long long>(kDa1601a1970);
    long long secondi = da1970 / 10000000;
    long long resto = da1970 % 10000000;
    if (resto < 0) {
        resto += 10000000;
        --secondi;
    }
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(secondi);
    ts.tv_nsec = static_cast<long>(resto * 100);
    return ts;
}

unsigned modoDa(DWORD attributi, bool collegamento)
{
    if (collegamento)
        return S_IFLNK | 0777;
    if (attributi & FILE_ATTRIBUTE_DIRECTORY)
        return S_IFDIR | 0777;
    return S_IFREG | ((attributi & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u);
}

bool eCollegamento(HANDLE h, DWORD attributi)
{
    if (!(attributi & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    return ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
           tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
}

// What the handle is; for a reparse point opened as such, a symbolic link says S_IFLNK.
int statoDiHandle(HANDLE h, StatoFile& st, bool comeCollegamento)
{
    st = StatoFile{};
    switch (::GetFileType(h)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_CHAR:
        st.st_mode = S_IFCHR | 0666;
        st.st_nlink = 1;
        return 0;
    case FILE_TYPE_PIPE:
        st.st_mode = S_IFIFO | 0666;
        st.st_nlink = 1;
        return 0;
    default:
        if (::GetLastError() != NO_ERROR)
            return ultimo();
        st.st_mode = S_IFCHR | 0666; // a file of no known kind: not a regular one
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION i = {};
    if (!::GetFileInformationByHandle(h, &i))
        return ultimo();
    st.st_dev = i.dwVolumeSerialNumber;
    st.st_ino = (static_cast<uint64_t>(i.nFileIndexHigh) << 32) | i.nFileIndexLow;
    st.st_mode =
        modoDa(i.dwFileAttributes, comeCollegamento && eCollegamento(h, i.dwFileAttributes));
    st.st_nlink = i.nNumberOfLinks;
    st.st_size =
        static_cast<int64_t>((static_cast<uint64_t>(i.nFileSizeHigh) << 32) | i.nFileSizeLow);
    st.st_mtim = tempoDa(i.ftLastWriteTime);
    return 0;
}

constexpr DWORD kCondivisione = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// stat and lstat: through a handle that reads the attributes alone (which no sharing mode
// of another program refuses); by the name alone where even that cannot be opened.
int statoPercorso(const std::string& percorso, StatoFile& st, bool seguiCollegamenti)
{
    std::wstring w;
    if (const int e = percorsoWin(percorso, w))
        return e;
    const DWORD flag =
        FILE_FLAG_BACKUP_SEMANTICS | (seguiCollegamenti ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE h = ::CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, kCondivisione, nullptr,
                                   OPEN_EXISTING, flag, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        const int e = statoDiHandle(h, st, !seguiCollegamenti);
        ::CloseHandle(h);
        return e;
    }
    const DWORD errore = ::GetLastError();
    WIN32_FILE_ATTRIBUTE_DATA a = {};
    if (errore == ERROR_FILE_NOT_FOUND || errore == ERROR_PATH_NOT_FOUND ||
        !::GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &a))
        return errnoDa(errore);
    st = StatoFile{};
    st.st_mode = modoDa(a.dwFileAttributes, false);
    st.st_nlink = 1;
    st.st_size =
        static_cast<int64_t>((static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow);
    st.st_mtim = tempoDa(a.ftLastWriteTime);
    return 0;
}

// ---- The descriptor table -------------------------------------------------------------

struct Aperto {
    HANDLE h = INVALID_HANDLE_VALUE;
    bool cartella = false;
    bool bloccato = false;
    bool daSincronizzare = false; // written since the last flush
    DWORD volume = 0;
    ~Aperto()
    {
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    }
};

} // namespace

struct OperazioniWindows::Tabella {
    std::mutex m;
    std::vector<std::shared_ptr<Aperto>> voci; // descriptor d is voci[d - kPrimo]
    static constexpr int kPrimo = 3;

    int aggiungi(std::shared_ptr<Aperto> a)
    {
        std::lock_guard<std::mutex> g(m);
        auto libera = std::find(voci.begin(), voci.end(), nullptr);
        if (libera == voci.end()) {
            voci.push_back(std::move(a));
            return static_cast<int>(voci.size() - 1) + kPrimo;
        }
        *libera = std::move(a);
        return static_cast<int>(libera - voci.begin()) + kPrimo;
    }
    std::shared_ptr<Aperto> trova(int fd)
    {
        std::lock_guard<std::mutex> g(m);
        if (fd < kPrimo || static_cast<size_t>(fd - kPrimo) >= voci.size())
            return nullptr;
        return voci[static_cast<size_t>(fd - kPrimo)];
    }
    std::shared_ptr<Aperto> togli(int fd)
    {
        std::lock_guard<std::mutex> g(m);
        if (fd < kPrimo || static_cast<size_t>(fd - kPrimo) >= voci.size())
            return nullptr;
        return std::move(voci[static_cast<size_t>(fd - kPrimo)]);
    }
    std::vector<std::shared_ptr<Aperto>> tutti()
    {
        std::lock_guard<std::mutex> g(m);
        return voci;
    }
};

// Descriptors belong to the process, as on POSIX systems: one table for every instance.
OperazioniWindows::Tabella& OperazioniWindows::tabella()
{
    static Tabella t;
    return t;
}

int OperazioniWindows::statoLink(const std::string& percorso, StatoFile& st)
{
    return statoPercorso(percorso, st, false);
}

namespace
{

// The path the system gives the file of h now, without "\\?\" where it is short enough.
int percorsoFinale(HANDLE h, std::string& percorso)
{
    std::wstring finale(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFinalPathNameByHandleW(h, &finale[0], static_cast<DWORD>(finale.size()), 0);
        if (n == 0)
            return ultimo();
        if (n < finale.size()) {
            finale.resize(n);
            break;
        }
        finale.resize(n + 1);
    }
    if (finale.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        finale = L"\\\\" + finale.substr(8);
    else if (finale.compare(0, 4, L"\\\\?\\") == 0 && finale.size() < MAX_PATH)
        finale = finale.substr(4);
    percorso = aUtf8(finale.data(), finale.size());
    return percorso.empty() ? EILSEQ : 0;
}

} // namespace

// The file a symbolic link leads to, as an absolute path (the whole chain followed).
int OperazioniWindows::leggiLink(const std::string& percorso, std::string& destinazione)
{
    std::wstring w;
    if (const int e = percorsoWin(percorso, w))
        return e;
    const HANDLE h = ::CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, kCondivisione, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ultimo();
    const int e = percorsoFinale(h, destinazione);
    ::CloseHandle(h);
    return e;
}

// NtCreateFile takes a name relative to an open folder, as openat does.
int OperazioniWindows::apriIn(int cartella, const std::string& nome, int flag, int& fd)
{
    fd = -1;
    const auto radice = tabella().trova(cartella);
    if (!radice)
        return EBADF;
    if (!radice->cartella)
        return ENOTDIR;
    std::wstring w;
    if (nome.empty())
        return ENOENT;
    if (nome.find_first_of("/\\") != std::string::npos || nome == "." || nome == "..")
        return EINVAL;
    if (!daUtf8(nome, w))
        return EILSEQ;
    if (w.size() > 255)
        return ENAMETOOLONG;
    UNICODE_STRING u;
    u.Buffer = &w[0];
    u.Length = static_cast<USHORT>(w.size() * sizeof(wchar_t));
    u.MaximumLength = u.Length;
    OBJECT_ATTRIBUTES oa;
    InitializeObjectAttributes(&oa, &u, OBJ_CASE_INSENSITIVE, radice->h, nullptr);
    IO_STATUS_BLOCK io = {};
    HANDLE h = INVALID_HANDLE_VALUE;
    const ULONG opzioni =
        FILE_SYNCHRONOUS_IO_NONALERT | ((flag & O_NOFOLLOW) ? FILE_OPEN_REPARSE_POINT : 0);
    const NTSTATUS esito =
        ::NtCreateFile(&h, GENERIC_READ | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &oa, &io, nullptr,
                       FILE_ATTRIBUTE_NORMAL, kCondivisione, FILE_OPEN, opzioni, nullptr, 0);
    if (esito < 0)
        return errnoDa(::RtlNtStatusToDosError(esito));
    auto aperto = std::make_shared<Aperto>();
    aperto->h = h;
    BY_HANDLE_FILE_INFORMATION i = {};
    if (::GetFileInformationByHandle(h, &i)) {
        aperto->volume = i.dwVolumeSerialNumber;
        if ((flag & O_NOFOLLOW) && eCollegamento(h, i.dwFileAttributes))
            return ELOOP;
    }
    try {
        fd = tabella().aggiungi(std::move(aperto));
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    return 0;
}

int OperazioniWindows::stato(const std::string& percorso, StatoFile& st)
{
    return statoPercorso(percorso, st, true);
}

// The read-only attribute is the write permission; everything else is left to the open
// itself. A folder's read-only attribute means nothing to Windows.
int OperazioniWindows::accesso(const std::string& percorso, int modo)
{
    std::wstring w;
    if (const int e = percorsoWin(percorso, w))
        return e;
    const DWORD a = ::GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return ultimo();
    if ((modo & W_OK) && (a & FILE_ATTRIBUTE_READONLY) && !(a & FILE_ATTRIBUTE_DIRECTORY))
        return EACCES;
    return 0;
}

int OperazioniWindows::apri(const std::string& percorso, int flag, mode_t, int& fd)
{
    fd = -1;
    std::wstring w;
    if (const int e = percorsoWin(percorso, w))
        return e;
    DWORD accesso = FILE_READ_ATTRIBUTES;
    switch (flag & (O_RDONLY | O_WRONLY | O_RDWR)) {
    case O_WRONLY:
        accesso |= GENERIC_WRITE;
        break;
    case O_RDWR:
        accesso |= GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        accesso |= GENERIC_READ;
        break;
    }
    DWORD creazione = OPEN_EXISTING;
    if ((flag & O_CREAT) && (flag & O_EXCL))
        creazione = CREATE_NEW;
    else if ((flag & O_CREAT) && (flag & O_TRUNC))
        creazione = CREATE_ALWAYS;
    else if (flag & O_CREAT)
        creazione = OPEN_ALWAYS;
    else if (flag & O_TRUNC)
        creazione = TRUNCATE_EXISTING;
    DWORD attributi = FILE_ATTRIBUTE_NORMAL;
    const bool cartella = (flag & O_DIRECTORY) != 0;
    if (cartella) {
        accesso = FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY;
        attributi |= FILE_FLAG_BACKUP_SEMANTICS;
    }
    if (flag & O_NOFOLLOW)
        attributi |= FILE_FLAG_OPEN_REPARSE_POINT;
    // Handles are never inherited (bInheritHandle false): O_CLOEXEC always holds.
    const HANDLE h =
        ::CreateFileW(w.c_str(), accesso, kCondivisione, nullptr, creazione, attributi, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD errore = ::GetLastError();
        if (errore == ERROR_ACCESS_DENIED && !cartella) {
            const DWORD a = ::GetFileAttributesW(w.c_str());
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
                return EISDIR;
        }
        return errnoDa(errore);
    }
    auto aperto = std::make_shared<Aperto>();
    aperto->h = h;
    aperto->cartella = cartella;
    BY_HANDLE_FILE_INFORMATION i = {};
    const bool suDisco = ::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &i);
    if (suDisco)
        aperto->volume = i.dwVolumeSerialNumber;
    if (cartella && !(suDisco && (i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)))
        return ENOTDIR; // the handle closes with aperto
    if ((flag & O_NOFOLLOW) && suDisco && eCollegamento(h, i.dwFileAttributes))
        return ELOOP;
    try {
        fd = tabella().aggiungi(std::move(aperto));
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    return 0;
}

int OperazioniWindows::statoFd(int fd, StatoFile& st)
{
    const auto a = tabella().trova(fd);
    if (!a)
        return EBADF;
    return statoDiHandle(a->h, st, false);
}

int OperazioniWindows::leggi(int fd, char* buf, size_t n, size_t& letti)
{
    letti = 0;
    const auto a = tabella().trova(fd);
    if (!a)
        return EBADF;
    if (a->cartella)
        return EISDIR;
    DWORD fatti = 0;
    const DWORD chiesti = static_cast<DWORD>(std::min<size_t>(n, DWORD{1} << 30));
    if (!::ReadFile(a->h, buf, chiesti, &fatti, nullptr)) {
        const DWORD e = ::GetLastError();
        if (e == ERROR_HANDLE_EOF || e == ERROR_BROKEN_PIPE)
            return 0; // the end
        return errnoDa(e);
    }
    letti = fatti;
    return 0;
}

int OperazioniWindows::scrivi(int fd, const char* buf, size_t n, size_t& scritti)
{
    scritti = 0;
    const auto a = tabella().trova(fd);
    if (!a)
        return EBADF;
    if (a->cartella)
        return EISDIR;
    DWORD fatti = 0;
    const DWORD chiesti = static_cast<DWORD>(std::min<size_t>(n, DWORD{1} << 30));
    a->daSincronizzare = true;
    if (!::WriteFile(a->h, buf, chiesti, &fatti, nullptr))
        return ultimo();
    scritti = fatti;
    return 0;
}

int OperazioniWindows::posiziona(int fd, off_t posizione)
{
    const auto a = tabella().trova(fd);
    if (!a)
        return EBADF;
    LARGE_INTEGER p;
    p.QuadPart = posizione;
    return ::SetFilePointerEx(a->h, p, nullptr, FILE_BEGIN) ? 0 : ultimo();
}

// ftruncate leaves the file position where it was; SetEndOfFile works at the position.
int OperazioniWindows::tronca(int fd, off_t lunghezza)
{
    const auto a = tabella().trova(fd);
    if (!a)
        return EBADF;
    LARGE_INTEGER zero, prima, fine;
    zero.QuadPart = 0;
    fine.QuadPart = lunghezza;
    if (!::SetFilePointerEx(a->h, zero, &prima, FILE_CURRENT) ||
        !::SetFilePointerEx(a->h, fine, nullptr, FILE_BEGIN))
        return ultimo();
    a->daSincronizzare = true;
    const bool fatto = ::SetEndOfFile(a->h) != 0;
    const int e = fatto ? 0 : ultimo();
    ::SetFilePointerEx(a->h, prima, nullptr, FILE_BEGIN);
    return e;
}

// A folder: nothing to do, renames are written through (see above).
int OperazioniWindows::sincronizza(int fd)
{
    const auto a = tabella().trova(fd);
    if (!a)
        return EBADF;
    if (a->cartella)
        return 0;
    if (!::FlushFileBuffers(a->h))
        return ultimo();
    a->daSincronizzare = false;
    return 0;
}

// The write bits are the read-only attribute; the other bits have no counterpart.
int OperazioniWindows::cambiaModo(int fd, mode_t modo)
{
    const auto a = tabella().trova(fd);
    if (!a)
        return EBADF;
    FILE_BASIC_INFO b = {};
    if (!::GetFileInformationByHandleEx(a->h, FileBasicInfo, &b, sizeof b))
        return ultimo();
    DWORD attributi = b.FileAttributes;
    if (modo & 0222)
        attributi &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    else
        attributi |= FILE_ATTRIBUTE_READONLY;
    if (attributi == b.FileAttributes)
        return 0;
    b.FileAttributes = attributi ? attributi : FILE_ATTRIBUTE_NORMAL;
    // Zero times: leave them as they are.
    b.CreationTime.QuadPart = b.LastAccessTime.QuadPart = b.LastWriteTime.QuadPart =
        b.ChangeTime.QuadPart = 0;
    return ::SetFileInformationByHandle(a->h, FileBasicInfo, &b, sizeof b) ? 0 : ultimo();
}

// No owners: every file is the user's own (see sistema_file.h).
int OperazioniWindows::cambiaProprietario(int fd, uid_t, gid_t)
{
    return tabella().trova(fd) ? 0 : EBADF;
}

int OperazioniWindows::blocca(int fd, bool attendi)
{
    const auto a = tabella().trova(fd);
    if (!a)
        return EBADF;
    if (a->bloccato)
        return 0; // already ours, as flock says again
    OVERLAPPED ov = {};
    ov.Offset = 0xFFFFFFFEu; // the last byte but one of the largest file: never content
    ov.OffsetHigh = 0x7FFFFFFFu;
    const DWORD modo = LOCKFILE_EXCLUSIVE_LOCK | (attendi ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (!::LockFileEx(a->h, modo, 0, 1, 0, &ov)) {
        const DWORD e = ::GetLastError();
        if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING)
            return EWOULDBLOCK;
        return errnoDa(e);
    }
    a->bloccato = true;
    return 0;
}

int OperazioniWindows::duplica(int fd, int& copia)
{
    copia = -1;
    auto a = tabella().trova(fd);
    if (!a)
        return EBADF;
    try {
        copia = tabella().aggiungi(std::move(a));
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    return 0;
}

// The handle closes with its last descriptor, releasing the lock.
int OperazioniWindows::chiudi(int fd)
{
    auto a = tabella().togli(fd);
    if (!a)
        return EBADF;
    if (a.use_count() == 1) {
        const HANDLE h = a->h;
        a->h = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(h))
            return ultimo();
    }
    return 0;
}

namespace
{

// Why the replacement of an existing file was refused. Held open by another program that
// lets others write it: it can be written in place (ErrnoSoloSulPosto). Held open without
// that: a sharing violation. Otherwise: access denied.
int perche(const std::wstring& a)
{
    const HANDLE h = ::CreateFileW(a.c_str(), GENERIC_WRITE, kCondivisione, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return ErrnoSoloSulPosto;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? ErrnoFileInUso : EACCES;
}

// The POSIX-semantics rename of Windows 10 (1709 and later): the old name is replaced even
// while a reader holds the old file open with FILE_SHARE_DELETE.
bool rinominaPosix(const std::wstring& da, const std::wstring& a)
{
    const HANDLE h = ::CreateFileW(da.c_str(), DELETE | SYNCHRONIZE, kCondivisione, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const size_t byte = a.size() * sizeof(wchar_t);
    std::vector<unsigned char> memoria(sizeof(FILE_RENAME_INFO) + byte);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(memoria.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(byte);
    std::memcpy(info->FileName, a.data(), byte);
    const bool fatto =
        ::SetFileInformationByHandle(h, kRinominaEx, info, static_cast<DWORD>(memoria.size())) != 0;
    if (fatto)
        ::FlushFileBuffers(h);
    ::CloseHandle(h);
    return fatto;
}

} // namespace

int OperazioniWindows::rinomina(const std::string& da, const std::string& a)
{
    std::wstring wda, wa;
    if (const int e = percorsoWin(da, wda))
        return e;
    if (const int e = percorsoWin(a, wa))
        return e;
    if (::MoveFileExW(wda.c_str(), wa.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD errore = ::GetLastError();
    if (errore != ERROR_ACCESS_DENIED && errore != ERROR_SHARING_VIOLATION)
        return errnoDa(errore);
    const DWORD attributi = ::GetFileAttributesW(wa.c_str());
    if (attributi == INVALID_FILE_ATTRIBUTES ||
        (attributi & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return errnoDa(errore);
    if (rinominaPosix(wda, wa))
        return 0;
    return perche(wa);
}

// Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name, in one step.
int OperazioniWindows::rinominaSeLibero(const std::string& da, const std::string& a)
{
    std::wstring wda, wa;
    if (const int e = percorsoWin(da, wda))
        return e;
    if (const int e = percorsoWin(a, wa))
        return e;
    return ::MoveFileExW(wda.c_str(), wa.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : ultimo();
}

// Every file written on fd's volume through this table and not flushed since.
int OperazioniWindows::sincronizzaFileSystem(int fd)
{
    const auto a = tabella().trova(fd);
    if (!a)
        return EBADF;
    int primo = 0;
    for (const auto& v : tabella().tutti()) {
        if (!v || v->cartella || !v->daSincronizzare || v->volume != a->volume)
            continue;
        if (!::FlushFileBuffers(v->h)) {
            if (!primo)
                primo = ultimo();
            continue;
        }
        v->daSincronizzare = false;
    }
    return primo;
}

int OperazioniWindows::rimuovi(const std::string& percorso)
{
    std::wstring w;
    if (const int e = percorsoWin(percorso, w))
        return e;
    return ::DeleteFileW(w.c_str()) ? 0 : ultimo();
}

// The folder inherits the ACL of the one it is made in (the user's own under LOCALAPPDATA).
int OperazioniWindows::creaCartella(const std::string& percorso, mode_t)
{
    std::wstring w;
    if (const int e = percorsoWin(percorso, w))
        return e;
    return ::CreateDirectoryW(w.c_str(), nullptr) ? 0 : ultimo();
}

int OperazioniWindows::elencaCartella(const std::string& percorso, std::vector<std::string>& nomi)
{
    nomi.clear();
    std::wstring w;
    if (const int e = percorsoWin(percorso, w))
        return e;
    const DWORD a = ::GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return ultimo();
    if (!(a & FILE_ATTRIBUTE_DIRECTORY))
        return ENOTDIR;
    if (!w.empty() && w.back() != L'\\')
        w += L'\\';
    w += L'*';
    WIN32_FIND_DATAW d = {};
    const HANDLE h = ::FindFirstFileExW(w.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch,
                                        nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        return e == ERROR_FILE_NOT_FOUND ? 0 : errnoDa(e);
    }
    int esito = 0;
    try {
        do {
            if (std::wcscmp(d.cFileName, L".") != 0 && std::wcscmp(d.cFileName, L"..") != 0)
                nomi.push_back(aUtf8(d.cFileName, std::wcslen(d.cFileName)));
        } while (::FindNextFileW(h, &d));
        const DWORD e = ::GetLastError();
        if (e != ERROR_NO_MORE_FILES)
            esito = errnoDa(e);
    } catch (const std::bad_alloc&) {
        esito = ENOMEM;
    }
    ::FindClose(h);
    return esito;
}

// No extended attributes to carry: as on a file system without them.
int OperazioniWindows::elencaAttributi(const std::string&, std::vector<std::string>& nomi)
{
    nomi.clear();
    return 0;
}

int OperazioniWindows::leggiAttributo(const std::string&, const std::string&, std::string&)
{
    return ENOTSUP;
}

int OperazioniWindows::scriviAttributo(int, const std::string&, const std::string&)
{
    return ENOTSUP;
}

// random_device draws from the system's generator (rand_s) with this runtime.
std::string OperazioniWindows::suffissoCasuale()
{
    static const char cifre[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::string s;
    for (int i = 0; i < 6; ++i)
        s.push_back(cifre[rd() % (sizeof cifre - 1)]);
    return s;
}

// The user's local (not roaming) application data, where Qt keeps its generic cache:
// %LOCALAPPDATA%/cache/vendrisa, the counterpart of $XDG_CACHE_HOME/vendrisa. Without it,
// the user's temporary folder.
std::string CartellaCopie()
{
    std::string base;
    if (const wchar_t* env = ::_wgetenv(L"LOCALAPPDATA")) {
        const std::string s = aUtf8(env, std::wcslen(env));
        if (PercorsoAssoluto(s))
            base = s;
    }
    if (base.empty()) {
        PWSTR p = nullptr;
        if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &p)) && p)
            base = aUtf8(p, std::wcslen(p));
        ::CoTaskMemFree(p);
    }
    if (!base.empty()) {
        std::replace(base.begin(), base.end(), '\\', '/');
        while (base.size() > 3 && base.back() == '/')
            base.pop_back();
        return base + "/cache/vendrisa";
    }
    wchar_t t[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, t);
    std::string temporanea = n ? aUtf8(t, n) : std::string("C:/Windows/Temp/");
    std::replace(temporanea.begin(), temporanea.end(), '\\', '/');
    if (temporanea.back() == '/')
        temporanea.pop_back();
    return temporanea + "/vendrisa-copie";
}

} // namespace vendrisa
