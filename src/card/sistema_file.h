#pragma once
// What the file operations' seam speaks on each system. On POSIX systems it is the system's
// own: struct stat, mode_t, uid_t, the O_ flags and errno values. On Windows the same names
// are given meaning by the Windows implementation of the seam (file_sicuro_windows.cpp):
// its StatoFile carries the 32-bit volume serial number and the 64-bit file index (the C
// runtime's struct stat has a 16-bit st_ino, too small to tell files apart), the flags the C
// runtime lacks get values of their own, and owners do not apply.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#ifndef _WIN32

namespace vendrisa
{

using StatoFile = struct stat;

// Where a path's last part begins.
constexpr const char* SeparatoriPercorso = "/";

inline bool PercorsoAssoluto(const std::string& p)
{
    return !p.empty() && p[0] == '/';
}

// How long the root a path begins with is: 1 for "/", 0 for a relative path.
inline size_t LunghezzaRadice(const std::string& p)
{
    return PercorsoAssoluto(p) ? 1 : 0;
}

// The errno value of a file that another program holds open and that may not be touched
// meanwhile: none on POSIX systems, where an open file never stops another's work.
constexpr int ErrnoFileInUso = -1;

// The errno value of a rename refused because the old file, which may still be written, may
// not be replaced: none on POSIX systems.
constexpr int ErrnoSoloSulPosto = -1;

} // namespace vendrisa

#else

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>

using uid_t = unsigned int;
using gid_t = unsigned int;

// Flags the C runtime lacks. O_NOFOLLOW refuses a symbolic link (ELOOP), O_DIRECTORY opens
// a folder; the others have nothing to do on Windows: handles are never inherited, opening
// a file never blocks and no file becomes a controlling terminal.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0x10000
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0x20000
#endif

// The POSIX file types the C runtime lacks, with their usual values.
#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#ifndef S_IFSOCK
#define S_IFSOCK 0xC000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) (((m)&S_IFMT) == S_IFSOCK)
#endif

#ifndef O_ACCMODE
#define O_ACCMODE (O_RDONLY | O_WRONLY | O_RDWR)
#endif
#ifndef F_OK
#define F_OK 0
#endif
#ifndef X_OK
#define X_OK 1
#endif
#ifndef W_OK
#define W_OK 2
#endif
#ifndef R_OK
#define R_OK 4
#endif

#ifndef NAME_MAX
#define NAME_MAX 255
#endif

// errno values the C runtime lacks, beyond all of its own.
#ifndef EDQUOT
#define EDQUOT 301
#endif
#ifndef ESTALE
#define ESTALE 302
#endif

// No owner ids on Windows for this layer: the user is 0, and so is the owner of every file
// (StatoFile::st_uid), so every file the user may open counts as the user's own. The
// "nobody may write it" rule the layer keeps for root then refuses a read-only file, as
// Windows itself does.
inline uid_t geteuid()
{
    return 0;
}
inline gid_t getegid()
{
    return 0;
}
inline int getgroups(int, gid_t*)
{
    return 0;
}

namespace vendrisa
{

struct StatoFile {
    uint64_t st_dev = 0;   // volume serial number
    uint64_t st_ino = 0;   // file index
    unsigned st_mode = 0;  // S_IFREG 0666 (0444 when read-only), S_IFDIR 0777, S_IFLNK ...
    unsigned st_nlink = 0; // hard links
    uid_t st_uid = 0;
    gid_t st_gid = 0;
    int64_t st_size = 0;
    timespec st_mtim{}; // last write, 100 ns steps
};

constexpr const char* SeparatoriPercorso = "/\\";

// "/x", "\x", "\\server\share", "C:\x", "C:/x".
inline bool PercorsoAssoluto(const std::string& p)
{
    if (!p.empty() && (p[0] == '/' || p[0] == '\\'))
        return true;
    return p.size() >= 3 && p[1] == ':' && (p[2] == '/' || p[2] == '\\');
}

// 3 for "C:\", 1 for "/" and "\", 0 for a relative path.
inline size_t LunghezzaRadice(const std::string& p)
{
    if (p.size() >= 3 && p[1] == ':' && (p[2] == '/' || p[2] == '\\'))
        return 3;
    return !p.empty() && (p[0] == '/' || p[0] == '\\') ? 1 : 0;
}

// A sharing violation: another program holds the file open without letting others write,
// rename or delete it. ETXTBSY, which Windows itself never gives.
constexpr int ErrnoFileInUso = ETXTBSY;

// A rename refused because another program holds the old file open, sharing it for writing
// but not for replacing (Wine, Windows before 10): the save writes it in place instead. EBUSY,
// which only the rename of the Windows operations gives, and only for this.
constexpr int ErrnoSoloSulPosto = EBUSY;

} // namespace vendrisa

#endif
