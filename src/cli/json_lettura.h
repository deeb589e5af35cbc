#pragma once
// A small strict JSON reader (RFC 8259) for the input of "vd4 make": events in input order
// (LeggiEventiJson), or the whole value built from them (AnalizzaJson). Our own rather than a
// library's, for the Italian messages with line and column, the lone surrogates handed to the
// caller (who names them), and strings given as views of the input when they hold no escape.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisa::cli
{

struct MembroJson;

struct ValoreJson {
    enum class Tipo { Nullo, Booleano, Numero, Stringa, Array, Oggetto };
    Tipo tipo = Tipo::Nullo;
    // Stringa: the decoded characters; a \u escape of a lone surrogate is kept as that
    // code point, so callers decide what to do with it.
    std::u32string testo;
    std::vector<ValoreJson> elementi; // Array
    std::vector<MembroJson> membri;   // Oggetto, in input order, duplicates kept
};

struct MembroJson {
    std::u32string chiave;
    ValoreJson valore;
};

struct ErroreJson {
    std::size_t riga = 0;    // 1-based
    std::size_t colonna = 0; // 1-based, in bytes
    std::string descrizione; // Italian
    std::string messaggio() const;
};

// Parses exactly one JSON value with optional white space around it (and an optional
// UTF-8 byte order mark before it). nullopt on any error, described in errore.
std::optional<ValoreJson> AnalizzaJson(std::string_view testo, ErroreJson& errore);

const char* NomeTipoJson(ValoreJson::Tipo t); // Italian, e.g. "un numero"

// What the reader meets, in input order. A string (key or value) comes decoded as UTF-8 in
// which a \u escape of a lone surrogate is that code point's three bytes; the view lasts until
// the next event. Nothing is kept between events, so a reader of events holds only what it
// takes for itself.
class EventiJson
{
public:
    virtual ~EventiJson() = default;
    virtual void inizioOggetto() = 0;
    virtual void fineOggetto() = 0;
    virtual void inizioArray() = 0;
    virtual void fineArray() = 0;
    virtual void chiave(std::string_view testo) = 0;
    virtual void stringa(std::string_view testo) = 0;
    virtual void scalare(ValoreJson::Tipo tipo) = 0; // Nullo, Booleano or Numero
};

// The same reading as AnalizzaJson, told as events. false on any error, described in errore;
// the events given until then are those of the text before the error.
bool LeggiEventiJson(std::string_view testo, EventiJson& eventi, ErroreJson& errore);

// One character of a string given by the events, at testo[pos]: its length (1 to 4, 3 for a
// lone surrogate), or 0 when the bytes at pos are not one.
std::size_t DecodificaTestoJson(std::string_view testo, std::size_t pos, char32_t& c);

} // namespace vendrisa::cli
