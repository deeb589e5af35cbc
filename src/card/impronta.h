#pragma once
// What a card file was when this program last read or wrote it, so that a later save can
// tell whether another program changed it meanwhile.

#include "sistema_file.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace vendrisa
{

struct ImprontaFile {
    bool esiste = false; // false: the path names no file (nothing else is meaningful)
    decltype(StatoFile::st_dev) dispositivo = 0; // on Windows the volume serial number
    decltype(StatoFile::st_ino) inode = 0;       // and the file index
    off_t dimensione = 0;
    timespec modifica{};   // mtime, with its nanoseconds
    bool hashNoto = false; // the bytes could be read
    uint64_t hash = 0;
};

// FNV-1a over the bytes: it tells contents apart, it is no protection against an adversary.
uint64_t HashByte(std::string_view dati);

// The file nomeFile names now (links followed, as a save follows them), with the hash of
// the bytes given: what was just read from it or written to it.
ImprontaFile ImprontaConDati(const std::string& nomeFile, std::string_view dati);

// The file nomeFile names now, with the hash of its bytes when it is a regular file that can
// be read (a file over LimiteFile is hashed no further than that). Never throws for the file:
// what cannot be looked at is reported as far as it could be.
ImprontaFile ImprontaAttuale(const std::string& nomeFile);

// Whether the file changed between two fingerprints of the same path: another file now
// (device or inode), another size, another modification time, or other bytes (when both
// hashes are known). A file that is gone counts as unchanged: nothing of it can be lost.
bool CambiatoDa(const ImprontaFile& ricordata, const ImprontaFile& attuale);

} // namespace vendrisa
