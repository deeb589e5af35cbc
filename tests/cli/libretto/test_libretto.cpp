// vd4 pdf --libretto through the real binary: the booklet read back with libqpdf, each page's
// texts taken from its content stream, and checked by qpdf.
#include "supporto.h"

#include "card/formato.h"

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageLabelDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vendrisa
{
namespace
{

using test::CartellaTemporanea;
using test::Esiste;
using test::LeggiFile;
using test::ScriviFile;

const std::string Intestazione = "Provveditorato agli Studi - Ostravena";
const std::string Avviso = "Attenzione: la scheda supera le due facciate, si prega di ridurre.";

struct Uscita {
    int codice = -1;
    std::string err;
};

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Runs a program with a home and XDG folders of its own, in a temporary folder.
Uscita Esegui(const std::string& programma, const QStringList& argomenti)
{
    static const CartellaTemporanea casa;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("HOME", Q(casa.percorso()));
    for (const char* nome : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const std::string cartella = casa / nome;
        ::mkdir(cartella.c_str(), 0700);
        ambiente.insert(nome, Q(cartella));
    }
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(Q(programma), argomenti);
    Uscita u;
    if (!p.waitForStarted(30000))
        return u;
    p.closeWriteChannel();
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished(10000);
        return u;
    }
    u.codice = p.exitCode();
    u.err = p.readAllStandardError().toStdString() + p.readAllStandardOutput().toStdString();
    return u;
}

Uscita Vd4(const QStringList& argomenti)
{
    return Esegui(VD4_BINARIO, argomenti);
}

// A card whose description prints one line for each of n short paragraphs.
Scheda SchedaLunga(const std::string& titolo, const std::string& scuola, int paragrafi)
{
    Scheda s = test::SchedaDiProva(titolo);
    s.valore(Campo::CBTipo) = "SM";
    s.valore(Campo::ENomes) = scuola;
    Righe& r = s.righe(Campo::MDescriz);
    r.clear();
    for (int i = 0; i < paragrafi; ++i) {
        r.push_back(titolo + " paragrafo " + std::to_string(i + 1));
        r.push_back("");
    }
    return s;
}

struct Testo {
    double x = 0;
    double y = 0;
    double punti = 0;
    std::string byte; // Windows-1252, as drawn
    bool arredo = false;
    double larghezza = 0; // points, from the advances the font declares
    bool operator==(const Testo& o) const
    {
        return x == o.x && y == o.y && punti == o.punti && byte == o.byte && arredo == o.arredo;
    }
};

// The advance of each byte, in 1/1000 of the size, of each font resource of the page.
using Avanzamenti = std::map<std::string, std::map<int, double>>;

Avanzamenti AvanzamentiDi(QPDFPageObjectHelper& pagina)
{
    Avanzamenti r;
    QPDFObjectHandle font = pagina.getObjectHandle().getKey("/Resources").getKey("/Font");
    for (const std::string& nome : font.getKeys()) {
        QPDFObjectHandle f = font.getKey(nome);
        std::map<int, double>& a = r[nome];
        if (f.getKey("/Subtype").getName() == "/Type0") {
            QPDFObjectHandle w = f.getKey("/DescendantFonts").getArrayItem(0).getKey("/W");
            for (int i = 0; i + 1 < w.getArrayNItems(); i += 2) {
                const int primo = w.getArrayItem(i).getIntValueAsInt();
                QPDFObjectHandle v = w.getArrayItem(i + 1);
                for (int k = 0; k < v.getArrayNItems(); ++k)
                    a[primo + k] = v.getArrayItem(k).getNumericValue();
            }
        } else {
            QPDFObjectHandle w = f.getKey("/Widths");
            const int primo = f.getKey("/FirstChar").getIntValueAsInt();
            for (int k = 0; k < w.getArrayNItems(); ++k)
                a[primo + k] = w.getArrayItem(k).getNumericValue();
        }
    }
    return r;
}

// The texts of a page in the order drawn, with the place and size each is drawn at.
class LettoreTesti : public QPDFObjectHandle::ParserCallbacks
{
public:
    explicit LettoreTesti(Avanzamenti avanzamenti) : avanzamenti_(std::move(avanzamenti)) {}
    std::vector<Testo> testi;

    void handleObject(QPDFObjectHandle o, size_t, size_t) override
    {
        if (!o.isOperator()) {
            operandi_.push_back(o);
            return;
        }
        const std::string op = o.getOperatorValue();
        if (op == "BDC" && !operandi_.empty())
            arredo_ = operandi_[0].getName() == "/Artifact";
        else if (op == "EMC")
            arredo_ = false;
        else if (op == "Tf" && operandi_.size() == 2) {
            font_ = operandi_[0].getName();
            punti_ = operandi_[1].getNumericValue();
        } else if (op == "Tm" && operandi_.size() == 6) {
            x_ = operandi_[4].getNumericValue();
            y_ = operandi_[5].getNumericValue();
        } else if (op == "Tj" && operandi_.size() == 1) {
            Testo t{x_, y_, punti_, operandi_[0].getStringValue(), arredo_, 0};
            for (const char c : t.byte)
                t.larghezza += avanzamenti_[font_][static_cast<unsigned char>(c)] * punti_ / 1000;
            testi.push_back(std::move(t));
        }
        operandi_.clear();
    }
    void handleEOF() override {}

private:
    Avanzamenti avanzamenti_;
    std::vector<QPDFObjectHandle> operandi_;
    std::string font_;
    double x_ = 0, y_ = 0, punti_ = 0;
    bool arredo_ = false;
};

struct Pagina {
    std::vector<Testo> testi;
    std::string etichetta; // the page label a viewer shows; empty without labels

    std::vector<Testo> Arredi() const
    {
        std::vector<Testo> r;
        for (const Testo& t : testi)
            if (t.arredo)
                r.push_back(t);
        return r;
    }
    bool Contiene(const std::string& byte) const
    {
        return std::any_of(testi.begin(), testi.end(),
                           [&](const Testo& t) { return t.byte == byte; });
    }
};

struct Pdf {
    std::vector<Pagina> pagine;
    std::string titolo;
    std::vector<std::pair<std::string, int>> segnalibri; // title, 0-based page
    bool etichette = false;
};

// A page label of the decimal style (the only one the booklet uses), as a viewer shows it.
std::string Etichetta(QPDFObjectHandle d)
{
    std::string r = d.hasKey("/P") ? d.getKey("/P").getUTF8Value() : "";
    if (d.hasKey("/S")) {
        if (d.getKey("/S").getName() != "/D")
            return "stile " + d.getKey("/S").getName();
        r += std::to_string(d.hasKey("/St") ? d.getKey("/St").getIntValue() : 1);
    }
    return r;
}

Pdf Leggi(const std::string& file)
{
    QPDF q;
    q.processFile(file.c_str());
    Pdf r;
    QPDFObjectHandle info = q.getTrailer().getKey("/Info");
    if (info.isDictionary() && info.hasKey("/Title"))
        r.titolo = info.getKey("/Title").getUTF8Value();
    QPDFPageLabelDocumentHelper etichette(q);
    r.etichette = etichette.hasPageLabels();
    std::vector<QPDFPageObjectHelper> pagine = QPDFPageDocumentHelper(q).getAllPages();
    std::map<QPDFObjGen, int> indici;
    for (size_t i = 0; i < pagine.size(); ++i) {
        LettoreTesti lettore(AvanzamentiDi(pagine[i]));
        pagine[i].parseContents(&lettore);
        Pagina p;
        p.testi = std::move(lettore.testi);
        if (r.etichette)
            p.etichetta = Etichetta(etichette.getLabelForPage(static_cast<long long>(i)));
        r.pagine.push_back(std::move(p));
        indici.emplace(pagine[i].getObjectHandle().getObjGen(), static_cast<int>(i));
    }
    for (QPDFOutlineObjectHelper& voce : QPDFOutlineDocumentHelper(q).getTopLevelOutlines()) {
        const auto i = indici.find(voce.getDestPage().getObjGen());
        r.segnalibri.emplace_back(voce.getTitle(), i == indici.end() ? -1 : i->second);
    }
    return r;
}

void ControllatoDaQpdf(const std::string& file)
{
    const Uscita u = Esegui(VD4_QPDF, {"--check", Q(file)});
    EXPECT_EQ(u.codice, 0) << u.err;
    EXPECT_NE(u.err.find("No syntax or stream encoding errors"), std::string::npos) << u.err;
}

// The first page of every card: the only pages with the card's heading.
std::vector<int> PrimePagine(const Pdf& pdf)
{
    std::vector<int> r;
    for (size_t i = 0; i < pdf.pagine.size(); ++i)
        if (pdf.pagine[i].Contiene(Intestazione))
            r.push_back(static_cast<int>(i));
    return r;
}

bool SoloCifre(const std::string& s)
{
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The booklet's footer: its number, in a size smaller than any text of a card, outside the
// structure.
bool Piede(const Testo& t)
{
    return t.arredo && SoloCifre(t.byte) && t.punti < 9;
}

// The contents: for each entry, in order, its page number and the first line of its title
// (the text drawn on the number's line). Every text of the contents stays within the page's
// margins, and a title's line ends well before its number.
std::vector<std::pair<std::string, int>> VociIndice(const Pdf& pdf, int primaScheda)
{
    constexpr double Margine = 250 * 72.0 / 600, Larghezza = 595.276;
    std::vector<std::pair<std::string, int>> voci;
    for (int i = 0; i < primaScheda; ++i) {
        const std::vector<Testo>& t = pdf.pagine[static_cast<size_t>(i)].testi;
        for (size_t k = 0; k < t.size(); ++k) {
            EXPECT_GE(t[k].x, Margine - 0.01) << t[k].byte;
            EXPECT_LE(t[k].x + t[k].larghezza, Larghezza - Margine + 0.01) << t[k].byte;
            if (k == 0 || t[k].arredo || !SoloCifre(t[k].byte) || t[k - 1].y != t[k].y)
                continue;
            voci.emplace_back(t[k - 1].byte, std::stoi(t[k].byte));
            EXPECT_LT(t[k - 1].x + t[k - 1].larghezza, t[k].x - 5) << t[k - 1].byte;
        }
    }
    return voci;
}

// The texts of a card's pages as its own print-out draws them.
std::vector<std::vector<Testo>> PagineDaSola(const std::string& vd4, const std::string& pdf)
{
    const Uscita u = Vd4({"pdf", "-o", Q(pdf), Q(vd4)});
    EXPECT_TRUE(u.codice == 0) << u.err;
    std::vector<std::vector<Testo>> r;
    for (const Pagina& p : Leggi(pdf).pagine)
        r.push_back(p.testi);
    return r;
}

class Libretto : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A card of one, of two and of three pages; tre prints the third-page warning.
        Scrivi("uno", test::SchedaDiProva("Una facciata"));
        Scrivi("due", SchedaLunga("Due facciate", "G. Pascoli", 40));
        Scrivi("tre", SchedaLunga("Tre facciate", "E. Fermi", 100));
        ScriviFile(dir / "intro.txt", "Il catalogo delle esperienze\ndella rassegna.\n\n"
                                      "Secondo paragrafo: citt\xC3\xA0 e \xE2\x82\xAC.\n");
    }
    void Scrivi(const std::string& nome, const Scheda& s)
    {
        ScriviFile(dir / (nome + ".vd4"), SerializzaScheda(s));
    }
    std::string Carta(const std::string& nome) const { return dir / (nome + ".vd4"); }

    CartellaTemporanea dir;
};

