/*
 * Reads JSON text in one recursive descent and reports what it meets as events, from which a value
 * tree can be built. LeggiEventiJson runs Analizzatore over the text with the caller's receiver;
 * AnalizzaJson goes the same way with Costruttore as the receiver, so both accept and refuse the
 * same input. The parsing methods share the cursor pos_, and a failure is recorded by fallisci
 * where it happens, then passed up as false. Strings travel as UTF-8 in which a lone surrogate
 * takes three bytes, and DecodificaTestoJson turns those bytes back into code points.
 */
#include "json_lettura.h"

#include "utf8.h"

namespace vendrisa::cli
{

namespace
{

// Deep enough for any sensible input, shallow enough to keep the recursion off the guard page.
constexpr int ProfonditaMassima = 200;

// A reading method starts with pos_ on the first character of its construct and, on success,
// leaves it just after the last one. The object holds a view of the text and a reference to the
// receiver, so both must outlive it.
class Analizzatore
{
public:
    Analizzatore(std::string_view t, EventiJson& eventi) : t_(t), eventi_(eventi) {}

    bool analizza(ErroreJson& errore)
    {
        if (t_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
        }
        bool ok = spazi() && valore(0) && spazi();
        // White space after the value is already consumed, so whatever remains is extra text: "1
        // 2" fails at column 3.
        if (ok && pos_ != t_.size()) {
            ok = fallisci("testo in più dopo il valore JSON");
        }
        // On success the caller's errore is left as it was.
        if (!ok) {
            errore = errore_;
        }
        return ok;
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
    // Needs fine() to be false: the index is not checked.
    char corrente() const { return t_[pos_]; }

    // Returns true even when there is nothing to skip, so that it can stand in the && chain of
    // analizza.
    bool spazi()
    {
        while (!fine() && (corrente() == ' ' || corrente() == '\t' || corrente() == '\n' ||
                           corrente() == '\r')) {
            ++pos_;
        }
        return true;
    }

    // Looks only at the length of p: "truex" gives its scalar event first, and the x is refused
    // afterwards by whoever called valore.
    bool parola(std::string_view p, ValoreJson::Tipo tipo)
    {
        if (t_.substr(pos_, p.size()) != p) {
            return fallisci("atteso un valore JSON");
        }
        pos_ += p.size();
        eventi_.scalare(tipo);
        return true;
    }

    // profondita is the number of arrays and objects open around this value. It is 0 at the top,
    // so the outermost container gets 1, the 200th level is still accepted, and the 201st is
    // refused before its opening event.
    bool valore(int profondita)
    {
        if (fine()) {
            return fallisci("fine inattesa del testo, atteso un valore JSON");
        }
        switch (corrente()) {
        case '{':
            return oggetto(profondita + 1);
        case '[':
            return array(profondita + 1);
        case '"':
            if (!stringa()) {
                return false;
            }
            // The event is sent here and not in stringa, because oggetto uses stringa for keys
            // too.
            eventi_.stringa(vista_);
            return true;
        case 't':
            return parola("true", ValoreJson::Tipo::Booleano);
        case 'f':
            return parola("false", ValoreJson::Tipo::Booleano);
        case 'n':
            return parola("null", ValoreJson::Tipo::Nullo);
        default:
            if (corrente() == '-' || (corrente() >= '0' && corrente() <= '9')) {
                if (!numero()) {
                    return false;
                }
                eventi_.scalare(ValoreJson::Tipo::Numero);
                return true;
            }
            return fallisci("atteso un valore JSON");
        }
    }

    // At least one digit is required, which is what refuses "-", "1." and "1e".
    bool cifre()
    {
        const std::size_t inizio = pos_;
        while (!fine() && corrente() >= '0' && corrente() <= '9') {
            ++pos_;
        }
        return pos_ > inizio || fallisci("numero non valido");
    }

    // Checks the form only. The digits are not converted, and the receiver learns just that a
    // number was there.
    bool numero()
    {
        if (corrente() == '-') {
            ++pos_;
        }
        // A leading zero is the whole integer part: in "012" the number ends after the 0 and the 1
        // is refused by the caller.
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

    // Builds c four bits at a time: 00e9 gives 0, 0, 0xE and then 0xE9. pos_ moves only when all
    // four digits are good, so an error points at the first of them.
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

    bool escape(std::string& dest)
    {
        ++pos_; // the backslash
        if (fine()) {
            return fallisci("fine inattesa del testo dentro una stringa");
        }
        const char e = corrente();
        ++pos_;
        switch (e) {
        case '"':
            dest += '"';
            return true;
        case '\\':
            dest += '\\';
            return true;
        case '/':
            dest += '/';
            return true;
        case 'b':
            dest += '\b';
            return true;
        case 'f':
            dest += '\f';
            return true;
        case 'n':
            dest += '\n';
            return true;
        case 'r':
            dest += '\r';
            return true;
        case 't':
            dest += '\t';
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
                    AggiungiUtf8(dest, 0x10000 + ((c - 0xD800) << 10) + (basso - 0xDC00));
                    return true;
                }
                pos_ = salvata; // a lone high surrogate; the next escape stands alone
            }
            AggiungiUtf8(dest, c); // a lone surrogate becomes its three bytes
            return true;
        }
        default:
            pos_ -= 2; // point at the backslash
            return fallisci("sequenza di escape non valida");
        }
    }

