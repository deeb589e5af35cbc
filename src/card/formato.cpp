#include "formato.h"

#include "catalogo.h"
#include "cp1252.h"
#include "file_sicuro.h"
#include "memorizzabile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace vendrisa
{

namespace
{

constexpr std::string_view kFineRiga = "\r\n";
constexpr std::string_view kInizio = "<INIZIO>";
constexpr std::string_view kFine = "<FINE>";
constexpr char kFineDati = 26;

constexpr std::string_view kIntestazione[] = {
    "Compilato con ",
    "Editor schede di documentazione per rassegna VENDRISA 4.0",
    "Ver. 2.0d 32b - 20/3/1999",
    "Provveditorato agli Studi Ostravena - Progetto Tiberlo",
    "AVVERTENZA IMPORTANTE: non modificare a mano,",
    "ma fare uso sempre dell'apposito programma!",
    kInizio,
};

const char* nomeMemo(int m)
{
    return VoceDi(campoDaIndice(NumeroValori + m)).nome;
}

// Reads the card file's lines: a line ends at CR and one LF right after it belongs to the
// line end; a byte 26 or the end of the bytes ends the data, and every line from there on
// reads as empty.
class Lettore
{
public:
    explicit Lettore(std::string_view dati)
    {
        const void* z = std::memchr(dati.data(), kFineDati, dati.size());
        d_ = z ? dati.substr(0, static_cast<size_t>(static_cast<const char*>(z) - dati.data()))
               : dati;
    }

    bool finiti() const { return pos_ >= d_.size(); }
    int64_t righeLette() const { return righe_; }

    // Lines that hold data: one per line end, and one more for bytes after the last.
    int64_t righeNeiDati() const
    {
        int64_t n = 0;
        size_t dopoUltima = 0;
        for (size_t p = 0; p < d_.size();) {
            const void* cr = std::memchr(d_.data() + p, '\r', d_.size() - p);
            if (!cr)
                break;
            ++n;
            p = static_cast<size_t>(static_cast<const char*>(cr) - d_.data()) + 1;
            if (p < d_.size() && d_[p] == '\n')
                ++p;
            dopoUltima = p;
        }
        return dopoUltima < d_.size() ? n + 1 : n;
    }

    std::string_view riga()
    {
        ++righe_;
        if (finiti())
            return {};
        const size_t inizio = pos_;
        const void* cr = std::memchr(d_.data() + pos_, '\r', d_.size() - pos_);
        if (!cr) {
            pos_ = d_.size();
            return d_.substr(inizio);
        }
        const size_t fine = static_cast<size_t>(static_cast<const char*>(cr) - d_.data());
        saltaFineRiga(fine);
        return d_.substr(inizio, fine - inizio);
    }

    void saltaRiga() { riga(); }

    // Count token: bytes up to 32 skipped across lines, then at most 32 bytes above 32; the
    // rest of that line is skipped unread. False on a bad token; at the end of the data the
    // count is 0. rigaToken receives the line the token was on.
    bool conteggio(int32_t& n, int64_t& rigaToken)
    {
        n = 0;
        bool rigaIniziata = false;
        while (!finiti() && static_cast<unsigned char>(d_[pos_]) <= 32) {
            if (d_[pos_] == '\r') {
                ++righe_;
                saltaFineRiga(pos_);
                rigaIniziata = false;
            } else {
                ++pos_;
                rigaIniziata = true;
            }
        }
        rigaToken = righe_ + 1;
        if (finiti()) {
            if (rigaIniziata)
                ++righe_;
            return true;
        }
        const size_t inizio = pos_;
        while (pos_ < d_.size() && pos_ - inizio < 32 && static_cast<unsigned char>(d_[pos_]) > 32)
            ++pos_;
        const std::string_view token = d_.substr(inizio, pos_ - inizio);
        riga(); // the rest of the count line, whatever it holds
        return interpreta(token, n);
    }

private:
    void saltaFineRiga(size_t posCr)
    {
        pos_ = posCr + 1;
        if (pos_ < d_.size() && d_[pos_] == '\n')
            ++pos_;
    }

    static int cifraEsadecimale(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    static bool interpreta(std::string_view t, int32_t& n)
    {
        size_t i = 0;
        if (!t.empty() && (t[0] == '$' || t[0] == 'x' || t[0] == 'X'))
            i = 1;
        else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
            i = 2;
        if (i > 0) {
            if (i == t.size())
                return false;
            uint64_t v = 0;
            for (; i < t.size(); ++i) {
                const int c = cifraEsadecimale(t[i]);
                if (c < 0)
                    return false;
                v = v * 16 + static_cast<uint64_t>(c);
                if (v > UINT32_MAX)
                    return false;
            }
            // From 2^31 up the value counts negative.
            n = static_cast<int32_t>(static_cast<uint32_t>(v));
            return true;
        }
        bool negativo = false;
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            negativo = t[0] == '-';
            i = 1;
        }
        if (i == t.size())
            return false;
        int64_t v = 0;
        const int64_t limite = negativo ? int64_t{1} << 31 : INT32_MAX;
        for (; i < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            v = v * 10 + (t[i] - '0');
            if (v > limite)
                return false;
        }
        n = static_cast<int32_t>(negativo ? -v : v);
        return true;
    }

    std::string_view d_;
    size_t pos_ = 0;
    int64_t righe_ = 0;
};

int rigaInt(int64_t r)
{
    return static_cast<int>(std::min<int64_t>(r, INT_MAX));
}

// The error of a test made at line riga; a line past the data is reported as the end of
// the data, at the last line that holds any.
ErroreFormato errore(const Lettore& l, ErroreFormato::Tipo tipo, int64_t riga,
                     std::string memo = {})
{
    ErroreFormato e;
    e.tipo = tipo;
    e.memo = std::move(memo);
    const int64_t righeDati = l.righeNeiDati();
    if (riga > righeDati) {
        e.fineDati = true;
        riga = std::max<int64_t>(righeDati, 1);
    }
    e.riga = rigaInt(riga);
    return e;
}

// Lines 1 to 7; true when line 7 is the start marker. Lines 1 to 6 are not looked at.
bool leggiIntestazione(Lettore& l)
{
    for (int i = 1; i < 7; ++i)
        l.saltaRiga();
    return l.riga() == kInizio;
}

bool contieneNonScrivibile(const std::string& s)
{
    return PrimoNonMemorizzabile(s) != std::string_view::npos;
}

} // namespace

std::string ErroreFormato::descrizione() const
{
    const std::string r = " (riga " + std::to_string(riga) + ")";
    std::string fine = ": fine dei dati alla riga " + std::to_string(riga);
    if (fineDati && !memo.empty())
        fine += ", dentro le righe di " + memo + " (conteggio alla riga " +
                std::to_string(rigaConteggio) + ")";
    switch (tipo) {
    case Tipo::MarcatoreInizio:
        return fineDati ? "marcatore di inizio \"<INIZIO>\" mancante" + fine
                        : "marcatore di inizio \"<INIZIO>\" mancante o errato" + r;
    case Tipo::Conteggio:
        return "conteggio delle righe di " + memo + " non valido" + r;
    case Tipo::MarcatoreFine:
        return fineDati ? "marcatore di fine \"<FINE>\" mancante" + fine
                        : "marcatore di fine \"<FINE>\" mancante o errato" + r;
    case Tipo::Nessuno:
        break;
    }
    return {};
}

std::string ValoreNonScrivibile::descrizione() const
{
    if (!presente)
        return {};
    return "Il campo " + etichetta +
           " contiene un carattere che la scheda non pu\xC3\xB2 memorizzare";
}

ValoreNonScrivibile ControllaScrivibile(const Scheda& s)
{
    ValoreNonScrivibile v;
    for (const VoceCatalogo& voce : Catalogo()) {
        bool cattivo = false;
        if (eMemo(voce.campo)) {
            const Righe& righe = s.righe(voce.campo);
            cattivo = std::any_of(righe.begin(), righe.end(), contieneNonScrivibile);
        } else {
            cattivo = contieneNonScrivibile(s.valore(voce.campo));
        }
        if (cattivo) {
            v.presente = true;
            v.campo = voce.nome;
            v.etichetta = Cp1252aUtf8(EtichettaVisibile(voce.campo));
            return v;
        }
    }
    return v;
}

size_t DimensioneScheda(const Scheda& s)
{
    size_t totale = 0;
    for (std::string_view r : kIntestazione)
        totale += r.size() + 2;
    for (const std::string& v : s.valori)
        totale += v.size() + 2;
    for (int m = 0; m < NumeroMemo; ++m) {
        totale += 12 + std::strlen(nomeMemo(m)) + 2;
        for (const std::string& r : s.memo[static_cast<size_t>(m)])
            totale += r.size() + 2;
    }
    totale += kFine.size() + 2;
    return totale;
}

std::string MessaggioSchedaTroppoGrande()
{
    return "La scheda \xC3\xA8 troppo grande: il file supererebbe il limite di " +
           std::to_string(LimiteFile >> 20) + " MB";
}

std::string SerializzaScheda(const Scheda& s)
{
    std::string out;
    out.reserve(DimensioneScheda(s));
    auto riga = [&out](std::string_view r) {
        out.append(r);
        out.append(kFineRiga);
    };
    for (std::string_view r : kIntestazione)
        riga(r);
    for (const std::string& v : s.valori)
        riga(v);
    for (int m = 0; m < NumeroMemo; ++m) {
        const Righe& righe = s.memo[static_cast<size_t>(m)];
        riga(std::to_string(righe.size()) + " " + nomeMemo(m));
        for (const std::string& r : righe)
            riga(r);
    }
    riga(kFine);
    return out;
}

RisultatoLettura LeggiSchedaDa(std::string_view dati)
{
    RisultatoLettura esito;
    Lettore l(dati);
    if (!leggiIntestazione(l)) {
        esito.errore = errore(l, ErroreFormato::Tipo::MarcatoreInizio, 7);
        return esito;
    }
    for (std::string& v : esito.scheda.valori)
        v = l.riga();
    for (int m = 0; m < NumeroMemo; ++m) {
        int32_t n = 0;
        int64_t rigaToken = 0;
        if (!l.conteggio(n, rigaToken)) {
            esito.errore = errore(l, ErroreFormato::Tipo::Conteggio, rigaToken, nomeMemo(m));
            return esito;
        }
        Righe& righe = esito.scheda.memo[static_cast<size_t>(m)];
        for (int32_t i = 0; i < n; ++i) {
            if (l.finiti()) {
                // The data ended inside the memo: the rest of it and the end marker can only
                // read as empty. Stop here rather than build lines that do not exist.
                esito.errore =
                    errore(l, ErroreFormato::Tipo::MarcatoreFine, INT64_MAX, nomeMemo(m));
                esito.errore.rigaConteggio = rigaInt(rigaToken);
                return esito;
            }
            righe.emplace_back(l.riga());
        }
    }
    if (l.riga() != kFine)
        esito.errore = errore(l, ErroreFormato::Tipo::MarcatoreFine, l.righeLette());
    return esito;
}

DatiScuola LeggiDatiScuolaDa(std::string_view dati)
{
    DatiScuola d;
    Lettore l(dati);
    d.inizioCorretto = leggiIntestazione(l);
    l.saltaRiga();
    l.saltaRiga();
    for (std::string& v : d.valori)
        v = l.riga();
    return d;
}

std::string DatiDaScrivere(const Scheda& s)
{
    // Values read from a file are taken whole, so a card over the limit could never be read
    // back.
    if (DimensioneScheda(s) > LimiteFile)
        throw ErroreIO(0, MessaggioSchedaTroppoGrande());
    const ValoreNonScrivibile v = ControllaScrivibile(s);
    if (v.presente)
        throw ErroreIO(0, v.descrizione());
    try {
        return SerializzaScheda(s);
    } catch (const std::bad_alloc&) {
        throw ErroreIO::daErrno(ENOMEM);
    }
}

std::string ScriviScheda(const std::string& nomeFile, const Scheda& s, ImprontaFile* scritto)
{
    const std::string dati = DatiDaScrivere(s);
    try {
        std::string avviso = SalvaFileSicuro(nomeFile, dati);
        if (scritto)
            *scritto = ImprontaConDati(nomeFile, dati);
        return avviso;
    } catch (const std::bad_alloc&) {
        throw ErroreIO::daErrno(ENOMEM);
    }
}

RisultatoLettura LeggiScheda(const std::string& nomeFile)
{
    std::string avviso;
    const std::string dati = LeggiFileIntero(nomeFile, LimiteFile, &avviso);
    try {
        RisultatoLettura r = LeggiSchedaDa(dati);
        r.avviso = std::move(avviso);
        r.impronta = ImprontaConDati(nomeFile, dati);
        return r;
    } catch (const std::bad_alloc&) {
        throw ErroreIO::daErrno(ENOMEM);
    }
}

DatiScuola LeggiDatiScuola(const std::string& nomeFile, std::string* avviso)
{
    return LeggiDatiScuolaDa(LeggiFileIntero(nomeFile, LimiteFile, avviso));
}

} // namespace vendrisa
