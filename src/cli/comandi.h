#pragma once
// The vd4 commands as functions over streams, so that tests run them in-process.
//
// Exit codes: 0 all went well; 1 some file is not a valid card (or the input of make was
// refused); 2 an input/output failure or a usage error. When both 1 and 2 occur, 2 wins.

#include "csv_scrittura.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace vendrisa::cli
{

constexpr int EsitoOk = 0;
constexpr int EsitoNonValido = 1;
constexpr int EsitoErrore = 2;

inline int Peggiore(int a, int b)
{
    return a > b ? a : b;
}

// Exactly one line per file, in the order of the files: "<file>: ok" or
// "<file>: <format error>" on out, or, for a file that cannot be read, "<file>: <message>" on
// err in its place (out is flushed first, so merged streams keep the order). Every file is
// read. <file> is NomePerRiga of the name, so that no name can split or fake a line.
int ComandoCheck(const std::vector<std::string>& file, std::ostream& out, std::ostream& err);

// One JSON object per valid card on out (JSON Lines); the others reported on err.
int ComandoJson(const std::vector<std::string>& file, std::ostream& out, std::ostream& err);

struct OpzioniCsv {
    TestoCsv testo = TestoCsv::Protetto;
    bool bom = false; // a UTF-8 byte order mark first, for spreadsheets that need one
    Intestazione intestazione = Intestazione::Nomi;
};

// The header and one CSV record per valid card on out; the others reported on err.
int ComandoCsv(const std::vector<std::string>& file, std::ostream& out, std::ostream& err,
               const OpzioniCsv& opzioni = {});

// Reads one JSON object from in and writes the card to uscita; nothing is written when
// the input is refused. Running out of memory is an error (2), uscita left as it was.
int ComandoMake(const std::string& uscita, std::istream& in, std::ostream& err);

struct OpzioniPdf {
    std::vector<std::string> file;
    std::string uscita;
    bool avanzamento = false; // show progress on err (when it is a terminal)
    // The catalogue booklet: a cover, the contents, each card from an odd page, numbered.
    bool libretto = false;
    std::string titolo;       // of the booklet, UTF-8; empty: "Catalogo delle schede"
    std::string introduzione; // a plain-text UTF-8 file of paragraphs for the cover; empty: none
};

// The print-out of every valid card into one PDF, or the booklet of them. Needs a
// QGuiApplication. The booklet's title and introduction are refused, before anything is
// written, when they hold a character the print-out cannot draw.
int ComandoPdf(const OpzioniPdf& opzioni, std::ostream& err);

// The whole tool: argomenti without the program name. erroreSuTerminale tells whether
// err is a terminal (progress of pdf).
int Esegui(const std::vector<std::string>& argomenti, std::istream& in, std::ostream& out,
           std::ostream& err, bool erroreSuTerminale);

std::string TestoAiuto();
std::string TestoVersione();

} // namespace vendrisa::cli