    // The string at pos_, decoded, into vista_: a view of the text itself when the string
    // holds no escape (most do), else of testo_.
    bool stringa()
    {
        ++pos_; // opening quote
        const std::size_t inizio = pos_;
        // This first pass checks the characters without copying them, and stops with pos_ still on
        // the first backslash.
        for (;;) {
            if (fine()) {
                return fallisci("fine inattesa del testo dentro una stringa");
            }
            const auto b = static_cast<unsigned char>(corrente());
            if (b == '"') {
                vista_ = t_.substr(inizio, pos_ - inizio);
                ++pos_;
                return true;
            }
            if (b == '\\') {
                break;
            }
            if (!carattere(b)) {
                return false;
            }
        }
        std::string& dest = testo_;
        // Copies the part already checked; the loop below goes on from the backslash. testo_ is
        // reused, so a view of the previous escaped string is no longer good from here on.
        dest.assign(t_.substr(inizio, pos_ - inizio));
        for (;;) {
            if (fine()) {
                return fallisci("fine inattesa del testo dentro una stringa");
            }
            const auto b = static_cast<unsigned char>(corrente());
            if (b == '"') {
                ++pos_;
                vista_ = dest;
                return true;
            }
            if (b == '\\') {
                if (!escape(dest)) {
                    return false;
                }
            } else {
                const std::size_t da = pos_;
                if (!carattere(b)) {
                    return false;
                }
                dest.append(t_.substr(da, pos_ - da));
            }
        }
    }

    // Steps over one unescaped character of a string, starting with byte b.
    bool carattere(unsigned char b)
    {
        if (b < 0x20) {
            return fallisci("carattere di controllo non ammesso in una stringa (usare \\u)");
        }
        if (b < 0x80) {
            ++pos_;
            return true;
        }
        char32_t c;
        const std::size_t n = DecodificaUtf8(t_, pos_, c);
        // pos_ has not moved, so the error points at the first byte of the bad sequence.
        if (n == 0) {
            return fallisci("il testo non è UTF-8 valido");
        }
        pos_ += n;
        return true;
    }

    bool oggetto(int profondita)
    {
        if (profondita > ProfonditaMassima) {
            return fallisci("annidamento troppo profondo");
        }
        // Sent before the content is read, so after an error the receiver may have seen an object
        // open and not close.
        eventi_.inizioOggetto();
        ++pos_; // '{'
        spazi();
        if (!fine() && corrente() == '}') {
            ++pos_;
            eventi_.fineOggetto();
            return true;
        }
        for (;;) {
            // Reached after a comma as well as after the brace, so {"a":1,} is refused here.
            if (fine() || corrente() != '"') {
                return fallisci("attesa una chiave tra virgolette");
            }
            if (!stringa()) {
                return false;
            }
            // The key must go out before the value is read: a string value would replace vista_.
            eventi_.chiave(vista_);
            spazi();
            if (fine() || corrente() != ':') {
                return fallisci("atteso ':' dopo la chiave");
            }
            ++pos_;
            spazi();
            if (!valore(profondita)) {
                return false;
            }
            spazi();
            if (!fine() && corrente() == ',') {
                ++pos_;
                spazi();
            } else if (!fine() && corrente() == '}') {
                ++pos_;
                eventi_.fineOggetto();
                return true;
            } else {
                return fallisci("atteso ',' oppure '}'");
            }
        }
    }

    bool array(int profondita)
    {
        if (profondita > ProfonditaMassima) {
            return fallisci("annidamento troppo profondo");
        }
        eventi_.inizioArray();
        ++pos_; // '['
        spazi();
        if (!fine() && corrente() == ']') {
            ++pos_;
            eventi_.fineArray();
            return true;
        }
        for (;;) {
            // After a comma a value must follow, so "[1,]" fails inside valore, at the closing
            // bracket.
            if (!valore(profondita)) {
                return false;
            }
            spazi();
            if (!fine() && corrente() == ',') {
                ++pos_;
                spazi();
            } else if (!fine() && corrente() == ']') {
                ++pos_;
                eventi_.fineArray();
                return true;
            } else {
                return fallisci("atteso ',' oppure ']'");
            }
        }
    }

