#pragma once
// The editor's own state files (the recovery copies and their names, the settings, the
// personal word list) are taken only when they are what the editor writes there: a regular
// file of the user (the effective uid), no larger than its kind ever is. They are opened
// without blocking, so that a FIFO or a device in their place never holds the program up,
// and checked on the open descriptor, so that what is read is what was checked.

#include "sistema_file.h"

#include <cstddef>
#include <functional>
#include <string>

namespace vendrisa
{

enum class EsitoStato {
    Letto,       // a regular file of the user within the limit
    Mancante,    // nothing there
    NonRegolare, // a folder, FIFO, device, socket, or a link where links are refused
    AltroUtente, // owned by someone else
    TroppoGrande,
    Errore, // the system refused the open or the read: see errore
};

// Rifiutati: a symbolic link as the last part of the name is refused (the recovery files,
// which the editor alone makes). Seguiti: the file it names is checked instead (a user may
// keep settings and word list elsewhere and link them in).
enum class Collegamenti { Rifiutati, Seguiti };

struct FileDiStato {
    EsitoStato esito = EsitoStato::Mancante;
    std::string dati; // the content, when Letto and asked for
    int errore = 0;   // errno, when Errore
    mode_t tipo = 0;  // the file type found (S_IFMT bits), when NonRegolare

    bool letto() const { return esito == EsitoStato::Letto; }
    // Italian, for the user and the terminal: "è una FIFO", "supera 4096 byte" ...
    std::string descrizione(size_t limite) const;
};

// Reads the file at percorso whole, at most limite bytes. The size is checked both on fstat
// and while reading, for files whose size says nothing (those of /proc).
FileDiStato LeggiFileDiStato(const std::string& percorso, size_t limite, Collegamenti collegamenti);
// The same, the name taken in an open folder (openat): what was checked of the folder holds.
FileDiStato LeggiFileDiStato(int cartella, const std::string& nome, size_t limite,
                             Collegamenti collegamenti);
// The same checks without reading (the file is closed at once): for a file another library
// opens by its name.
FileDiStato ControllaFileDiStato(const std::string& percorso, size_t limite,
                                 Collegamenti collegamenti);

// Opens a folder of the user's state: the folder itself, never a link to one, owned by the
// user. Returns the descriptor (O_CLOEXEC), or -1 with *esito saying why (Mancante,
// NonRegolare, AltroUtente, Errore with *errore).
int ApriCartellaDiStato(const std::string& percorso, EsitoStato* esito = nullptr,
                        int* errore = nullptr);
// Closes a folder ApriCartellaDiStato opened (a descriptor of the system's file operations).
void ChiudiCartellaDiStato(int cartella);

// For the system's own opening of the files (file_di_stato_posix.cpp and _windows.cpp): an
// outcome, and the checks of an opened file in their order (type, then owner, then size).
FileDiStato EsitoStatoFile(EsitoStato esito, int errore = 0, mode_t tipo = 0);
FileDiStato ControllaStatoFile(const StatoFile& st, size_t limite);
// Reads into r, checked and meant to be read, what leggi gives (leggi(buf, n, letti): 0, or
// an errno; letti 0 at the end) up to limite. dimensione is the size the opened file reported.
FileDiStato LeggiDatiStatoFile(FileDiStato r, size_t dimensione, size_t limite,
                               const std::function<int(char*, size_t, size_t&)>& leggi);

} // namespace vendrisa