TEST_F(Libretto, LeFixtureHannoUnaDueETrePagine)
{
    for (const auto& [nome, pagine] :
         std::vector<std::pair<std::string, size_t>>{{"uno", 1}, {"due", 2}, {"tre", 3}}) {
        EXPECT_EQ(PagineDaSola(Carta(nome), dir / (nome + ".pdf")).size(), pagine) << nome;
    }
}

TEST_F(Libretto, SchedeDaPaginaDispariIndiceEtichetteESegnalibri)
{
    const std::vector<std::string> ordine = {"tre", "uno", "due", "uno", "tre", "due"};
    QStringList argomenti = {"pdf",
                             "--libretto",
                             "--titolo",
                             "Rassegna \xE2\x80\x94 1999",
                             "--introduzione",
                             Q(dir / "intro.txt"),
                             "-o",
                             Q(dir / "l.pdf")};
    for (const std::string& n : ordine)
        argomenti << Q(Carta(n));
    const Uscita u = Vd4(argomenti);
    ASSERT_EQ(u.codice, 0) << u.err;
    // The warning of a card of three pages, once for each time it is printed, named by file.
    size_t avvisi = 0;
    for (size_t p = u.err.find(Carta("tre") + ": " + Avviso); p != std::string::npos;
         p = u.err.find(Carta("tre") + ": " + Avviso, p + 1))
        ++avvisi;
    EXPECT_EQ(avvisi, 2u) << u.err;
    ControllatoDaQpdf(dir / "l.pdf");

    const Pdf pdf = Leggi(dir / "l.pdf");
    EXPECT_EQ(pdf.titolo, "Rassegna \xE2\x80\x94 1999");
    ASSERT_TRUE(pdf.etichette);
    ASSERT_GE(pdf.pagine.size(), 3u);

    // The cover: title and introduction, no number.
    const Pagina& copertina = pdf.pagine[0];
    EXPECT_TRUE(copertina.Arredi().empty());
    EXPECT_TRUE(copertina.Contiene("Rassegna \x97 1999"));
    EXPECT_TRUE(copertina.Contiene("Il catalogo delle esperienze della rassegna."));
    EXPECT_TRUE(copertina.Contiene("Secondo paragrafo: citt\xE0 e \x80."));

    // Every page but the cover: one footer, its booklet number, the viewer's label the same,
    // below everything else on the page.
    for (size_t i = 0; i < pdf.pagine.size(); ++i) {
        const Pagina& p = pdf.pagine[i];
        EXPECT_EQ(p.etichetta, std::to_string(i + 1)) << "pagina " << i + 1;
        if (i == 0)
            continue;
        std::vector<Testo> piede;
        std::copy_if(p.testi.begin(), p.testi.end(), std::back_inserter(piede), Piede);
        ASSERT_EQ(piede.size(), 1u) << "pagina " << i + 1;
        EXPECT_EQ(piede[0].byte, std::to_string(i + 1));
        for (const Testo& t : p.testi) {
            if (!(t == piede[0])) {
                EXPECT_GT(t.y, piede[0].y + piede[0].punti) << t.byte << " pagina " << i + 1;
            }
        }
    }

    // Each card from an odd page (an even index), on pages of its own, as many as it prints
    // alone, drawn as it prints alone (its "pag. N" headers included); the pages between two
    // cards' pages are blank versos holding only their number.
    const std::vector<int> prime = PrimePagine(pdf);
    ASSERT_EQ(prime.size(), ordine.size());
    std::map<std::string, std::vector<std::vector<Testo>>> sole;
    for (const char* n : {"uno", "due", "tre"})
        sole[n] = PagineDaSola(Carta(n), dir / (std::string(n) + ".pdf"));
    for (size_t k = 0; k < ordine.size(); ++k) {
        const int inizio = prime[k];
        EXPECT_EQ(inizio % 2, 0) << ordine[k] << " comincia a pagina " << inizio + 1;
        const auto& attese = sole[ordine[k]];
        for (size_t p = 0; p < attese.size(); ++p) {
            ASSERT_LT(inizio + p, pdf.pagine.size());
            std::vector<Testo> senzaPiede = pdf.pagine[inizio + p].testi;
            senzaPiede.erase(std::remove_if(senzaPiede.begin(), senzaPiede.end(), Piede),
                             senzaPiede.end());
            EXPECT_EQ(senzaPiede, attese[p]) << ordine[k] << " pagina " << p + 1;
        }
        const size_t fine =
            k + 1 < prime.size() ? static_cast<size_t>(prime[k + 1]) : pdf.pagine.size();
        const size_t dopo = inizio + attese.size();
        EXPECT_LE(fine - dopo, 1u) << ordine[k];
        EXPECT_EQ((fine - dopo) == 1, attese.size() % 2 == 1 && k + 1 < prime.size());
        for (size_t b = dopo; b < fine; ++b) {
            ASSERT_EQ(pdf.pagine[b].testi.size(), 1u) << "pagina bianca " << b + 1;
            EXPECT_TRUE(Piede(pdf.pagine[b].testi[0])) << "pagina bianca " << b + 1;
        }
    }

    // The contents from the first odd page after the cover: an entry per card, in order,
    // with the number of the page where that card really begins.
    ASSERT_TRUE(pdf.pagine[2].Contiene("Indice"));
    EXPECT_EQ(pdf.pagine[1].testi.size(), 1u);
    const auto voci = VociIndice(pdf, prime[0]);
    ASSERT_EQ(voci.size(), ordine.size());
    std::map<std::string, std::string> titoli = {
        {"uno", "Una facciata"}, {"due", "Due facciate"}, {"tre", "Tre facciate"}};
    for (size_t k = 0; k < ordine.size(); ++k) {
        EXPECT_EQ(voci[k].first, titoli[ordine[k]]);
        EXPECT_EQ(voci[k].second, prime[k] + 1) << ordine[k];
    }

    // The outline: the contents, then each card at its first page, named as in vd4 pdf.
    ASSERT_EQ(pdf.segnalibri.size(), ordine.size() + 1);
    EXPECT_EQ(pdf.segnalibri[0], (std::pair<std::string, int>{"Indice", 2}));
    std::map<std::string, std::string> segnalibri = {
        {"uno", "Una facciata \xE2\x80\x94 valore 3 valore 4"},
        {"due", "Due facciate \xE2\x80\x94 SM G. Pascoli"},
        {"tre", "Tre facciate \xE2\x80\x94 SM E. Fermi"}};
    for (size_t k = 0; k < ordine.size(); ++k)
        EXPECT_EQ(pdf.segnalibri[k + 1], std::make_pair(segnalibri[ordine[k]], prime[k]));
}