    std::string_view t_;
    EventiJson& eventi_;
    // Byte index into t_, kept at or below t_.size(), so that substr(pos_) does not throw and size
    // minus pos_ does not wrap.
    std::size_t pos_ = 0;
    std::string_view vista_; // the last string read
    std::string testo_;      // its decoded form, when it had escapes
    ErroreJson errore_;
};

// The whole value, built from the events.
class Costruttore : public EventiJson
{
public:
    // Complete only once the reading has returned true. aperti_ points into it while it grows, so
    // a Costruttore must not be copied or moved during the reading.
    ValoreJson radice;

    void inizioOggetto() override { nuovo(ValoreJson::Tipo::Oggetto); }
    void inizioArray() override { nuovo(ValoreJson::Tipo::Array); }
    // The reader sends a closing event only for a container it has opened, so aperti_ is not empty
    // here.
    void fineOggetto() override { aperti_.pop_back(); }
    void fineArray() override { aperti_.pop_back(); }
    // The key waits in chiave_ until nuovo moves it into the member. A nested object takes its key
    // when it opens, so the keys inside it cannot overwrite it.
    void chiave(std::string_view testo) override { chiave_ = Decodifica(testo); }
    void stringa(std::string_view testo) override
    {
        nuovo(ValoreJson::Tipo::Stringa).testo = Decodifica(testo);
    }
    void scalare(ValoreJson::Tipo tipo) override { nuovo(tipo); }

private:
    // Needs text that came from the reader: a length of 0 from DecodificaTestoJson would leave i
    // where it is and the loop would not end.
    static std::u32string Decodifica(std::string_view testo)
    {
        std::u32string r;
        r.reserve(testo.size());
        for (std::size_t i = 0; i < testo.size();) {
            char32_t c = 0;
            i += DecodificaTestoJson(testo, i, c);
            r += c;
        }
        return r;
    }

    // Puts the new value where it belongs: in radice when nothing is open, else at the end of the
    // innermost open container. For {"a":[1]} the object becomes radice, the array the value of
    // member a, and the number the array's first element.
    ValoreJson& nuovo(ValoreJson::Tipo tipo)
    {
        ValoreJson* v = &radice;
        if (!aperti_.empty()) {
            ValoreJson& padre = *aperti_.back();
            if (padre.tipo == ValoreJson::Tipo::Array) {
                v = &padre.elementi.emplace_back();
            } else {
                padre.membri.push_back(MembroJson{std::move(chiave_), {}});
                v = &padre.membri.back().valore;
            }
        }
        v->tipo = tipo;
        if (tipo == ValoreJson::Tipo::Oggetto || tipo == ValoreJson::Tipo::Array) {
            // The parent's vector does not grow while this one is open, so the pointer holds.
            aperti_.push_back(v);
        }
        return *v;
    }

    // Containers still open, outermost first; the last one receives the next value.
    std::vector<ValoreJson*> aperti_;
    std::u32string chiave_;
};

} // namespace

std::string ErroreJson::messaggio() const
{
    return "JSON non valido (riga " + std::to_string(riga) + ", colonna " +
           std::to_string(colonna) + "): " + descrizione;
}

std::optional<ValoreJson> AnalizzaJson(std::string_view testo, ErroreJson& errore)
{
    Costruttore c;
    if (!LeggiEventiJson(testo, c, errore)) {
        // The part of the tree built before the error is dropped with c.
        return std::nullopt;
    }
    // radice is a member, so without the move the whole tree would be copied.
    return std::move(c.radice);
}

bool LeggiEventiJson(std::string_view testo, EventiJson& eventi, ErroreJson& errore)
{
    return Analizzatore(testo, eventi).analizza(errore);
}

// Ordinary UTF-8 is tried first, and the surrogate form only when that is refused. pos must not
// exceed testo.size().
std::size_t DecodificaTestoJson(std::string_view testo, std::size_t pos, char32_t& c)
{
    const std::size_t n = DecodificaUtf8(testo, pos, c);
    if (n != 0 || testo.size() - pos < 3) {
        return n;
    }
    const auto b0 = static_cast<unsigned char>(testo[pos]);
    const auto b1 = static_cast<unsigned char>(testo[pos + 1]);
    const auto b2 = static_cast<unsigned char>(testo[pos + 2]);
    // ED followed by A0 to BF is how D800 to DFFF look in three bytes: ED A0 BD gives 0xD000 |
    // (0x20 << 6) | 0x3D = 0xD83D.
    if (b0 == 0xED && b1 >= 0xA0 && b1 <= 0xBF && (b2 & 0xC0) == 0x80) {
        c = 0xD000 | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        return 3;
    }
    return 0;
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
    // Reached only by a value outside the enumeration. Without a default case, a compiler can warn
    // when a new type is not handled above.
    return "?";
}

} // namespace vendrisa::cli
