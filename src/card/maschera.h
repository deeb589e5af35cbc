#pragma once
// Masked fields as pure logic: the widget is a thin view over CampoMascherato.
// Positions hold Windows-1252 bytes; the blank character of every mask is '.'.

#include <optional>
#include <string>
#include <vector>

namespace vendrisa
{

enum class ClassePosizione { Cifra, Lettera, LetteraOCifra };

struct Posizione {
    ClassePosizione classe;
    bool obbligatoria; // "0" and "L" are required, "9" and "a" optional
    bool maiuscolo;    // under ">"
};

class Maschera
{
public:
    // Parses an EditMask such as ">LL;0;." or "00000;0;."; throws std::invalid_argument on
    // anything this program does not use (literals, unknown characters).
    explicit Maschera(const std::string& editMask);

    int lunghezza() const { return static_cast<int>(posizioni_.size()); }
    const Posizione& posizione(int i) const { return posizioni_[static_cast<size_t>(i)]; }
    char carattereVuoto() const { return vuoto_; }

    // The byte entered when c is typed at position i, or nullopt when c does not fit.
    std::optional<char> accetta(int i, char c) const;

private:
    std::vector<Posizione> posizioni_;
    char vuoto_ = '.';
};

// Windows ANSI (1252) character classes and case mapping used by the masks.
bool eLetteraAnsi(unsigned char c);
bool eCifra(unsigned char c);
unsigned char maiuscolaAnsi(unsigned char c);

// The content of one masked field: a buffer of positions (blank = carattereVuoto()),
// at least as long as the mask; a stored value longer than the mask is kept whole.
class CampoMascherato
{
public:
    explicit CampoMascherato(Maschera m);

    const Maschera& maschera() const { return maschera_; }
    // What the field shows: one byte per position, blanks as '.'.
    const std::string& testo() const { return buffer_; }

    // Value by the reading rule: trailing blanks dropped, inner blanks as spaces.
    std::string valore() const;
    // Setting from a stored value: padded with blanks, not tested, nothing cut. Not an edit.
    void impostaValore(const std::string& v);

    // Typing c at position pos (overwrite). Returns the position after the entered byte, or
    // nullopt (beep, nothing entered) when c does not fit or pos is past the mask.
    std::optional<int> digita(int pos, char c);
    // Blanks positions [da, da+n) (delete, backspace, cut). Returns the bytes removed.
    std::string cancella(int da, int n);
    // Enters text position by position from pos, as if typed; stops at the first byte that
    // does not fit. Returns the position after the last entered byte.
    int incolla(int pos, const std::string& testo);

    // Required-position check: position of the first required position that is blank or a
    // space, or nullopt when all are filled.
    std::optional<int> primaPosizioneMancante() const;

    // Edit tracking for validation and Escape.
    void entra(); // focus entered: remember the value at entry
    bool modificato() const { return modificato_; }
    void escape(); // value at entry comes back, edit forgotten
    void dimenticaModifica() { modificato_ = false; }

private:
    Maschera maschera_;
    std::string buffer_;
    std::string valoreAllEntrata_;
    bool modificato_ = false;
};

} // namespace vendrisa
