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

// A key as the messages show it: a JSON string, with lone surrogates as U+FFFD.
std::string ChiaveLeggibile(std::string_view chiave)
{
    std::string pulita;
    for (std::size_t i = 0; i < chiave.size();) {
        char32_t c = 0;
        i += DecodificaTestoJson(chiave, i, c);
        AggiungiUtf8(pulita, c >= 0xD800 && c <= 0xDFFF ? char32_t{0xFFFD} : c);
    }
    std::string r;
    AggiungiStringaJson(r, pulita);
    return r;
}

std::string CodiceUnicode(char32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned int>(c));
    return buf;
}

// The Windows-1252 bytes of one string given by the reader, or the reason it cannot be stored.
std::optional<std::string> Codifica(std::string_view testo, std::string& motivo)
{
    std::string r;
    r.reserve(testo.size());
    for (std::size_t i = 0; i < testo.size();) {
        char32_t c = 0;
        i += DecodificaTestoJson(testo, i, c);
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

const VoceCatalogo* VoceDaNome(std::string_view nome)
{
    for (const VoceCatalogo& voce : Catalogo()) {
        if (nome == voce.nome) {
            return &voce;
        }
    }
    return nullptr;
}

// Builds the card while the reader goes: each string is stored in the card as it comes, so
// the input is never held twice. The problems are collected in input order; they count only
// if the whole text is valid JSON.
class Raccoglitore : public EventiJson
{
public:
    Scheda scheda;
    std::vector<std::string> errori;
    std::optional<ValoreJson::Tipo> tipoRadice;

    void inizioOggetto() override { valore(ValoreJson::Tipo::Oggetto, {}); }
    void inizioArray() override { valore(ValoreJson::Tipo::Array, {}); }
    void fineOggetto() override { --profondita_; }
    void fineArray() override
    {
        if (profondita_ == 2 && memo_) {
            memo_ = nullptr;
        }
        --profondita_;
    }
    void stringa(std::string_view testo) override { valore(ValoreJson::Tipo::Stringa, testo); }
    void scalare(ValoreJson::Tipo tipo) override { valore(tipo, {}); }

    void chiave(std::string_view testo) override
    {
        if (profondita_ != 1 || tipoRadice != ValoreJson::Tipo::Oggetto) {
            return;
        }
        chiave_ = ChiaveLeggibile(testo);
        voce_ = nullptr;
        membro_ = Membro::Ignorato;
        if (!viste_.emplace(testo).second) {
            errori.push_back("chiave ripetuta " + chiave_);
        } else if (testo == "file") {
            membro_ = Membro::File;
        } else if ((voce_ = VoceDaNome(testo)) == nullptr) {
            errori.push_back("chiave sconosciuta " + chiave_);
        } else {
            membro_ = eMemo(voce_->campo) ? Membro::Memo : Membro::Valore;
        }
    }

private:
    enum class Membro { Ignorato, File, Valore, Memo };

    static bool Contenitore(ValoreJson::Tipo tipo)
    {
        return tipo == ValoreJson::Tipo::Oggetto || tipo == ValoreJson::Tipo::Array;
    }

    void valore(ValoreJson::Tipo tipo, std::string_view testo)
    {
        if (profondita_ == 0) {
            tipoRadice = tipo;
        } else if (profondita_ == 1 && tipoRadice == ValoreJson::Tipo::Oggetto) {
            membro(tipo, testo);
        } else if (profondita_ == 2 && memo_) {
            riga(tipo, testo);
        }
        if (Contenitore(tipo)) {
            ++profondita_;
        }
    }

    void membro(ValoreJson::Tipo tipo, std::string_view testo)
    {
        std::string motivo;
        switch (membro_) {
        case Membro::Ignorato:
            return;
        case Membro::File:
            if (tipo != ValoreJson::Tipo::Stringa) {
                errori.push_back(chiave_ + " deve essere una stringa, non " + NomeTipoJson(tipo));
            }
            return;
        case Membro::Valore:
            if (tipo != ValoreJson::Tipo::Stringa) {
                errori.push_back(chiave_ + " deve essere una stringa, non " + NomeTipoJson(tipo));
            } else if (std::optional<std::string> b = Codifica(testo, motivo)) {
                scheda.valore(voce_->campo) = std::move(*b);
            } else {
                errori.push_back(chiave_ + ": " + motivo);
            }
            return;
        case Membro::Memo:
            if (tipo != ValoreJson::Tipo::Array) {
                errori.push_back(chiave_ + " deve essere un array di stringhe, non " +
                                 NomeTipoJson(tipo));
            } else {
                memo_ = &scheda.righe(voce_->campo);
                numeroRiga_ = 0;
            }
            return;
        }
    }

    void riga(ValoreJson::Tipo tipo, std::string_view testo)
    {
        ++numeroRiga_;
        std::string motivo;
        if (tipo != ValoreJson::Tipo::Stringa) {
            errori.push_back(Dove() + ": deve essere una stringa, non " + NomeTipoJson(tipo));
        } else if (std::optional<std::string> b = Codifica(testo, motivo)) {
            memo_->push_back(std::move(*b));
        } else {
            errori.push_back(Dove() + ": " + motivo);
        }
    }

    std::string Dove() const { return chiave_ + ", riga " + std::to_string(numeroRiga_); }

    int profondita_ = 0; // containers open around the next value
    std::set<std::string, std::less<>> viste_;
    std::string chiave_; // the member's key, as the messages show it
    Membro membro_ = Membro::Ignorato;
    const VoceCatalogo* voce_ = nullptr;
    Righe* memo_ = nullptr; // the memo whose array is open
    std::size_t numeroRiga_ = 0;
};

} // namespace

std::string MessaggioJsonTroppoGrande()
{
    return "JSON troppo grande: supera il limite di " + std::to_string(LimiteSchedaJson >> 20) +
           " MB";
}

std::optional<Scheda> SchedaDaJson(std::string_view testo, std::vector<std::string>& errori)
{
    if (testo.size() > LimiteSchedaJson) {
        errori.push_back(MessaggioJsonTroppoGrande());
        return std::nullopt;
    }
    Raccoglitore r;
    ErroreJson errore;
    if (!LeggiEventiJson(testo, r, errore)) {
        errori.push_back(errore.messaggio());
        return std::nullopt;
    }
    if (r.tipoRadice != ValoreJson::Tipo::Oggetto) {
        errori.push_back(std::string("l'ingresso deve essere un oggetto JSON, non ") +
                         NomeTipoJson(*r.tipoRadice));
        return std::nullopt;
    }
    if (!r.errori.empty()) {
        errori.insert(errori.end(), r.errori.begin(), r.errori.end());
        return std::nullopt;
    }
    return std::move(r.scheda);
}

} // namespace vendrisa::cli
