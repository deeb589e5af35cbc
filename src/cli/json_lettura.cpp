#include "json_lettura.h"

#include "utf8.h"

namespace vendrisa::cli
{

namespace
{

// Deep enough for any sensible input, shallow enough to keep the recursion off the guard page.
constexpr int ProfonditaMassima = 200;

class Analizzatore
{
public:
    explicit Analizzatore(std::string_view t) : t_(t) {}

    std::optional<ValoreJson> analizza(ErroreJson& errore)
    {
        if (t_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
        }
        ValoreJson v;
        bool ok = spazi() && valore(v, 0) && spazi();
        if (ok && pos_ != t_.size()) {
            ok = fallisci("testo in più dopo il valore JSON");
        }
        if (!ok) {
            errore = errore_;
            return std::nullopt;
        }
        return v;
    }

private:
    bool fallisci(const char* descrizione)
    {
        errore_.riga = 1;
        std::size_t inizioRiga = 0;
        for (std::size_t i = 0; i < pos_ && i < t_.size(); ++i) {
            if (t_[i] == '\n') {
                ++errore_.riga;
                inizioRiga = i + 1;
            }
        }
        errore_.colonna = pos_ - inizioRiga + 1;
        errore_.descrizione = descrizione;
        return false;
    }

    bool fine() const { return pos_ >= t_.size(); }
    char corrente() const { return t_[pos_]; }

    bool spazi()
    {
        while (!fine() && (corrente() == ' ' || corrente() == '\t' || corrente() == '\n' ||
                           corrente() == '\r')) {
            ++pos_;
        }
        return true;
    }

    bool parola(std::string_view p)
    {
        if (t_.substr(pos_, p.size()) != p) {
            return fallisci("atteso un valore JSON");
        }
        pos_ += p.size();
        return true;
    }

    bool valore(ValoreJson& v, int profondita)
    {
        if (fine()) {
            return fallisci("fine inattesa del testo, atteso un valore JSON");
        }
        switch (corrente()) {
        case '{':
            return oggetto(v, profondita + 1);
        case '[':
            return array(v, profondita + 1);
        case '"':
            v.tipo = ValoreJson::Tipo::Stringa;
            return stringa(v.testo);
        case 't':
            v.tipo = ValoreJson::Tipo::Booleano;
            return parola("true");
        case 'f':
            v.tipo = ValoreJson::Tipo::Booleano;
            return parola("false");
        case 'n':
            v.tipo = ValoreJson::Tipo::Nullo;
            return parola("null");
        default:
            if (corrente() == '-' || (corrente() >= '0' && corrente() <= '9')) {
                v.tipo = ValoreJson::Tipo::Numero;
                return numero();
            }
            return fallisci("atteso un valore JSON");
        }
    }

    bool cifre()
    {
        const std::size_t inizio = pos_;
        while (!fine() && corrente() >= '0' && corrente() <= '9') {
            ++pos_;
        }
        return pos_ > inizio || fallisci("numero non valido");
    }

    bool numero()
    {
        if (corrente() == '-') {
            ++pos_;
        }
        if (!fine() && corrente() == '0') {
            ++pos_;
        } else if (!cifre()) {
            return false;
        }
        if (!fine() && corrente() == '.') {
            ++pos_;
            if (!cifre()) {
                return false;
            }
        }
        if (!fine() && (corrente() == 'e' || corrente() == 'E')) {
            ++pos_;
            if (!fine() && (corrente() == '+' || corrente() == '-')) {
                ++pos_;
            }
            if (!cifre()) {
                return false;
            }
        }
        return true;
    }

    bool esadecimale4(char32_t& c)
    {
        if (t_.size() - pos_ < 4) {
            return fallisci("sequenza di escape \\u non valida");
        }
        c = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = t_[pos_ + static_cast<std::size_t>(i)];
            int d;
            if (h >= '0' && h <= '9') {
                d = h - '0';
            } else if (h >= 'a' && h <= 'f') {
                d = h - 'a' + 10;
            } else if (h >= 'A' && h <= 'F') {
                d = h - 'A' + 10;
            } else {
                return fallisci("sequenza di escape \\u non valida");
            }
            c = (c << 4) | static_cast<char32_t>(d);
        }
        pos_ += 4;
        return true;
    }