// Contents of several pages, numbers that pass from two digits to three, an entry whose title
// takes more than one line: the numbers still name the pages where the cards begin.
TEST_F(Libretto, IndiceDiPiuPagine)
{
    // A word longer than a line is cut where the line is full: the title runs up to the
    // column of the numbers.
    Scheda lunga = SchedaLunga(std::string(200, 'l') + " " +
                                   "un titolo molto lungo che non sta su una sola riga dell'indice "
                                   "e va a capo almeno una volta prima del nome della scuola",
                               "Scuola", 1);
    Scrivi("lunga", lunga);
    QStringList argomenti = {"pdf", "--libretto", "-o", Q(dir / "l.pdf")};
    const int schede = 70;
    for (int i = 0; i < schede; ++i)
        argomenti << Q(Carta(i == 65 ? "lunga" : (i % 3 == 0 ? "due" : "uno")));
    const Uscita u = Vd4(argomenti);
    ASSERT_EQ(u.codice, 0) << u.err;
    ControllatoDaQpdf(dir / "l.pdf");
    const Pdf pdf = Leggi(dir / "l.pdf");
    EXPECT_EQ(pdf.titolo, "Catalogo delle schede");
    EXPECT_TRUE(pdf.pagine[0].Contiene("Catalogo delle schede"));
    const std::vector<int> prime = PrimePagine(pdf);
    ASSERT_EQ(prime.size(), static_cast<size_t>(schede));
    EXPECT_GT(prime[0], 4) << "the contents should take more than one sheet";
    EXPECT_GT(prime.back(), 100);
    const auto voci = VociIndice(pdf, prime[0]);
    ASSERT_EQ(voci.size(), prime.size());
    for (size_t k = 0; k < prime.size(); ++k) {
        EXPECT_EQ(prime[k] % 2, 0);
        EXPECT_EQ(voci[k].second, prime[k] + 1) << "voce " << k + 1;
    }
    EXPECT_EQ(voci[65].first.substr(0, 30), std::string(30, 'l'));
    EXPECT_GE(voci[65].second, 100);
    for (size_t i = 1; i < pdf.pagine.size(); ++i)
        EXPECT_EQ(pdf.pagine[i].etichetta, std::to_string(i + 1));
}

