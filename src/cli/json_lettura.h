#pragma once
// A small strict JSON reader (RFC 8259) for the input of "vd4 make".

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

} // namespace vendrisa::cli
