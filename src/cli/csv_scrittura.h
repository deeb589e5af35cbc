#pragma once
// RFC 4180 CSV output of cards, in UTF-8.

#include "card/scheda.h"

#include <string>
#include <string_view>
#include <vector>

namespace vendrisa::cli
{

// Appends one field, quoted (with quotes doubled) only when it holds a comma, a quote,
// a CR or an LF.
void AggiungiCampoCsv(std::string& dest, std::string_view testo);

// How a cell that a spreadsheet would take for a formula is written.
enum class TestoCsv {
    Protetto, // with a leading apostrophe, so that the spreadsheet shows it as text
    Grezzo,   // as it is
};

// True when a spreadsheet may evaluate the cell: it begins with = + - @, a tab or a CR.
bool SembraFormula(std::string_view testo);

// Appends one cell: AggiungiCampoCsv of the text, after an apostrophe when it is Protetto
// and SembraFormula.
void AggiungiCellaCsv(std::string& dest, std::string_view testo, TestoCsv modo);

// The heads of the 28 columns of an export, UTF-8: "file" and the 27 field names that
// scripts rely on, or, for people, "File" and the labels of the editor made unique where it
// repeats one ("Nome della scuola", "Nome del coordinatore", "Disciplina 1" ... "Disciplina 6",
// a memo by its page: "Descrizione generale").
enum class Intestazione { Nomi, Etichette };
std::vector<std::string> TestateColonne(Intestazione tipo);

// The header record of TestateColonne(tipo), ending with CR LF.
std::string IntestazioneCsv(Intestazione tipo = Intestazione::Nomi);

// One record ending with CR LF: the path (bytes that are not UTF-8 become U+FFFD), then
// the 27 values decoded from Windows-1252; a memo's lines are joined by LF. Every cell, the
// path too, is written by AggiungiCellaCsv.
std::string RecordCsv(std::string_view percorso, const Scheda& scheda,
                      TestoCsv modo = TestoCsv::Protetto);

} // namespace vendrisa::cli