// An introduction longer than the cover goes on over the next pages, numbered; the contents
// still begin on an odd page and name the right pages.
TEST_F(Libretto, IntroduzioneOltreLaCopertina)
{
    std::string testo;
    for (int i = 1; i <= 120; ++i)
        testo += "Paragrafo " + std::to_string(i) + " dell'introduzione.\n\n";
    ScriviFile(dir / "lunga.txt", testo);
    const Uscita u = Vd4({"pdf", "--libretto", "--introduzione", Q(dir / "lunga.txt"), "-o",
                          Q(dir / "l.pdf"), Q(Carta("uno")), Q(Carta("due"))});
    ASSERT_EQ(u.codice, 0) << u.err;
    ControllatoDaQpdf(dir / "l.pdf");
    const Pdf pdf = Leggi(dir / "l.pdf");
    ASSERT_GT(pdf.pagine.size(), 4u);
    EXPECT_TRUE(pdf.pagine[0].Contiene("Paragrafo 1 dell'introduzione."));
    EXPECT_TRUE(pdf.pagine[0].Arredi().empty());
    size_t ultimo = 0;
    while (ultimo < pdf.pagine.size() &&
           !pdf.pagine[ultimo].Contiene("Paragrafo 120 dell'introduzione."))
        ++ultimo;
    size_t indice = 0;
    while (indice < pdf.pagine.size() && !pdf.pagine[indice].Contiene("Indice"))
        ++indice;
    EXPECT_GE(ultimo, 2u);
    EXPECT_LT(ultimo, indice);
    EXPECT_EQ(indice % 2, 0u);
    EXPECT_EQ(pdf.segnalibri.at(0), (std::pair<std::string, int>{"Indice", int(indice)}));
    const std::vector<int> prime = PrimePagine(pdf);
    const auto voci = VociIndice(pdf, prime.at(0));
    ASSERT_EQ(voci.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(prime[k] % 2, 0);
        EXPECT_EQ(voci[k].second, prime[k] + 1);
    }
    for (size_t i = 1; i < pdf.pagine.size(); ++i) {
        std::vector<Testo> piede;
        std::copy_if(pdf.pagine[i].testi.begin(), pdf.pagine[i].testi.end(),
                     std::back_inserter(piede), Piede);
        ASSERT_EQ(piede.size(), 1u) << "pagina " << i + 1;
        EXPECT_EQ(piede[0].byte, std::to_string(i + 1));
    }
}

