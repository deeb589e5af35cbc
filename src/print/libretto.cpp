#include "libretto.h"

#include "impaginazione.h"
#include "stampa_scheda.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vendrisa
{

namespace
{

constexpr int PuntiTesto = 10;
constexpr int PuntiTitolo = 20;
constexpr int PuntiPiede = 8;
constexpr const char* TitoloIndice = "Indice";

std::string Rifilato(const std::string& s)
{
    const auto inizio = s.find_first_not_of(' ');
    if (inizio == std::string::npos)
        return {};
    return s.substr(inizio, s.find_last_not_of(' ') - inizio + 1);
}

int Cifre(int n)
{
    int c = 1;
    while (n >= 10) {
        n /= 10;
        ++c;
    }
    return c;
}

// The pages of the booklet as they are begun, each but the cover closed with its footer; or,
// when it only measures, the same pages counted and nothing drawn.
class Compositore
{
public:
    Compositore(SuperficiePagina& s, bool disegna) : s_(s), disegna_(disegna)
    {
        Font(PuntiTesto, StileCarattere::Normale);
        const int h = s_.TextHeight("Ag");
        passo_ = h + h / 5;
        // The lowest line a card's layout draws has its top at the page-full threshold; the
        // footer goes in the band below that line's cell, centred there.
        const int altezza = s_.PageHeight();
        soglia_ = static_cast<double>(altezza) - 0.7 * MarginePagina;
        const int fondoScheda = static_cast<int>(soglia_) + h;
        Font(PuntiPiede, StileCarattere::Normale);
        const int piede = s_.TextHeight("0");
        yPiede_ = altezza - fondoScheda >= piede ? fondoScheda + (altezza - fondoScheda - piede) / 2
                                                 : altezza - piede;
    }

    int Pagine() const { return pagine_; }
    int Passo() const { return passo_; }
    int Y() const { return y_; }
    void Avanza(int dy) { y_ += dy; }
    bool Piena(int y) const { return static_cast<double>(y) > soglia_; }

    void NuovaPagina()
    {
        if (disegna_) {
            if (pagine_ == 0) {
                s_.BeginDoc();
            } else {
                Piede();
                s_.NewPage();
            }
        }
        ++pagine_;
        y_ = MarginePagina;
    }

    // The next page begun is an odd one: a blank verso first when needed.
    void DaPaginaDispari()
    {
        if (pagine_ % 2 == 1)
            NuovaPagina();
    }

    void Fine()
    {
        if (disegna_ && pagine_ > 0) {
            Piede();
            s_.EndDoc();
        }
    }

    void Font(int punti, StileCarattere stile)
    {
        if (s_.FontName() != "Arial")
            s_.SetFontName("Arial");
        if (s_.FontSize() != punti)
            s_.SetFontSize(punti);
        if (s_.FontStyle() != stile)
            s_.SetFontStyle(stile);
    }

    void Testo(int x, const std::string& testo)
    {
        if (disegna_)
            s_.TextOut(x, y_, testo);
    }
    void Parte(ParteTesto p)
    {
        if (disegna_)
            s_.NuovaParte(p);
    }

    // The text cut into lines no wider than larghezza in the current font: at blanks, and a
    // word wider than a line into pieces that fit (at least one byte each). Nothing is lost
    // but the blanks at the cuts.
    std::vector<std::string> Righe(const std::string& testo, int larghezza)
    {
        std::vector<std::string> righe;
        std::string riga;
        std::size_t i = 0;
        while (i < testo.size()) {
            if (testo[i] == ' ') {
                ++i;
                continue;
            }
            std::size_t fine = testo.find(' ', i);
            if (fine == std::string::npos)
                fine = testo.size();
            std::string parola = testo.substr(i, fine - i);
            i = fine;
            const std::string prova = riga.empty() ? parola : riga + ' ' + parola;
            if (s_.TextWidth(prova) <= larghezza) {
                riga = prova;
                continue;
            }
            if (!riga.empty())
                righe.push_back(std::move(riga));
            riga.clear();
            while (s_.TextWidth(parola) > larghezza && parola.size() > 1) {
                std::size_t n = 1;
                while (n < parola.size() && s_.TextWidth(parola.substr(0, n + 1)) <= larghezza)
                    ++n;
                righe.push_back(parola.substr(0, n));
                parola.erase(0, n);
            }
            riga = std::move(parola);
        }
        if (!riga.empty())
            righe.push_back(std::move(riga));
        return righe;
    }

    int Larghezza() const { return s_.PageWidth() - 2 * MarginePagina; }
    int Destra() const { return s_.PageWidth() - MarginePagina; }
    int Misura(const std::string& testo) { return s_.TextWidth(testo); }
    SuperficiePagina& Superficie() { return s_; }

private:
    void Piede()
    {
        if (pagine_ <= 1)
            return; // the cover
        Font(PuntiPiede, StileCarattere::Normale);
        const std::string numero = std::to_string(pagine_);
        s_.Arredo(true);
        s_.TextOut((s_.PageWidth() - s_.TextWidth(numero)) / 2, yPiede_, numero);
        s_.Arredo(false);
    }

    SuperficiePagina& s_;
    bool disegna_;
    int passo_ = 0;
    double soglia_ = 0;
    int yPiede_ = 0;
    int pagine_ = 0;
    int y_ = 0;
};

void Copertina(Compositore& c, const PresentazioneLibretto& p)
{
    c.NuovaPagina();
    c.Font(PuntiTitolo, StileCarattere::Grassetto);
    const int h = c.Superficie().TextHeight("Ag");
    const int passoTitolo = h + h / 5;
    c.Avanza(6 * c.Passo());
    c.Parte(ParteTesto::Titolo);
    for (const std::string& riga : c.Righe(p.titolo, c.Larghezza())) {
        // Its taller cell ends no lower than a line of text would.
        if (c.Piena(c.Y() + passoTitolo - c.Passo()))
            c.NuovaPagina();
        c.Font(PuntiTitolo, StileCarattere::Grassetto);
        c.Testo((c.Superficie().PageWidth() - c.Misura(riga)) / 2, riga);
        c.Avanza(passoTitolo);
    }
    c.Avanza(2 * c.Passo());
    for (const std::string& paragrafo : p.paragrafi) {
        c.Font(PuntiTesto, StileCarattere::Normale);
        c.Parte(ParteTesto::Paragrafo);
        for (const std::string& riga : c.Righe(paragrafo, c.Larghezza())) {
            if (c.Piena(c.Y()))
                c.NuovaPagina();
            c.Font(PuntiTesto, StileCarattere::Normale);
            c.Testo(MarginePagina, riga);
            c.Avanza(c.Passo());
        }
        c.Avanza(c.Passo());
    }
}

struct VoceIndice {
    const std::string* titolo;
    const std::string* scuola;
    int numero; // the booklet page
};

// The contents: the numbers sit in a column as wide as cifre digits, so that the lines and
// the pages of the contents depend on the number of digits only, never on the numbers.
void Indice(Compositore& c, const std::vector<VoceIndice>& voci, int cifre)
{
    c.NuovaPagina();
    c.Font(PuntiTitolo, StileCarattere::Grassetto);
    c.Parte(ParteTesto::Titolo);
    c.Testo((c.Superficie().PageWidth() - c.Misura(TitoloIndice)) / 2, TitoloIndice);
    c.Avanza(3 * c.Passo());

    c.Font(PuntiTesto, StileCarattere::Normale);
    const int colonna =
        c.Misura(std::string(static_cast<std::size_t>(cifre), '0')) + c.Misura("    ");
    const int larghezza = std::max(1, c.Larghezza() - colonna);
    for (const VoceIndice& v : voci) {
        c.Font(PuntiTesto, StileCarattere::Grassetto);
        const std::vector<std::string> titolo = c.Righe(*v.titolo, larghezza);
        c.Font(PuntiTesto, StileCarattere::Normale);
        const std::vector<std::string> scuola = c.Righe(*v.scuola, larghezza);
        const int righe = static_cast<int>(titolo.size() + scuola.size());
        // An entry stays on one page, unless it is longer than a page.
        if (c.Y() > MarginePagina && c.Piena(c.Y() + (righe - 1) * c.Passo()))
            c.NuovaPagina();
        c.Parte(ParteTesto::Paragrafo);
        for (std::size_t r = 0; r < titolo.size() + scuola.size(); ++r) {
            if (c.Piena(c.Y()))
                c.NuovaPagina();
            if (r < titolo.size()) {
                c.Font(PuntiTesto, StileCarattere::Grassetto);
                c.Testo(MarginePagina, titolo[r]);
            } else {
                c.Font(PuntiTesto, StileCarattere::Normale);
                c.Testo(MarginePagina, scuola[r - titolo.size()]);
            }
            if (r == 0) {
                c.Font(PuntiTesto, StileCarattere::Normale);
                const std::string numero = std::to_string(v.numero);
                c.Testo(c.Destra() - c.Misura(numero), numero);
            }
            c.Avanza(c.Passo());
        }
        c.Avanza(c.Passo() / 2);
    }
}

int Pari(int pagine)
{
    return pagine + pagine % 2;
}

} // namespace

std::string TitoloInIndice(const Scheda& scheda)
{
    std::string t = Rifilato(scheda.valore(Campo::ETitolo));
    return t.empty() ? "(senza titolo)" : t;
}

std::string ScuolaInIndice(const Scheda& scheda)
{
    std::string scuola = Rifilato(scheda.valore(Campo::CBTipo));
    const std::string nome = Rifilato(scheda.valore(Campo::ENomes));
    if (!scuola.empty() && !nome.empty())
        scuola += ' ';
    return scuola + nome;
}

Libretto::Libretto(SuperficiePagina& superficie) : superficie_(superficie) {}

Libretto::~Libretto() = default;

void Libretto::Aggiungi(const Scheda& scheda)
{
    SchedaImpaginata s;
    s.impaginata = std::make_unique<SuperficieDifferita>(superficie_);
    StampaScheda(scheda, *s.impaginata);
    s.pagine = s.impaginata->Pagine();
    s.titolo = TitoloInIndice(scheda);
    s.scuola = ScuolaInIndice(scheda);
    schede_.push_back(std::move(s));
}

PagineLibretto Libretto::Componi(const PresentazioneLibretto& presentazione)
{
    PagineLibretto r;
    if (schede_.empty())
        return r;
    Compositore c(superficie_, true);
    Copertina(c, presentazione);
    r.indice = Pari(c.Pagine());

    // The contents' own length moves every card: measured first, with as many digits as the
    // last page number has once the contents are that long.
    std::vector<VoceIndice> voci;
    voci.reserve(schede_.size());
    for (const SchedaImpaginata& s : schede_)
        voci.push_back({&s.titolo, &s.scuola, 0});
    int cifre = 1;
    for (;;) {
        Compositore prova(superficie_, false);
        Indice(prova, voci, cifre);
        int pagina = Pari(r.indice + prova.Pagine());
        for (std::size_t i = 0; i < voci.size(); ++i) {
            voci[i].numero = pagina + 1;
            pagina = Pari(pagina + schede_[i].pagine);
        }
        if (Cifre(voci.back().numero) <= cifre)
            break;
        cifre = Cifre(voci.back().numero);
    }

    c.DaPaginaDispari();
    Indice(c, voci, cifre);
    for (std::size_t i = 0; i < schede_.size(); ++i) {
        c.DaPaginaDispari();
        r.schede.push_back(c.Pagine());
        if (c.Pagine() + 1 != voci[i].numero)
            throw std::logic_error("Libretto: l'indice non corrisponde alle pagine");
        for (int p = 1; p <= schede_[i].pagine; ++p) {
            c.NuovaPagina();
            schede_[i].impaginata->RiproduciPagina(p, superficie_);
        }
    }
    r.pagine = c.Pagine();
    c.Fine();
    return r;
}

} // namespace vendrisa