    bool escape(std::u32string& dest)
    {
        ++pos_; // the backslash
        if (fine()) {
            return fallisci("fine inattesa del testo dentro una stringa");
        }
        const char e = corrente();
        ++pos_;
        switch (e) {
        case '"':
            dest += U'"';
            return true;
        case '\\':
            dest += U'\\';
            return true;
        case '/':
            dest += U'/';
            return true;
        case 'b':
            dest += U'\b';
            return true;
        case 'f':
            dest += U'\f';
            return true;
        case 'n':
            dest += U'\n';
            return true;
        case 'r':
            dest += U'\r';
            return true;
        case 't':
            dest += U'\t';
            return true;
        case 'u': {
            char32_t c;
            if (!esadecimale4(c)) {
                return false;
            }
            if (c >= 0xD800 && c <= 0xDBFF && t_.substr(pos_, 2) == "\\u") {
                const std::size_t salvata = pos_;
                pos_ += 2;
                char32_t basso;
                if (!esadecimale4(basso)) {
                    return false;
                }
                if (basso >= 0xDC00 && basso <= 0xDFFF) {
                    dest += 0x10000 + ((c - 0xD800) << 10) + (basso - 0xDC00);
                    return true;
                }
                pos_ = salvata; // a lone high surrogate; the next escape stands alone
            }
            dest += c;
            return true;
        }
        default:
            pos_ -= 2; // point at the backslash
            return fallisci("sequenza di escape non valida");
        }
    }

    bool stringa(std::u32string& dest)
    {
        ++pos_; // opening quote
        for (;;) {
            if (fine()) {
                return fallisci("fine inattesa del testo dentro una stringa");
            }
            const auto b = static_cast<unsigned char>(corrente());
            if (b == '"') {
                ++pos_;
                return true;
            }
            if (b == '\\') {
                if (!escape(dest)) {
                    return false;
                }
            } else if (b < 0x20) {
                return fallisci("carattere di controllo non ammesso in una stringa (usare \\u)");
            } else {
                char32_t c;
                const std::size_t n = DecodificaUtf8(t_, pos_, c);
                if (n == 0) {
                    return fallisci("il testo non è UTF-8 valido");
                }
                dest += c;
                pos_ += n;
            }
        }
    }

    bool oggetto(ValoreJson& v, int profondita)
    {
        if (profondita > ProfonditaMassima) {
            return fallisci("annidamento troppo profondo");
        }
        v.tipo = ValoreJson::Tipo::Oggetto;
        ++pos_; // '{'
        spazi();
        if (!fine() && corrente() == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            if (fine() || corrente() != '"') {
                return fallisci("attesa una chiave tra virgolette");
            }
            MembroJson m;
            if (!stringa(m.chiave)) {
                return false;
            }
            spazi();
            if (fine() || corrente() != ':') {
                return fallisci("atteso ':' dopo la chiave");
            }
            ++pos_;
            spazi();
            if (!valore(m.valore, profondita)) {
                return false;
            }
            v.membri.push_back(std::move(m));
            spazi();
            if (!fine() && corrente() == ',') {
                ++pos_;
                spazi();
            } else if (!fine() && corrente() == '}') {
                ++pos_;
                return true;
            } else {
                return fallisci("atteso ',' oppure '}'");
            }
        }
    }

    bool array(ValoreJson& v, int profondita)
    {
        if (profondita > ProfonditaMassima) {
            return fallisci("annidamento troppo profondo");
        }
        v.tipo = ValoreJson::Tipo::Array;
        ++pos_; // '['
        spazi();
        if (!fine() && corrente() == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            ValoreJson e;
            if (!valore(e, profondita)) {
                return false;
            }
            v.elementi.push_back(std::move(e));
            spazi();
            if (!fine() && corrente() == ',') {
                ++pos_;
                spazi();
            } else if (!fine() && corrente() == ']') {
                ++pos_;
                return true;
            } else {
                return fallisci("atteso ',' oppure ']'");
            }
        }
    }

    std::string_view t_;
    std::size_t pos_ = 0;
    ErroreJson errore_;
};

} // namespace

std::string ErroreJson::messaggio() const
{
    return "JSON non valido (riga " + std::to_string(riga) + ", colonna " +
           std::to_string(colonna) + "): " + descrizione;
}

std::optional<ValoreJson> AnalizzaJson(std::string_view testo, ErroreJson& errore)
{
    return Analizzatore(testo).analizza(errore);
}

const char* NomeTipoJson(ValoreJson::Tipo t)
{
    switch (t) {
    case ValoreJson::Tipo::Nullo:
        return "null";
    case ValoreJson::Tipo::Booleano:
        return "un valore logico";
    case ValoreJson::Tipo::Numero:
        return "un numero";
    case ValoreJson::Tipo::Stringa:
        return "una stringa";
    case ValoreJson::Tipo::Array:
        return "un array";
    case ValoreJson::Tipo::Oggetto:
        return "un oggetto";
    }
    return "?";
}

} // namespace vendrisa::cli