// The same cards give the same booklet, byte for byte.
TEST_F(Libretto, RiproducibileByteAByte)
{
    std::string prima;
    for (const char* uscita : {"a.pdf", "b.pdf"}) {
        const Uscita u =
            Vd4({"pdf", "--libretto", "-o", Q(dir / uscita), Q(Carta("due")), Q(Carta("uno"))});
        ASSERT_EQ(u.codice, 0) << u.err;
    }
    EXPECT_EQ(LeggiFile(dir / "a.pdf"), LeggiFile(dir / "b.pdf"));
}

struct CasoErrore {
    const char* nome;
    std::vector<std::string> opzioni; // {dir} stands for the test's folder
    bool schedaValida;
    int codice;
    std::string messaggio;
};

TEST_F(Libretto, ErroriPrimaDiScrivere)
{
    ScriviFile(dir / "fuori.txt", "Un paragrafo con \xC4\x81 dentro.\n\nE un altro.\n");
    ScriviFile(dir / "secondo.txt", "Primo.\n\nSecondo con \xE2\x84\xA2 e \xF0\x9F\x98\x80.\n");
    ScriviFile(dir / "controllo.txt", "Primo con \x01 dentro.\n");
    ScriviFile(dir / "latin1.txt", "Citt\xE0.\n");
    ScriviFile(dir / "grande.txt", std::string(64 * 1024 + 1, 'a'));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ::mkdir((dir / "cartella").c_str(), 0700);
    ScriviFile(dir / "rotta.vd4", "non una scheda\r\n");

    const std::vector<CasoErrore> casi = {
        {"introduzione_mancante",
         {"--introduzione", "{dir}/manca.txt"},
         true,
         2,
         "vd4 pdf: {dir}/manca.txt: "},
        {"introduzione_fifo", {"--introduzione", "{dir}/fifo"}, true, 2, "vd4 pdf: {dir}/fifo: "},
        {"introduzione_cartella",
         {"--introduzione", "{dir}/cartella"},
         true,
         2,
         "vd4 pdf: {dir}/cartella: "},
        {"introduzione_grande",
         {"--introduzione", "{dir}/grande.txt"},
         true,
         2,
         "vd4 pdf: {dir}/grande.txt: "},
        {"introduzione_non_utf8",
         {"--introduzione", "{dir}/latin1.txt"},
         true,
         2,
         "vd4 pdf: {dir}/latin1.txt: l'introduzione non è testo UTF-8"},
        {"introduzione_fuori_da_windows_1252",
         {"--introduzione", "{dir}/fuori.txt"},
         true,
         2,
         "vd4 pdf: {dir}/fuori.txt: il paragrafo 1 dell'introduzione contiene il carattere "
         "\xC2\xAB\xC4\x81\xC2\xBB (U+0101), che la stampa non può scrivere"},
        {"introduzione_fuori_al_secondo_paragrafo",
         {"--introduzione", "{dir}/secondo.txt"},
         true,
         2,
         "il paragrafo 2 dell'introduzione contiene il carattere \xC2\xAB\xF0\x9F\x98\x80\xC2\xBB "
         "(U+1F600)"},
        {"introduzione_con_controllo",
         {"--introduzione", "{dir}/controllo.txt"},
         true,
         2,
         "contiene il carattere di controllo U+0001"},
        {"titolo_fuori_da_windows_1252",
         {"--titolo", "Rassegna \xE2\x89\xA0"},
         true,
         2,
         "vd4 pdf: il titolo contiene il carattere \xC2\xAB\xE2\x89\xA0\xC2\xBB (U+2260)"},
        {"titolo_vuoto", {"--titolo", ""}, true, 2, "vd4: il titolo del libretto è vuoto"},
        {"nessuna_scheda_valida", {}, false, 1, "vd4 pdf: nessuna scheda valida, "},
    };
    for (const CasoErrore& c : casi) {
        SCOPED_TRACE(c.nome);
        const auto sostituito = [&](std::string s) {
            for (size_t p; (p = s.find("{dir}")) != std::string::npos;)
                s.replace(p, 5, dir.percorso());
            return s;
        };
        // An earlier file stays as it was; a missing one is not created.
        for (const bool esistente : {false, true}) {
            const std::string uscita = dir / (std::string(c.nome) + ".pdf");
            ::unlink(uscita.c_str());
            if (esistente)
                ScriviFile(uscita, "vecchio");
            QStringList argomenti = {"pdf", "--libretto", "-o", Q(uscita)};
            for (const std::string& o : c.opzioni)
                argomenti << Q(sostituito(o));
            argomenti << Q(c.schedaValida ? Carta("uno") : dir / "rotta.vd4");
            const Uscita u = Vd4(argomenti);
            EXPECT_EQ(u.codice, c.codice) << u.err;
            EXPECT_NE(u.err.find(sostituito(c.messaggio)), std::string::npos) << u.err;
            if (esistente)
                EXPECT_EQ(LeggiFile(uscita), "vecchio");
            else
                EXPECT_FALSE(Esiste(uscita));
        }
    }

    // The introduction is never the file written over.
    ScriviFile(dir / "stesso.pdf", "Un paragrafo.\n");
    const Uscita u = Vd4({"pdf", "--libretto", "--introduzione", Q(dir / "stesso.pdf"), "-o",
                          Q(dir / "stesso.pdf"), Q(Carta("uno"))});
    EXPECT_EQ(u.codice, 2) << u.err;
    EXPECT_NE(u.err.find("vd4 pdf: il file PDF " + dir / "stesso.pdf" +
                         " è anche l'introduzione da leggere"),
              std::string::npos)
        << u.err;
    EXPECT_EQ(LeggiFile(dir / "stesso.pdf"), "Un paragrafo.\n");
}

TEST_F(Libretto, OpzioniDelLibrettoSoloConLibretto)
{
    for (const QStringList& opzioni :
         {QStringList{"--titolo", "T"}, QStringList{"--introduzione", Q(dir / "intro.txt")}}) {
        const Uscita u = Vd4(QStringList{"pdf", "-o", Q(dir / "x.pdf")} + opzioni +
                             QStringList{Q(Carta("uno"))});
        EXPECT_EQ(u.codice, 2) << u.err;
        EXPECT_NE(u.err.find("--titolo e --introduzione vanno con pdf --libretto"),
                  std::string::npos)
            << u.err;
        EXPECT_FALSE(Esiste(dir / "x.pdf"));
    }
}

} // namespace
} // namespace vendrisa
