#pragma once
// The vd4 card file: writer and the two readers.

#include "errore_io.h"
#include "impronta.h"
#include "scheda.h"

#include <string>
#include <string_view>

namespace vendrisa
{

// A format error is a result, never an exception. It knows which test failed and where (for
// vd4 check; the editor shows only its own fixed message).
//
// riga is the 1-based line of the file where the test was made. When the data ended before
// that line (fineDati: the file is cut off, or a byte 26 ends it early), riga is instead the
// last line that holds data (1 for a file with none), so that it always names a line that
// exists in the file.
struct ErroreFormato {
    enum class Tipo { Nessuno, MarcatoreInizio, Conteggio, MarcatoreFine };
    Tipo tipo = Tipo::Nessuno;
    int riga = 0;
    bool fineDati = false;
    // For Conteggio: the memo whose count was bad ("MDescriz", ...). For MarcatoreFine with
    // fineDati: the memo inside whose lines the data ended, if any, and the line of its count.
    std::string memo;
    int rigaConteggio = 0;

    explicit operator bool() const { return tipo != Tipo::Nessuno; }
    // Italian, e.g. "conteggio delle righe di MDescriz non valido (riga 32)" or
    // "marcatore di fine "<FINE>" mancante: fine dei dati alla riga 36"; "" when there is none.
    std::string descrizione() const;
};

struct RisultatoLettura {
    Scheda scheda; // meaningful only when !errore
    ErroreFormato errore;
    // Set when the file was first restored from the copy of a killed in-place save
    // (AvvisoRipristino); the caller tells the user.
    std::string avviso;
    ImprontaFile impronta; // the file as it was read (LeggiScheda only)
    bool ok() const { return !errore; }
};

// A value that the format cannot hold (see memorizzabile.h: a CR or a byte 26).
struct ValoreNonScrivibile {
    bool presente = false;
    std::string campo;               // field name
    std::string etichetta;           // what the user sees beside the field, UTF-8
    std::string descrizione() const; // UTF-8, names the field's label; "" when !presente
};
// The first field (catalogue order) holding a byte that would split or end the file.
ValoreNonScrivibile ControllaScrivibile(const Scheda& s);

// The size of the file ScriviScheda writes for s.
size_t DimensioneScheda(const Scheda& s);
// The message with which ScriviScheda refuses a card over LimiteFile (code 0).
std::string MessaggioSchedaTroppoGrande();

// In-memory forms. Allocation failures leave as std::bad_alloc.
std::string SerializzaScheda(const Scheda& s); // exact bytes ScriviScheda writes
RisultatoLettura LeggiSchedaDa(std::string_view dati);
DatiScuola LeggiDatiScuolaDa(std::string_view dati);

// File forms. Input/output failures throw ErroreIO, and so does running out of memory
// (code 12). ScriviScheda refuses (ErroreIO with code 0) a card that ControllaScrivibile
// rejects (the message names the field) and one whose file would pass LimiteFile, before
// touching the disk, since the readers refuse such a file; it writes through
// SalvaFileSicuro, so the old card survives any failure, and returns its notice ("" unless
// a torn card was first restored); *scritto, when given, gets the file as written. The readers
// refuse what SalvaFileSicuro's reading side refuses (not a regular file, over LimiteFile).
std::string ScriviScheda(const std::string& nomeFile, const Scheda& s,
                         ImprontaFile* scritto = nullptr);
// The bytes ScriviScheda writes, after the same refusals (ErroreIO, code 0; code 12 when
// memory runs out): for writers that put many cards on disk at once.
std::string DatiDaScrivere(const Scheda& s);
RisultatoLettura LeggiScheda(const std::string& nomeFile);
DatiScuola LeggiDatiScuola(const std::string& nomeFile, std::string* avviso = nullptr);

} // namespace vendrisa
