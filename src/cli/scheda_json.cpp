#include "scheda_json.h"

#include "json_lettura.h"
#include "json_scrittura.h"
#include "utf8.h"

#include "card/catalogo.h"
#include "card/cp1252.h"
#include "card/memorizzabile.h"

#include <cstdio>
#include <set>

namespace vendrisa::cli
{

namespace
{

std::string ChiaveLeggibile(const std::u32string& chiave)
{
    std::u32string pulita = chiave;
    for (char32_t& c : pulita) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
    }
    std::string r;
    AggiungiStringaJson(r, Utf8Da(pulita));
    return r;
}

std::string CodiceUnicode(char32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned int>(c));
    return buf;
}

// The Windows-1252 bytes of one string, or the reason it cannot be stored.
std::optional<std::string> Codifica(const std::u32string& testo, std::string& motivo)
{
    std::string r;
    r.reserve(testo.size());
    for (char32_t c : testo) {
        switch (MotivoNonMemorizzabile(c)) {
        case NonMemorizzabile::No:
            break;
        case NonMemorizzabile::RitornoACapo:
            motivo = "contiene un ritorno a capo (CR), che una scheda non può contenere";
            return std::nullopt;
        case NonMemorizzabile::FineDati:
            motivo = "contiene il carattere 26 (Ctrl-Z), che una scheda non può contenere";
            return std::nullopt;
        case NonMemorizzabile::FuoriCodifica:
            motivo = "il carattere " + CodiceUnicode(c);
            if (c >= 0x20 && !(c >= 0xD800 && c <= 0xDFFF)) {
                std::string s;
                AggiungiUtf8(s, c);
                motivo += " (" + s + ")";
            }
            motivo += " non si può scrivere in una scheda (Windows-1252)";
            return std::nullopt;
        }
        const std::optional<unsigned char> b = ByteDaCarattere(c);
        r += static_cast<char>(*b);
    }
    return r;
}

const VoceCatalogo* VoceDaNome(const std::string& nome)
{
    for (const VoceCatalogo& voce : Catalogo()) {
        if (nome == voce.nome) {
            return &voce;
        }
    }
    return nullptr;
}

} // namespace

std::optional<Scheda> SchedaDaJson(std::string_view testo, std::vector<std::string>& errori)
{
    const std::size_t erroriPrima = errori.size();
    ErroreJson errore;
    const std::optional<ValoreJson> radice = AnalizzaJson(testo, errore);
    if (!radice) {
        errori.push_back(errore.messaggio());
        return std::nullopt;
    }
    if (radice->tipo != ValoreJson::Tipo::Oggetto) {
        errori.push_back(std::string("l'ingresso deve essere un oggetto JSON, non ") +
                         NomeTipoJson(radice->tipo));
        return std::nullopt;
    }

    Scheda scheda;
    std::set<std::u32string> viste;
    for (const MembroJson& m : radice->membri) {
        const std::string chiave = ChiaveLeggibile(m.chiave);
        if (!viste.insert(m.chiave).second) {
            errori.push_back("chiave ripetuta " + chiave);
            continue;
        }
        const ValoreJson& v = m.valore;
        if (m.chiave == U"file") {
            if (v.tipo != ValoreJson::Tipo::Stringa) {
                errori.push_back(chiave + " deve essere una stringa, non " + NomeTipoJson(v.tipo));
            }
            continue;
        }
        const VoceCatalogo* voce = VoceDaNome(Utf8Da(m.chiave));
        if (!voce) {
            errori.push_back("chiave sconosciuta " + chiave);
            continue;
        }
        std::string motivo;
        if (!eMemo(voce->campo)) {
            if (v.tipo != ValoreJson::Tipo::Stringa) {
                errori.push_back(chiave + " deve essere una stringa, non " + NomeTipoJson(v.tipo));
                continue;
            }
            if (std::optional<std::string> b = Codifica(v.testo, motivo)) {
                scheda.valore(voce->campo) = std::move(*b);
            } else {
                errori.push_back(chiave + ": " + motivo);
            }
            continue;
        }
        if (v.tipo != ValoreJson::Tipo::Array) {
            errori.push_back(chiave + " deve essere un array di stringhe, non " +
                             NomeTipoJson(v.tipo));
            continue;
        }
        Righe& righe = scheda.righe(voce->campo);
        for (std::size_t i = 0; i < v.elementi.size(); ++i) {
            const ValoreJson& e = v.elementi[i];
            const std::string dove = chiave + ", riga " + std::to_string(i + 1);
            if (e.tipo != ValoreJson::Tipo::Stringa) {
                errori.push_back(dove + ": deve essere una stringa, non " + NomeTipoJson(e.tipo));
            } else if (std::optional<std::string> b = Codifica(e.testo, motivo)) {
                righe.push_back(std::move(*b));
            } else {
                errori.push_back(dove + ": " + motivo);
            }
        }
    }
    if (errori.size() != erroriPrima) {
        return std::nullopt;
    }
    return scheda;
}

} // namespace vendrisa::cli
