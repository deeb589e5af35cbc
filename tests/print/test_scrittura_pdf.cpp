// The program's own PDF writer: it draws what Qt's PDF engine draws for a printer (so a card
// that fits two sides in the PDF fits them on paper), and what it writes is a valid PDF
// whose text reads back byte for byte.
#include "parole_pdf.h"
#include "scheda_di_prova.h"

#include "card/cp1252.h"
#include "print/impaginazione.h"
#include "print/qt/righe_memo.h"
#include "print/qt/stampa_qt.h"
#include "print/qt/superficie_pdf.h"
#include "print/qt/superficie_qt.h"
#include "print/scrittura_pdf.h"

// Only the current interface of the library, without its transition warning.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "card/qt/testo_qt.h"

#include <QColorSpace>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisa
{
namespace
{

std::string Parole(size_t byte, const std::string& seme)
{
    static const char* parole[] = {"alunni",     "classe", "laboratorio", "di", "una",    "rete",
                                   "giornalino", "e",      "perch\xe9",   "W",  "ricerca"};
    std::string r;
    for (size_t i = 0; r.size() < byte; ++i)
        r += std::string(i == 0 ? seme : parole[(i * 7 + seme.size()) % 11]) + ' ';
    r.resize(byte);
    return r;
}

Scheda MemoAiLimiti()
{
    Scheda s = SchedaCompleta();
    s.righe(Campo::MDescriz) = {Parole(2000, "Descrizione")};
    s.righe(Campo::MHardware) = {Parole(500, "Hardware")};
    s.righe(Campo::MCommenti) = {Parole(500, "Commenti")};
    return SchedaDopoApertura(s);
}

Scheda RigaLungaMemorizzata()
{
    Scheda s = SchedaCompleta();
    s.righe(Campo::MDescriz) = {Parole(4500, "esperienza")};
    return SchedaDopoApertura(s);
}

Scheda TabETrattino()
{
    Scheda s = SchedaCompleta();
    s.valore(Campo::ETitolo) = "Alfa\tBeta\xadGamma";
    s.valore(Campo::ENomes) = "Scuola\t\tG.\xadPascoli";
    s.righe(Campo::MDescriz) = {"uno\tdue\xadtre quattro", "\tcinque sei\xad"};
    return s;
}

// The bytes Windows-1252 leaves undefined, and control characters.
bool NonDefinito(int b)
{
    return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

Scheda Byte80_9F()
{
    Scheda s = SchedaCompleta();
    std::string tutti;
    for (int b = 0x80; b <= 0x9F; ++b) {
        if (!NonDefinito(b))
            tutti += static_cast<char>(b);
    }
    s.valore(Campo::ETitolo) = "Euro \x80 e \x93virgolette\x94 \x85";
    s.valore(Campo::EAltri) = tutti;
    s.righe(Campo::MCommenti) = {"a" + tutti + "z", "\x8a\x8c\x8e\x9a\x9c\x9e\x9f"};
    return s;
}

// Each one a word of its own, between words that show where it ended.
Scheda ByteNonDefiniti()
{
    Scheda s = SchedaCompleta();
    std::string riga = "prima";
    for (int b = 0; b < 0xA0; ++b) {
        if (NonDefinito(b) && b != '\t' && b != '\n' && b != '\r' && b != 26)
            riga += std::string(" ") + static_cast<char>(b) + " dopo" + std::to_string(b);
    }
    s.valore(Campo::EAltri) = riga.substr(0, 60);
    s.righe(Campo::MCommenti) = {riga};
    return SchedaDopoApertura(s);
}

Scheda TrePagine()
{
    Scheda s = SchedaCompleta();
    for (int i = 0; i < 150; ++i)
        s.righe(Campo::MHardware)
            .push_back(i % 2 ? "" : "Una riga del paragrafo numero " + std::to_string(i));
    return s;
}

struct Stampa {
    std::string pdf;
    std::vector<std::string> avvisi;
};

// Through SuperficieQt on QPdfWriter: what a printer's engine gets.
Stampa ConQt(const Scheda& s)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qt.pdf"));
    Stampa r;
    {
        QPdfWriter dispositivo(file);
        PreparaPdf(dispositivo);
        StampaSuDispositivo(s, dispositivo, [&](const std::string& t, const std::string&) {
            r.avvisi.push_back(t);
        });
    }
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
        r.pdf = f.readAll().toStdString();
    return r;
}

Stampa ConIlNostro(const Scheda& s)
{
    Stampa r;
    DocumentoPdf d([&](const std::string& t, const std::string&) { r.avvisi.push_back(t); });
    d.Aggiungi(s);
    r.pdf = d.Chiudi();
    return r;
}

// ---- the same draws as Qt's engine ----

struct CasoDisegno {
    const char* nome;
    std::function<Scheda()> scheda;
    int pagine;
    // Both draw a byte Windows-1252 leaves undefined through the font's glyph for it, but
    // Qt's PDF gives some of them no text, and readers then split or join the words around
    // them as the Qt version made the text (6.4 and 6.8 differ): a word with such a byte, and
    // the word the card has right after each ("dopoN"), are left out on both sides.
    bool senzaNonDefiniti = false;
};
void PrintTo(const CasoDisegno& c, std::ostream* os)
{
    *os << c.nome;
}

class StessiDisegni : public ::testing::TestWithParam<CasoDisegno>
{
};

// Where a word stands, from the box a reader gives it: the box reaches the font's ascent above
// the baseline and its descent below. poppler takes them, in 1/1000 of the size, from the
// embedded font's descriptor: both embed Liberation Sans and describe it alike.
struct Posizione {
    double x0, x1, base, dimensione;
};
Posizione PosizioneDi(const test::ParolaPdf& p, double ascendente, double discendente)
{
    const double dimensione = (p.y1 - p.y0) * 1000 / (ascendente + discendente);
    return {p.x0, p.x1, p.y1 - dimensione * discendente / 1000, dimensione};
}

std::vector<test::ParolaPdf> SenzaNonDefiniti(const std::vector<test::ParolaPdf>& parole)
{
    std::vector<test::ParolaPdf> r;
    for (const test::ParolaPdf& p : parole) {
        bool nonDefinito = p.testo.find("dopo") != std::string::npos;
        for (size_t i = 0; i < p.testo.size() && !nonDefinito;) {
            char32_t c = 0;
            const size_t n = DecodificaUtf8(p.testo, i, c);
            nonDefinito =
                n == 0 || c == U'\u2022' || c == U'\uFFFD' || c < 0x20 || (c >= 0x7F && c <= 0x9F);
            i += n > 0 ? n : 1;
        }
        if (!nonDefinito)
            r.push_back(p);
    }
    return r;
}

// Both PDFs draw a soft hyphen as the font's glyph for it. What a reader then gives as its
// text is the PDF's own word: Qt's engine maps that glyph back to U+00AD in Qt 6.8, and to "-"
// in Qt 6.4; ours gives the card's U+00AD. The drawing is what the two must share.
std::string TrattinoComeDisegnato(std::string testo)
{
    for (size_t i = testo.find("\xC2\xAD"); i != std::string::npos; i = testo.find("\xC2\xAD", i))
        testo.replace(i, 2, "-");
    return testo;
}

// Every word a reader finds, its text and its place, page by page.
TEST_P(StessiDisegni, OgniParolaAlloStessoPosto)
{
    const Scheda s = GetParam().scheda();
    const Stampa qt = ConQt(s);
    const Stampa nostro = ConIlNostro(s);
    const auto attese = test::ParoleDelPdf(qt.pdf);
    if (!attese)
        GTEST_SKIP() << "pdftotext not available";
    const auto ottenute = test::ParoleDelPdf(nostro.pdf);
    ASSERT_TRUE(ottenute) << "pdftotext could not read our PDF";
    EXPECT_EQ(nostro.avvisi, qt.avvisi);
    ASSERT_EQ(ottenute->size(), static_cast<size_t>(GetParam().pagine));
    ASSERT_EQ(ottenute->size(), attese->size());
    // Within a hair: only the rounding of the numbers written differs.
    constexpr double Tolleranza = 0.05;
    for (size_t p = 0; p < attese->size(); ++p) {
        auto a = (*attese)[p];
        auto o = (*ottenute)[p];
        if (GetParam().senzaNonDefiniti) {
            a = SenzaNonDefiniti(a);
            o = SenzaNonDefiniti(o);
            // The rest of the card is still compared.
            ASSERT_GT(a.size(), 50u) << "page " << p + 1;
        }
        ASSERT_EQ(o.size(), a.size()) << "page " << p + 1;
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(p + 1) + ", word " + std::to_string(i) + " '" +
                         a[i].testo + "'");
            EXPECT_EQ(TrattinoComeDisegnato(o[i].testo), TrattinoComeDisegnato(a[i].testo));
            const Posizione pa = PosizioneDi(a[i], 905.273, 211.914);
            const Posizione po = PosizioneDi(o[i], 905.273, 211.914);
            EXPECT_NEAR(po.x0, pa.x0, Tolleranza);
            EXPECT_NEAR(po.x1, pa.x1, Tolleranza);
            EXPECT_NEAR(po.base, pa.base, Tolleranza);
            EXPECT_NEAR(po.dimensione, pa.dimensione, Tolleranza);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schede, StessiDisegni,
    ::testing::Values(CasoDisegno{"scheda_completa", SchedaCompleta, 1},
                      CasoDisegno{"memo_ai_limiti", MemoAiLimiti, 1},
                      CasoDisegno{"riga_lunga_memorizzata", RigaLungaMemorizzata, 2},
                      CasoDisegno{"tab_e_trattino_facoltativo", TabETrattino, 1},
                      CasoDisegno{"byte_da_80_a_9f", Byte80_9F, 1},
                      CasoDisegno{"byte_non_definiti", ByteNonDefiniti, 1, true},
                      CasoDisegno{"tre_pagine_con_avviso", TrePagine, 3}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(StessiDisegni, LAvvisoDellaTerzaPagina)
{
    EXPECT_EQ(ConIlNostro(TrePagine()).avvisi, std::vector<std::string>{TestoAvvisoTerzaPagina});
    EXPECT_TRUE(ConIlNostro(MemoAiLimiti()).avvisi.empty());
}

// ---- a valid PDF ----

std::string OgniByte()
{
    std::string r;
    for (int b = 0; b < 256; ++b)
        r += static_cast<char>(b);
    return r;
}

struct CasoValido {
    const char* nome;
    std::function<std::string()> pdf;
    int pagine;
};
void PrintTo(const CasoValido& c, std::ostream* os)
{
    *os << c.nome;
}

std::string UnaScheda()
{
    DocumentoPdf d(nullptr);
    d.Aggiungi(SchedaCompleta());
    return d.Chiudi("Il giornalino di classe in rete \xE2\x80\x94 SM", {{0, "Il giornalino"}});
}

std::string MillePagine()
{
    SuperficiePdf s(nullptr);
    std::vector<SegnalibroPdf> indice;
    s.BeginDoc();
    for (int p = 0; p < 1000; ++p) {
        if (p > 0)
            s.NewPage();
        s.SetFontStyle(p % 3 == 0 ? StileCarattere::Grassetto : StileCarattere::Normale);
        s.TextOut(300, 300, "Pagina " + std::to_string(p + 1));
        if (p % 100 == 0)
            indice.push_back({p, "Scheda " + std::to_string(p / 100 + 1)});
    }
    s.EndDoc();
    return s.Chiudi("Schede di documentazione", indice);
}

std::string MemoVuoti()
{
    Scheda s = SchedaCompleta();
    s.righe(Campo::MDescriz).clear();
    s.righe(Campo::MHardware) = {""};
    s.righe(Campo::MCommenti) = {"", "", ""};
    DocumentoPdf d(nullptr);
    d.Aggiungi(s);
    d.Aggiungi(Scheda());
    return d.Chiudi();
}

// Every byte in a field and a memo line, and in the titles (as UTF-8 of its character, and as
// bytes that are no UTF-8 at all).
std::string OgniByteInUnCampo()
{
    Scheda s = SchedaCompleta();
    s.valore(Campo::ETitolo) = OgniByte().substr(0, 80);
    s.valore(Campo::EAltri) = OgniByte();
    s.righe(Campo::MDescriz) = {OgniByte(), "()\\ (( \\) ))"};
    DocumentoPdf d(nullptr);
    d.Aggiungi(s);
    return d.Chiudi(Cp1252aUtf8(OgniByte()), {{0, OgniByte()}, {0, "\xF0\x9F\x98\x80 (a) \\"}});
}

class PdfValido : public ::testing::TestWithParam<CasoValido>
{
};

TEST_P(PdfValido, QpdfNonTrovaErrori)
{
    const std::string pdf = GetParam().pdf();
    const auto controllo = test::ControlloQpdf(pdf);
    if (!controllo)
        GTEST_SKIP() << "qpdf not available";
    EXPECT_TRUE(controllo->first) << controllo->second;
    const auto parole = test::ParoleDelPdf(pdf);
    ASSERT_TRUE(parole) << "pdftotext could not read it";
    EXPECT_EQ(parole->size(), static_cast<size_t>(GetParam().pagine));
}

INSTANTIATE_TEST_SUITE_P(Documenti, PdfValido,
                         ::testing::Values(CasoValido{"una_scheda", UnaScheda, 1},
                                           CasoValido{"mille_pagine", MillePagine, 1000},
                                           CasoValido{"memo_vuoti", MemoVuoti, 2},
                                           CasoValido{"ogni_byte", OgniByteInUnCampo, 1}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(PdfValido, NessunaPaginaNessunByte)
{
    SuperficiePdf s(nullptr);
    EXPECT_EQ(s.Chiudi("Titolo", {}), "");
    DocumentoPdf d(nullptr);
    EXPECT_EQ(d.Chiudi(), "");
}

TEST(PdfValido, UnSegnalibroOltreLUltimaPaginaERifiutato)
{
    for (const int pagina : {-1, 1, 5}) {
        DocumentoPdf d(nullptr);
        d.Aggiungi(SchedaCompleta());
        EXPECT_THROW(d.Chiudi("T", {{0, "prima"}, {pagina, "fuori"}}), ErroreScritturaPdf)
            << pagina;
    }
}

// The same cards give the same bytes; other cards another identifier.
TEST(PdfValido, GliStessiByteDalleStesseSchede)
{
    auto stampa = [](const Scheda& s) {
        DocumentoPdf d(nullptr);
        d.Aggiungi(s);
        d.Aggiungi(TrePagine());
        return d.Chiudi("Schede di documentazione", {{0, "una"}, {1, "due"}});
    };
    const std::string a = stampa(SchedaCompleta());
    EXPECT_EQ(stampa(SchedaCompleta()), a);
    Scheda altra = SchedaCompleta();
    altra.valore(Campo::ETitolo) += "!";
    const std::string b = stampa(altra);
    auto id = [](const std::string& pdf) {
        const size_t p = pdf.rfind("/ID");
        return p == std::string::npos ? std::string() : pdf.substr(p, 72);
    };
    ASSERT_FALSE(id(a).empty());
    EXPECT_NE(id(a), id(b));
}

// ---- into an output ----

struct UscitaAPezzi : UscitaPdf {
    std::string byte;
    int pezzi = 0;
    int cede = 0; // the write that fails, 1-based; 0 for none
    void Scrivi(std::string_view b) override
    {
        if (++pezzi == cede)
            throw std::runtime_error("disco pieno");
        byte.append(b);
    }
};

int PagineScritte(const std::string& pdf)
{
    int n = 0;
    for (size_t i = pdf.find("/Type/Page/"); i != std::string::npos;
         i = pdf.find("/Type/Page/", i + 1))
        ++n;
    return n;
}

// The same bytes as in memory, each print-out's pages out before the next is added.
TEST(DocumentoInUscita, GliStessiByteUnaStampaAllaVolta)
{
    const std::vector<SegnalibroPdf> indice = {{0, "una"}, {1, "due"}, {4, "tre"}};
    DocumentoPdf inMemoria(nullptr);
    UscitaAPezzi uscita;
    DocumentoPdf inUscita(uscita, nullptr);
    for (const Scheda& s : {SchedaCompleta(), TrePagine(), SchedaCompleta()}) {
        inMemoria.Aggiungi(s);
        inUscita.Aggiungi(s);
        EXPECT_EQ(PagineScritte(uscita.byte), inUscita.Pagine());
    }
    inUscita.Aggiungi(TrePagine(), 2, true, false);
    inMemoria.Aggiungi(TrePagine(), 2, true, false);
    EXPECT_EQ(PagineScritte(uscita.byte), 11);
    const std::string atteso = inMemoria.Chiudi("Schede di documentazione", indice);
    EXPECT_EQ(inUscita.Chiudi("Schede di documentazione", indice), "");
    EXPECT_EQ(uscita.byte, atteso);
    const auto controllo = test::ControlloQpdf(uscita.byte);
    if (controllo) {
        EXPECT_TRUE(controllo->first) << controllo->second;
    }
}

// A failed write leaves through the call that made it, and the document is given up.
TEST(DocumentoInUscita, UnaScritturaFallitaEsceDaAggiungi)
{
    UscitaAPezzi uscita;
    uscita.cede = 2;
    DocumentoPdf d(uscita, nullptr);
    try {
        d.Aggiungi(TrePagine());
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "disco pieno");
    }
    EXPECT_THROW(d.Aggiungi(SchedaCompleta()), std::logic_error);
    EXPECT_THROW(d.Chiudi(), std::logic_error);
    EXPECT_EQ(uscita.byte.rfind("%PDF-1.7\n", 0), 0u);
}

// One PDF per surface and per document: what comes after Chiudi is refused rather than drawn
// with fonts the closed PDF took with it.
TEST(Riuso, DopoChiudiNonSiRicomincia)
{
    SuperficiePdf s(nullptr);
    s.BeginDoc();
    s.SetFontStyle(StileCarattere::Grassetto);
    s.TextOut(300, 300, "prima");
    s.EndDoc();
    const std::string pdf = s.Chiudi();
    ASSERT_FALSE(pdf.empty());
    EXPECT_THROW(s.BeginDoc(), std::logic_error);
    EXPECT_THROW(s.NewPage(), std::logic_error);
    EXPECT_THROW(s.EndDoc(), std::logic_error);
    s.TextOut(300, 300, "senza pagina"); // nothing to draw on, as before BeginDoc
    EXPECT_THROW(s.Chiudi(), std::logic_error);

    DocumentoPdf d(nullptr);
    d.Aggiungi(SchedaCompleta());
    ASSERT_FALSE(d.Chiudi().empty());
    EXPECT_THROW(d.Aggiungi(SchedaCompleta()), std::logic_error);
    EXPECT_THROW(d.Aggiungi(TrePagine(), 2, true, true), std::logic_error);
    EXPECT_THROW(d.Chiudi(), std::logic_error);
}

// ---- the outline and the title read back ----

struct CasoTitolo {
    const char* nome;
    std::string titolo; // UTF-8 given
    std::string letto;  // UTF-8 a reader gets
};
void PrintTo(const CasoTitolo& c, std::ostream* os)
{
    *os << c.nome;
}

class TitoliRiletti : public ::testing::TestWithParam<CasoTitolo>
{
};

// The document title and every bookmark as UTF-16 text, each bookmark at its page, shown
// whole.
TEST_P(TitoliRiletti, ComeScritti)
{
    const CasoTitolo& c = GetParam();
    DocumentoPdf d(nullptr);
    d.Aggiungi(SchedaCompleta());
    d.Aggiungi(TrePagine());
    d.Aggiungi(SchedaCompleta());
    const std::string pdf =
        d.Chiudi(c.titolo, {{0, c.titolo}, {1, "seconda " + c.titolo}, {4, "terza"}});

    QPDF q;
    q.processMemoryFile("pdf", pdf.data(), pdf.size());
    EXPECT_EQ(q.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), c.letto);
    QPDFObjectHandle radice = q.getRoot();
    EXPECT_EQ(radice.getKey("/PageMode").getName(), "/UseOutlines");
    EXPECT_TRUE(radice.getKey("/ViewerPreferences").getKey("/DisplayDocTitle").getBoolValue());
    const std::vector<QPDFPageObjectHelper> pagine = QPDFPageDocumentHelper(q).getAllPages();
    ASSERT_EQ(pagine.size(), 5u);
    QPDFOutlineDocumentHelper indice(q);
    std::vector<std::pair<std::string, int>> letti;
    for (QPDFOutlineObjectHelper& voce : indice.getTopLevelOutlines()) {
        int pagina = -1;
        for (size_t i = 0; i < pagine.size(); ++i) {
            if (pagine[i].getObjectHandle().getObjGen() == voce.getDestPage().getObjGen())
                pagina = static_cast<int>(i);
        }
        letti.emplace_back(voce.getTitle(), pagina);
        EXPECT_EQ(voce.getDest().getArrayItem(1).getName(), "/Fit");
    }
    EXPECT_EQ(letti, (std::vector<std::pair<std::string, int>>{
                         {c.letto, 0}, {"seconda " + c.letto, 1}, {"terza", 4}}));
}

INSTANTIATE_TEST_SUITE_P(
    Titoli, TitoliRiletti,
    ::testing::Values(
        CasoTitolo{"accenti_e_lineetta", "Citt\xC3\xA0 \xE2\x82\xAC \xE2\x80\x94 Liceo",
                   "Citt\xC3\xA0 \xE2\x82\xAC \xE2\x80\x94 Liceo"},
        CasoTitolo{"parentesi_e_barre", "(a) \\ b) (", "(a) \\ b) ("},
        CasoTitolo{"fuori_dal_piano_di_base", "\xF0\x9F\x98\x80 ok", "\xF0\x9F\x98\x80 ok"},
        CasoTitolo{"controlli_come_spazi",
                   "a\x01"
                   "b\nc\x7F\xC2\x85"
                   "d",
                   "a b c  d"},
        CasoTitolo{"utf8_non_valido",
                   "a\xFF"
                   "b\xC3",
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- the text reads back ----

// Every byte from 0x20 to 0xFF, in each style, as a word "q" + byte + "q", on one page.
struct OgniByteDisegnato {
    std::string pdf;
    std::vector<std::string> parole; // UTF-8, as on the card
    // Each style as measured: its face and the advance of each byte in 1/1000 of the size.
    struct Misura {
        QRawFont faccia;
        std::array<double, 256> larghezze{};
    };
    std::vector<Misura> misure;
};

OgniByteDisegnato DisegnaOgniByte(int primo = 0x20)
{
    OgniByteDisegnato r;
    SuperficiePdf s(nullptr);
    s.BeginDoc();
    int i = 0;
    for (const StileCarattere stile :
         {StileCarattere::Normale, StileCarattere::Grassetto, StileCarattere::Corsivo}) {
        s.SetFontStyle(stile);
        QPdfWriter dispositivo(QStringLiteral("/dev/null"));
        PreparaPdf(dispositivo);
        SuperficieQt misure(dispositivo, nullptr);
        misure.SetFontStyle(stile);
        OgniByteDisegnato::Misura m{misure.FontMisurato(), {}};
        for (int b = 0; b < 256; ++b)
            m.larghezze[static_cast<size_t>(b)] =
                misure.Avanzamento(static_cast<unsigned char>(b)) * 1000.0 /
                misure.PixelCarattere();
        r.misure.push_back(m);
        for (int b = primo; b < 256; ++b) {
            const std::string parola = std::string("q") + static_cast<char>(b) + "q";
            s.TextOut(300 + (i % 16) * 270, 300 + (i / 16) * 110, parola);
            r.parole.push_back(Cp1252aUtf8(parola));
            ++i;
        }
    }
    EXPECT_LT(300 + (i / 16) * 110, s.PageHeight() - 300) << "all on the page";
    s.EndDoc();
    r.pdf = s.Chiudi();
    return r;
}

// The words a reader gives, as it splits them: a blank splits a word, and a reader may take a
// no-break space for one.
std::vector<std::string> ComeLetto(const std::vector<std::string>& parole)
{
    std::vector<std::string> r;
    for (const std::string& p : parole) {
        if (p == "q q" || p == "q\xC2\xA0q") {
            r.insert(r.end(), {"q", "q"});
        } else {
            r.push_back(p);
        }
    }
    return r;
}

std::string Differenza(std::vector<std::string> attese, std::vector<std::string> lette)
{
    std::sort(lette.begin(), lette.end());
    std::sort(attese.begin(), attese.end());
    std::vector<std::string> mancanti, inattese;
    std::set_difference(attese.begin(), attese.end(), lette.begin(), lette.end(),
                        std::back_inserter(mancanti));
    std::set_difference(lette.begin(), lette.end(), attese.begin(), attese.end(),
                        std::back_inserter(inattese));
    if (mancanti.empty() && inattese.empty())
        return {};
    auto elenco = [](const std::vector<std::string>& v) {
        std::string r;
        for (const std::string& p : v)
            r += " '" + p + "'";
        return r;
    };
    return "not read:" + elenco(mancanti) + "; read instead:" + elenco(inattese);
}

// Every byte comes back as the card's character, undefined bytes and DEL included, the soft
// hyphen as itself: through poppler.
TEST(TestoRiletto, OgniByteConPdftotext)
{
    const OgniByteDisegnato d = DisegnaOgniByte();
    const auto parole = test::ParoleDelPdf(d.pdf);
    if (!parole)
        GTEST_SKIP() << "pdftotext not available";
    ASSERT_EQ(parole->size(), 1u);
    std::vector<std::string> lette;
    for (const test::ParolaPdf& p : parole->front()) {
        // poppler gives a no-break space as a blank of its own inside the word.
        lette.push_back(p.testo == "q\xC2\xA0q" ? "q q" : p.testo);
    }
    const std::string diversi = Differenza(ComeLetto(d.parole), ComeLetto(lette));
    EXPECT_TRUE(diversi.empty()) << diversi;
}

// The same through mupdf, a reader of another make.
TEST(TestoRiletto, OgniByteConMutool)
{
    const OgniByteDisegnato d = DisegnaOgniByte();
    QTemporaryDir dir;
    QString file;
    ASSERT_TRUE(test::ScriviTemporaneo(dir, d.pdf, file));
    QProcess p;
    p.start(QStringLiteral("mutool"),
            {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
             QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), file});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        GTEST_SKIP() << "mutool not available";
    const std::string testo = p.readAllStandardOutput().toStdString();
    // Words split at the blanks and line ends mutool puts between them.
    std::vector<std::string> lette;
    std::string parola;
    for (const char c : testo + "\n") {
        if (c == ' ' || c == '\n' || c == '\f') {
            if (!parola.empty())
                lette.push_back(parola);
            parola.clear();
        } else {
            parola += c;
        }
    }
    // mupdf 1.25 (Debian 13) gives DEL and the C1 controls the undefined bytes copy as
    // U+FFFD, as it does any control but the blanks; mupdf 1.21 gives them as they are. The
    // mapping itself is checked with libqpdf; here only those characters may be folded so, a
    // tab or any other byte may not.
    std::vector<std::string> attese = ComeLetto(d.parole);
    for (std::string& a : attese) {
        const bool controllo = a.size() == 3 && a[1] == '\x7F';
        const bool c1 = a.size() == 4 && a[1] == '\xC2' &&
                        static_cast<unsigned char>(a[2]) >= 0x80 &&
                        static_cast<unsigned char>(a[2]) <= 0x9F;
        if ((controllo || c1) &&
            std::find(lette.begin(), lette.end(), "q\xEF\xBF\xBDq") != lette.end())
            a = "q\xEF\xBF\xBDq";
    }
    const std::string diversi = Differenza(attese, ComeLetto(lette));
    EXPECT_TRUE(diversi.empty()) << diversi;
}

std::string Dati(QPDFObjectHandle o)
{
    const auto b = o.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

QPDFObjectHandle Voce(QPDFObjectHandle o, const char* chiave)
{
    return o.isDictionary() ? o.getKey(chiave) : QPDFObjectHandle::newNull();
}

// The code a font's ToUnicode map gives each two-byte code it lists.
std::map<unsigned, std::u32string> MappaUnicode(QPDFObjectHandle cmap)
{
    std::map<unsigned, std::u32string> r;
    if (!cmap.isStream())
        return r;
    const std::string t = Dati(cmap);
    for (size_t p = t.find("beginbfchar"); p != std::string::npos;
         p = t.find("beginbfchar", p + 1)) {
        const size_t fine = t.find("endbfchar", p);
        for (size_t q = t.find('<', p); q < fine; q = t.find('<', q)) {
            const size_t a = t.find('>', q);
            const size_t v = t.find('<', a);
            const size_t w = t.find('>', v);
            const unsigned codice =
                static_cast<unsigned>(std::stoul(t.substr(q + 1, a - q - 1), nullptr, 16));
            std::u32string u;
            for (size_t k = v + 1; k + 4 <= w; k += 4)
                u += static_cast<char32_t>(std::stoul(t.substr(k, 4), nullptr, 16));
            r[codice] = u;
            q = w + 1;
        }
    }
    return r;
}

// Read with libqpdf, every font of the page: embedded as a subset, each byte with the card's
// character, drawing the glyph the layout measured (the copy of the missing glyph for a byte
// the font has none for, never the missing glyph itself), advancing as its own program says.
TEST(TestoRiletto, OgniByteIlSuoCarattereEIlSuoGlifo)
{
    const OgniByteDisegnato d = DisegnaOgniByte(0);
    QPDF q;
    q.processMemoryFile("pdf", d.pdf.data(), d.pdf.size());
    std::vector<QPDFPageObjectHelper> pagine = QPDFPageDocumentHelper(q).getAllPages();
    ASSERT_EQ(pagine.size(), 1u);
    QPDFObjectHandle font = pagine[0].getObjectHandle().getKey("/Resources").getKey("/Font");
    ASSERT_TRUE(font.isDictionary());
    ASSERT_EQ(font.getKeys().size(), 3u);
    size_t stile = 0;
    for (const char* chiave : {"/F1", "/F2", "/F3"}) {
        SCOPED_TRACE(chiave);
        QPDFObjectHandle f = font.getKey(chiave);
        EXPECT_EQ(Voce(f, "/Subtype").getName(), "/Type0");
        // One byte a code, the byte its CID.
        const std::string codifica = Dati(Voce(f, "/Encoding"));
        EXPECT_NE(codifica.find("1 begincodespacerange\n<00><FF>\nendcodespacerange\n"
                                "1 begincidrange\n<00><FF>0\nendcidrange\n"),
                  std::string::npos)
            << codifica;
        const std::string nome = Voce(f, "/BaseFont").getName();
        ASSERT_GT(nome.size(), 8u);
        for (size_t i = 1; i < 7; ++i)
            EXPECT_TRUE(nome[i] >= 'A' && nome[i] <= 'Z') << nome;
        EXPECT_EQ(nome[7], '+') << nome;

        const std::map<unsigned, std::u32string> unicode = MappaUnicode(Voce(f, "/ToUnicode"));
        for (unsigned b = 0; b < 256; ++b)
            EXPECT_EQ(unicode.count(b) ? unicode.at(b) : U"",
                      std::u32string(1, CarattereDaByte(static_cast<unsigned char>(b))))
                << "byte " << b;

        QPDFObjectHandle cid = Voce(f, "/DescendantFonts").getArrayItem(0);
        EXPECT_EQ(Voce(cid, "/Subtype").getName(), "/CIDFontType2");
        QPDFObjectHandle programma = Voce(Voce(cid, "/FontDescriptor"), "/FontFile2");
        ASSERT_TRUE(programma.isStream());
        const std::string file = Dati(programma);
        const QRawFont incorporato(QByteArray(file.data(), static_cast<qsizetype>(file.size())),
                                   1000);
        ASSERT_TRUE(incorporato.isValid());
        const std::string mappa = Dati(Voce(cid, "/CIDToGIDMap"));
        ASSERT_EQ(mappa.size(), 512u);
        std::map<unsigned, double> larghezze;
        QPDFObjectHandle w = Voce(cid, "/W");
        for (int i = 0; i + 1 < w.getArrayNItems(); i += 2) {
            const auto primo = static_cast<unsigned>(w.getArrayItem(i).getIntValue());
            QPDFObjectHandle elenco = w.getArrayItem(i + 1);
            for (int k = 0; k < elenco.getArrayNItems(); ++k)
                larghezze[primo + static_cast<unsigned>(k)] =
                    elenco.getArrayItem(k).getNumericValue();
        }

        const OgniByteDisegnato::Misura& m = d.misure[stile++];
        for (unsigned b = 0; b < 256; ++b) {
            SCOPED_TRACE("byte " + std::to_string(b));
            const quint32 glifo = static_cast<unsigned char>(mappa[2 * b]) * 256u +
                                  static_cast<unsigned char>(mappa[2 * b + 1]);
            EXPECT_NE(glifo, 0u);
            const QString c = DaCp1252(std::string(1, static_cast<char>(b)));
            const quint32 misurato = m.faccia.glyphIndexesForString(c).value(0);
            QRawFont originale = m.faccia;
            originale.setPixelSize(1000);
            EXPECT_EQ(incorporato.pathForGlyph(glifo), originale.pathForGlyph(misurato));
            const double avanzamento = incorporato.advancesForGlyphIndexes({glifo}).value(0).x();
            EXPECT_NEAR(avanzamento, originale.advancesForGlyphIndexes({misurato}).value(0).x(),
                        1e-6);
            ASSERT_TRUE(larghezze.count(b));
            EXPECT_NEAR(larghezze[b], m.larghezze[b], 0.001);
            EXPECT_NEAR(larghezze[b], avanzamento, 1.0);
        }
    }
}

// ---- what an archive reads ----

// The catalogue, read with libqpdf: the language, a marked structure, an sRGB output intent
// whose profile a colour engine takes for sRGB, and XMP metadata claiming PDF/A-2u with the
// title of the document info, written as plain text (an archive reads it without a filter).
TEST(PerLArchivio, LinguaIntentoDiUscitaEMetadati)
{
    for (const std::string& titolo :
         {std::string("Orto & <rete> \xE2\x80\x94 SM"), std::string()}) {
        SCOPED_TRACE(titolo);
        DocumentoPdf d(nullptr);
        d.Aggiungi(SchedaCompleta());
        const std::string pdf = d.Chiudi(titolo);
        QPDF q;
        q.processMemoryFile("pdf", pdf.data(), pdf.size());
        QPDFObjectHandle radice = q.getRoot();
        EXPECT_EQ(radice.getKey("/Lang").getUTF8Value(), "it-IT");
        EXPECT_TRUE(radice.getKey("/MarkInfo").getKey("/Marked").getBoolValue());
        EXPECT_EQ(radice.getKey("/StructTreeRoot").getKey("/K").getKey("/S").getName(),
                  "/Document");

        QPDFObjectHandle intenti = radice.getKey("/OutputIntents");
        ASSERT_TRUE(intenti.isArray());
        ASSERT_EQ(intenti.getArrayNItems(), 1);
        QPDFObjectHandle intento = intenti.getArrayItem(0);
        EXPECT_EQ(intento.getKey("/S").getName(), "/GTS_PDFA1");
        QPDFObjectHandle profilo = intento.getKey("/DestOutputProfile");
        ASSERT_TRUE(profilo.isStream());
        EXPECT_EQ(profilo.getDict().getKey("/N").getIntValue(), 3);
        const std::string icc = Dati(profilo);
        const QColorSpace spazio =
            QColorSpace::fromIccProfile(QByteArray(icc.data(), static_cast<qsizetype>(icc.size())));
        ASSERT_TRUE(spazio.isValid());
        EXPECT_EQ(spazio.primaries(), QColorSpace::Primaries::SRgb);
        EXPECT_EQ(spazio.transferFunction(), QColorSpace::TransferFunction::SRgb);

        QPDFObjectHandle metadati = radice.getKey("/Metadata");
        ASSERT_TRUE(metadati.isStream());
        EXPECT_EQ(metadati.getDict().getKey("/Subtype").getName(), "/XML");
        EXPECT_TRUE(metadati.getDict().getKey("/Filter").isNull());
        const std::string xmp = Dati(metadati);
        EXPECT_NE(xmp.find("<pdfaid:part>2</pdfaid:part>"), std::string::npos) << xmp;
        EXPECT_NE(xmp.find("<pdfaid:conformance>U</pdfaid:conformance>"), std::string::npos);
        const size_t dc = xmp.find("<dc:title>");
        if (titolo.empty()) {
            EXPECT_EQ(dc, std::string::npos) << xmp;
            EXPECT_TRUE(q.getTrailer().getKey("/Info").isNull());
        } else {
            EXPECT_NE(xmp.find("<rdf:li xml:lang=\"x-default\">Orto &amp; &lt;rete&gt; "
                               "\xE2\x80\x94 SM</rdf:li>"),
                      std::string::npos)
                << xmp;
            EXPECT_EQ(q.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), titolo);
        }
    }
}

} // namespace
} // namespace vendrisa
