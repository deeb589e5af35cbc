/*
 * Tests the TMemo text widget: its display lines, character count, typing limit, filling from card
 * lines, and focus and change signals. Most line tests show a memo, fill or type into it, and
 * compare righe(), numeroRighe() and ContaCaratteri() with what RigheDelLayout() reads from Qt's
 * own layout of that widget. That comparison needs the widget shown at its final width first,
 * which is what Mostra() is for. The filling tests run two memos side by side and compare Stato()
 * snapshots. The desktop test changes application-wide style and font, so it must restore them
 * before the next row runs.
 */
#include "card/qt/testo_qt.h"
#include "editor/widgets/tmemo.h"
#include "editor/widgets/ttabbednotebook.h"
#include "tasti.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <random>

using namespace vendrisa;

namespace
{

// Card lines are cp1252 bytes; they are decoded here so that they can be compared with Qt strings,
// and a failing QCOMPARE shows readable text.
QStringList Testi(const Righe& righe)
{
    QStringList out;
    for (const std::string& r : righe)
        out << DaCp1252(r);
    return out;
}

// The display lines as Qt's own layout of the shown memo has them.
QStringList RigheDelLayout(const TMemo& memo)
{
    // Walks the blocks in order and cuts the text of each into its laid-out lines. A line's start
    // is counted from the start of its block, so it indexes b.text() and not the whole document.
    // Blanks at a wrap belong to the line before it and are kept.
    QStringList out;
    QAbstractTextDocumentLayout* layout = memo.document()->documentLayout();
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) {
        layout->blockBoundingRect(b); // lays the block out if it is not yet
        const QTextLayout* tl = b.layout();
        for (int i = 0; i < tl->lineCount(); ++i)
            out << b.text().mid(tl->lineAt(i).textStart(), tl->lineAt(i).textLength());
    }
    // A final break leaves an empty block behind it, which does not count as a line. One is
    // dropped at most: "abc\n\n" lays out as "abc", "", "" and gives "abc", "", while an empty
    // memo gives no lines.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Counts a line as its characters plus two for its break, the last line included: "abc", "", "def"
// gives 5 + 2 + 5 = 12.
int ContaDaRighe(const QStringList& righe)
{
    int n = 0;
    for (const QString& r : righe)
        n += static_cast<int>(r.size()) + 2;
    return n;
}

const QString Paragrafo = QStringLiteral(
    "La classe ha costruito un archivio delle piante del giardino della scuola, con le schede "
    "di ogni specie, le fotografie scattate dagli alunni e una mappa interattiva; il lavoro e' "
    "durato tutto il secondo quadrimestre e ha coinvolto le discipline scientifiche, l'italiano "
    "e l'educazione artistica. Ogni gruppo ha curato una parte del giardino.");

// Words the Unicode rules would break after their hyphen or soft hyphen.
const QString Trattini = QString::fromUtf8(
    "Una collaborazione tecnico-scientifica con l'Emilia-Romagna e il Friuli-Venezia Giulia, "
    "tra scuola\u00adlaboratorio e universit\u00e0, con le classi III-A e III-B (italiano-"
    "matematica-scienze) per l'anno 2025-2026.");

// Display lines depend on the real viewport width, so tests wait here until the window is exposed.
// A failing QVERIFY returns from this helper only: the test is marked as failed, but its body
// carries on.
void Mostra(QWidget& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

// What a memo holds and shows, for comparing two memos filled in different ways.
struct StatoMemo {
    QString testo;
    QList<QTextCharFormat> formatiTesto; // of every fragment, in order
    QList<QTextBlockFormat> formatiBlocco;
    QList<QTextCharFormat> formatiCarattereBlocco;
    QStringList righeLayout;
    Righe righe;
    int conteggio = 0;
    // Stato() overwrites these starting values. They are the opposite of what a freshly filled
    // memo should report, so a field that Stato() stopped setting would show up in the checks for
    // no undo history, position 0 and scroll 0.
    bool annullabile = true;
    bool ripristinabile = true;
    bool modificato = true;
    int posizione = -1;
    int ancora = -1;
    int scorrimento = -1;
    int primoVisibile = -1;
    QTextCharFormat formatoDigitazione;
};

// A field added to StatoMemo has to be set here and compared in ConfrontaStati(), or a difference
// in it goes unnoticed.
StatoMemo Stato(TMemo& memo)
{
    StatoMemo s;
    QTextDocument* d = memo.document();
    s.testo = memo.toPlainText();
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
        s.formatiBlocco << b.blockFormat();
        // An empty block has no fragments, so the loop below finds no format for it; the block's
        // own character format covers that case.
        s.formatiCarattereBlocco << b.charFormat();
        for (auto it = b.begin(); !it.atEnd(); ++it)
            s.formatiTesto << it.fragment().charFormat();
    }
    s.righeLayout = RigheDelLayout(memo);
    s.righe = memo.righe();
    s.conteggio = ContaCaratteri(memo);
    s.annullabile = d->isUndoAvailable();
    s.ripristinabile = d->isRedoAvailable();
    s.modificato = d->isModified();
    s.posizione = memo.textCursor().position();
    s.ancora = memo.textCursor().anchor();
    s.scorrimento = memo.verticalScrollBar()->value();
    // The block under the viewport's top left corner, which tells whether two memos are scrolled
    // to the same text and not merely to the same scroll bar value.
    s.primoVisibile = memo.cursorForPosition(QPoint(0, 0)).block().blockNumber();
    s.formatoDigitazione = memo.currentCharFormat();
    return s;
}

// The fields are compared one by one so that a failure names the one that differs. The first
// mismatch returns from this function, not from the test that called it.
void ConfrontaStati(const StatoMemo& a, const StatoMemo& b)
{
    QCOMPARE(a.testo, b.testo);
    QCOMPARE(a.formatiTesto, b.formatiTesto);
    QCOMPARE(a.formatiBlocco, b.formatiBlocco);
    QCOMPARE(a.formatiCarattereBlocco, b.formatiCarattereBlocco);
    QCOMPARE(a.righeLayout, b.righeLayout);
    QCOMPARE(a.righe, b.righe);
    QCOMPARE(a.conteggio, b.conteggio);
    QCOMPARE(a.annullabile, b.annullabile);
    QCOMPARE(a.ripristinabile, b.ripristinabile);
    QCOMPARE(a.modificato, b.modificato);
    QCOMPARE(a.posizione, b.posizione);
    QCOMPARE(a.ancora, b.ancora);
    QCOMPARE(a.scorrimento, b.scorrimento);
    QCOMPARE(a.primoVisibile, b.primoVisibile);
    QCOMPARE(a.formatoDigitazione, b.formatoDigitazione);
}

// A desktop's style with other metrics than Fusion's: a wider frame drawn around the text only,
// a wider scroll bar set apart from it.
class StileLargo : public QProxyStyle
{
public:
    // The proxy takes ownership of the style created here and answers through it whatever the two
    // overrides below leave alone.
    StileLargo() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override
    {
        // With a vertical scroll bar showing, these metrics and the hint below would take 21 + 5 +
        // 2 * 3 = 32 pixels from the width. A memo that followed them would wrap its lines
        // elsewhere.
        switch (m) {
        case PM_DefaultFrameWidth:
            return 3;
        case PM_ScrollBarExtent:
            return 21;
        case PM_ScrollView_ScrollBarSpacing:
            return 5;
        default:
            return QProxyStyle::pixelMetric(m, o, w);
        }
    }
    int styleHint(StyleHint h, const QStyleOption* o, const QWidget* w,
                  QStyleHintReturn* r) const override
    {
        if (h == SH_ScrollView_FrameOnlyAroundContents)
            return 1;
        return QProxyStyle::styleHint(h, o, w, r);
    }
};

// What a desktop changes in the application.
enum class Desktop { Stile, StileLargo, FoglioDiStile, Carattere };

// Long lines of many word lengths, as another program writes them.
Righe RigheLunghe()
{
    // The bytes from 0x80 up are cp1252: accented letters, curly quotes and the euro sign. They
    // make the wrapping depend on the widths of characters outside ASCII too.
    std::string a, b;
    const char* parole[] = {
        "laboratorio",       "di",   "citt\xe0",       "\x93giornalino\x94", "e",
        "multimedialit\xe0", "\x80", "programmazione", "ipertesto"};
    // The index steps through a fixed scattered sequence (0, 3, 18, 93, 80, ...), so the text is
    // irregular but the same on every run. It starts "laboratorio, " because 0 is a multiple of 4,
    // then goes on with words 3, 0 and 3 followed by a plain blank. The size is tested before a
    // word is added, so the result has at least 1500 bytes.
    for (int i = 0; a.size() < 1500; i = (i * 5 + 3) % 97)
        a += std::string(parole[i % 9]) + (i % 4 ? " " : ", ");
    // The same idea with another sequence (1, 8, 57, 44, ...) and two blanks after each word, to
    // test how runs of blanks fall at the end of a wrapped line.
    for (int i = 1; b.size() < 900; i = (i * 7 + 1) % 89)
        b += std::string(parole[i % 9]) + "  ";
    // Two long lines to wrap, an empty one between them that must stay a line, and a short one
    // that must stay whole.
    return {a, "", b, "fine"};
}

// What the memo holds before it is filled from a card.
enum class Prima { Vuoto, Digitato, ScorsoInFondo, Selezione, RiempitoDaFile };

} // namespace

// Test data columns store their values by metatype, so the enums used as column types are declared
// to Qt. The macro has to stand at global scope, outside the anonymous namespace that holds the
// enums.
Q_DECLARE_METATYPE(Prima)
Q_DECLARE_METATYPE(Desktop)

class TestTMemo : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order declared. A slot ending in _data fills the rows for
    // the slot of the same name, and the names given to QFETCH there must match the column names.
    void righe_data();
    void righe();
    void righeComeIlLayoutDiQt_data();
    void righeComeIlLayoutDiQt();
    void righeDigitandoComeIlLayout();
    void paragrafoSuTreRighe();
    void stessaGeometriaSuOgniDesktop_data();
    void stessaGeometriaSuOgniDesktop();
    void paginaNascosta_data();
    void paginaNascosta();
    void conteggioEPercentuale_data();
    void conteggioEPercentuale();
    void conteggioIncrementale();
    void limiteDigitando_data();
    void limiteDigitando();
    void limiteIncollando_data();
    void limiteIncollando();
    void righeDaFile();
    void riempimentoComeSetPlainText_data();
    void riempimentoComeSetPlainText();
    void segnali();
};

// A break ends a line and does not start a new one, so the empty block after a final break is not
// counted. "abc" and "abc\n" therefore both give one line and a count of 5, and a lone break gives
// one empty line and a count of 2.
void TestTMemo::righe_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QStringList>("attese");
    QTest::addColumn<int>("conteggio");

    QTest::newRow("inner empty line counts") << "abc\n\ndef" << QStringList{"abc", "", "def"} << 12;
    QTest::newRow("one final break: no empty last line") << "abc\n" << QStringList{"abc"} << 5;
    QTest::newRow("two final breaks: one empty last line") << "abc\n\n"
                                                           << QStringList{"abc", ""} << 7;
    QTest::newRow("no final break") << "abc" << QStringList{"abc"} << 5;
    QTest::newRow("empty memo") << "" << QStringList{} << 0;
    QTest::newRow("only a break") << "\n" << QStringList{""} << 2;
}

void TestTMemo::righe()
{
    QFETCH(QString, testo);
    QFETCH(QStringList, attese);
    QFETCH(int, conteggio);

    TMemo memo(2000);
    // Wide enough for these short texts not to wrap, so the expected lines are just those the
    // breaks make.
    memo.resize(600, 200);
    Mostra(memo);
    memo.setPlainText(testo);
    QCOMPARE(Testi(memo.righe()), attese);
    QCOMPARE(memo.numeroRighe(), attese.size());
    QCOMPARE(ContaCaratteri(memo), conteggio);
}

void TestTMemo::righeComeIlLayoutDiQt_data()
{
    QTest::addColumn<int>("larghezza");
    QTest::addColumn<QString>("testo");

    // 120 letters without a place to break, so a line has to be cut inside the word at widths too
    // narrow for it.
    const QString lunga = QString(120, QLatin1Char('x'));
    // Three widths make the same text wrap at different places, so an agreement with Qt's layout
    // at one width is not enough to pass.
    for (int w : {140, 237, 411}) {
        const QByteArray n = QByteArray::number(w);
        QTest::newRow("paragraph at " + n) << w << Paragrafo;
        QTest::newRow("paragraphs and empty lines at " + n)
            << w << Paragrafo + "\n\n" + Paragrafo.left(90) + "\n";
        QTest::newRow("word longer than the line at " + n) << w << "ab " + lunga + " cd";
        QTest::newRow("tabs and runs of blanks at " + n)
            << w << QStringLiteral("a\tb\t\tc      d ") + Paragrafo.left(150);
        QTest::newRow("accented letters at " + n)
            << w << QString::fromUtf8("perch\u00e9 cos\u00ec citt\u00e0 ") + Paragrafo.left(120);
        QTest::newRow("hyphens and soft hyphens at " + n) << w << Trattini;
    }
}

void TestTMemo::righeComeIlLayoutDiQt()
{
    QFETCH(int, larghezza);
    QFETCH(QString, testo);

    TMemo memo(2000);
    memo.resize(larghezza, 200);
    Mostra(memo);
    memo.setPlainText(testo);
    // The width the memo works out for its viewport must be the one Qt really gave it, since lines
    // computed from any other width could wrap differently.
    QCOMPARE(memo.larghezzaViewportPer(memo.width()), memo.viewport()->width());
    const QStringList attese = RigheDelLayout(memo);
    QCOMPARE(Testi(memo.righe()), attese);
    QCOMPARE(memo.numeroRighe(), attese.size());
    QCOMPARE(ContaCaratteri(memo), ContaDaRighe(attese));
}

void TestTMemo::righeDigitandoComeIlLayout()
{
    // Typed one key at a time, the memo re-lays out the block it changes after every key;
    // what it shows is what it saves.
    TMemo memo(4000);
    // Narrow enough for the typed text to wrap, so keys typed along the way change the wrapping of
    // a line already shown.
    memo.resize(237, 200);
    Mostra(memo);
    memo.setFocus();
    prova::Digita(&memo, Trattini.left(160));
    QCOMPARE(memo.toPlainText(), Trattini.left(160));
    QCOMPARE(Testi(memo.righe()), RigheDelLayout(memo));
    // A line break in the middle, and a resize.
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    // Forty steps from the start end after the "c" of "con", so the Return below splits that word:
    // "c" ends the first block, and the typed text goes before "on" in the second.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&memo, Qt::Key_Right);
    QTest::keyClick(&memo, Qt::Key_Return);
    prova::Digita(&memo, QStringLiteral("socio-culturale "));
    QCOMPARE(Testi(memo.righe()), RigheDelLayout(memo));
    // A shown widget gets its resize event at once, so the lines can be read straight after this
    // call.
    memo.resize(180, 200);
    QCOMPARE(Testi(memo.righe()), RigheDelLayout(memo));
    QCOMPARE(memo.numeroRighe(), RigheDelLayout(memo).size());
    // A hyphen may end a display line only after "italiano" or "matematica". A line broken after
    // the hyphen of "tecnico-scientifica", say, fails the test and is printed as the message.
    for (const QString& r : RigheDelLayout(memo))
        QVERIFY2(!r.endsWith(QLatin1Char('-')) || r.endsWith(QLatin1String("italiano-")) ||
                     r.endsWith(QLatin1String("matematica-")),
                 qPrintable(r));
}

void TestTMemo::paragrafoSuTreRighe()
{
    TMemo memo(2000);
    memo.resize(300, 200);
    Mostra(memo);
    // Words added until Qt shows the paragraph on three display lines.
    const QStringList parole = Paragrafo.split(QLatin1Char(' '));
    QString testo;
    for (const QString& p : parole) {
        const QString prima = testo;
        testo += (testo.isEmpty() ? QString() : QStringLiteral(" ")) + p;
        memo.setPlainText(testo);
        // The word that starts a fourth line is taken back by restoring the text before it, which
        // leaves the longest run of whole words that fits on three lines.
        if (RigheDelLayout(memo).size() > 3) {
            memo.setPlainText(prima);
            break;
        }
    }
    QCOMPARE(RigheDelLayout(memo).size(), 3);
    const QStringList righe = Testi(memo.righe());
    QCOMPARE(righe.size(), 3);
    // Joined with nothing between them, the lines give back the whole text, because each wrapped
    // line keeps the blank it was broken after. A line that dropped its blank would fail here.
    QCOMPARE(righe.join(QString()), memo.toPlainText());
}

void TestTMemo::stessaGeometriaSuOgniDesktop_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<QString>("valore");
    QTest::addColumn<bool>("dopo"); // the desktop changes once the memo shows
    const struct {
        const char* nome;
        Desktop desktop;
        const char* valore;
    } righe[] = {
        {"Fusion style", Desktop::Stile, "Fusion"},
        {"Windows style", Desktop::Stile, "Windows"},
        {"a style with a wider frame and scroll bar", Desktop::StileLargo, ""},
        {"qt6ct's fusion-fixes style sheet", Desktop::FoglioDiStile,
         "QMenuBar, QMenu, QToolBar, QStatusBar, QFrame, QScrollBar { border: none; }\n"
         "QScrollBar { background: palette(dark); }\n"
         "QScrollBar::handle { background: palette(highlight); border-radius: 4px; }"},
        {"a style sheet with its own frame, scroll bar and font", Desktop::FoglioDiStile,
         "QFrame { border: 3px solid gray; } QScrollBar:vertical { width: 22px; }\n"
         "QPlainTextEdit { font: bold 19px serif; }"},
        {"a bold, italic, spaced serif application font", Desktop::Carattere, "DejaVu Serif"},
    };
    // Each desktop gives two rows, one applied before the memo is built and one after it shows.
    // The second checks that a memo already laid out does not follow the change.
    for (const auto& r : righe) {
        for (bool dopo : {false, true}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                QString::fromLatin1(r.nome),
                dopo ? QStringLiteral("once the memo shows") : QStringLiteral("from the start"))))
                << r.desktop << QString::fromLatin1(r.valore) << dopo;
        }
    }
}

// Whatever the desktop's style, theme, style sheet or font, a memo 640 pixels wide has the
// viewport, font and lines vd4 assumes for a freshly opened window, and shows those lines.
void TestTMemo::stessaGeometriaSuOgniDesktop()
{
    QFETCH(Desktop, desktop);
    QFETCH(QString, valore);
    QFETCH(bool, dopo);
    // The name is kept rather than the style object, because setStyle() takes over the
    // application's style and deletes the one it replaces.
    const QString stile = QApplication::style()->name();
    const QFont carattere = QApplication::font();
    auto applica = [&] {
        switch (desktop) {
        case Desktop::Stile:
            QApplication::setStyle(QStyleFactory::create(valore));
            break;
        case Desktop::StileLargo:
            QApplication::setStyle(new StileLargo);
            break;
        case Desktop::FoglioDiStile:
            qApp->setStyleSheet(valore);
            break;
        case Desktop::Carattere: {
            // Bold, italic and ten per cent wider spacing all change the width of the text, so a
            // memo that took up this font would break its lines elsewhere.
            QFont f(valore, 13, QFont::Bold, true);
            f.setLetterSpacing(QFont::PercentageSpacing, 110);
            QApplication::setFont(f);
            break;
        }
        }
    };
    // A failing check returns early, so the desktop is restored by a guard and not at the end of
    // the body; otherwise later rows and tests would inherit it. The window is declared after the
    // guard, so it is destroyed before the guard runs.
    auto ripristina = qScopeGuard([&] {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(stile));
        QApplication::setFont(carattere);
    });
    if (!dopo)
        applica();

    QWidget finestra;
    auto* colonna = new QVBoxLayout(&finestra);
    colonna->setContentsMargins(0, 0, 0, 0);
    auto* memo = new TMemo(0);
    colonna->addWidget(memo);
    finestra.resize(LarghezzaFinestraNuova, 300);
    const Righe lette = RigheLunghe();
    // Filled before the window shows, so the lines must come out right even though the memo did
    // not yet have its final width when it got its text.
    memo->impostaRighe(lette);
    Mostra(finestra);
    if (dopo) {
        applica();
        // Lets the events posted by the change of style or font reach the memo before it is
        // measured.
        QCoreApplication::processEvents();
    }

    QCOMPARE(memo->width(), LarghezzaFinestraNuova);
    QCOMPARE(memo->viewport()->width(), LarghezzaMemoFinestraNuova);
    QCOMPARE(memo->document()->defaultFont(), CarattereMemo());
    // The expected lines come from a fixed geometry and not from this memo, so a memo that is
    // wrong in the same way as its own layout still fails.
    const Righe attese = RigheDopoApertura(lette, GeometriaMemoFinestraNuova());
    // Makes sure the text really wraps: four lines go in and at least fifteen must come out, or
    // the comparisons below would prove little.
    QVERIFY(attese.size() > lette.size() + 10);
    QCOMPARE(memo->righe(), attese);
    // The lines shown must match too, not just those that righe() returns.
    QCOMPARE(RigheDelLayout(*memo), Testi(attese));
}

void TestTMemo::paginaNascosta_data()
{
    // nascondiFuori has a meaning only with a nested notebook; in the rows without one the memo is
    // hidden through the outer notebook.
    QTest::addColumn<bool>("annidato");
    QTest::addColumn<bool>("mostrataPrima");
    QTest::addColumn<bool>("nascondiFuori");

    QTest::newRow("hidden by its own notebook") << false << true << false;
    QTest::newRow("never shown") << false << false << false;
    QTest::newRow("inner page hidden, outer shown") << true << true << false;
    QTest::newRow("inner notebook hidden by the outer one") << true << true << true;
}

void TestTMemo::paginaNascosta()
{
    QFETCH(bool, annidato);
    QFETCH(bool, mostrataPrima);
    QFETCH(bool, nascondiFuori);

    // Document-mode notebooks without margins, as in the main window: every memo fills the
    // page area of the outer notebook.
    QWidget finestra;
    auto* lf = new QVBoxLayout(&finestra);
    lf->setContentsMargins(0, 0, 0, 0);
    auto* esterno = new TTabbedNotebook;
    lf->addWidget(esterno);
    // The first page holds something else, so the memo's page is not the one showing when the
    // window opens. The row that never shows the memo relies on this.
    esterno->addTab(new QLineEdit, QStringLiteral("1"));
    auto* pagina = new QWidget;
    auto* lp = new QVBoxLayout(pagina);
    lp->setContentsMargins(0, 0, 0, 0);
    esterno->addTab(pagina, QStringLiteral("2"));
    TTabbedNotebook* interno = nullptr;
    auto* memo = new TMemo(2000);
    if (annidato) {
        interno = new TTabbedNotebook;
        lp->addWidget(interno);
        interno->addTab(new QLineEdit, QStringLiteral("2.1"));
        auto* paginaMemo = new QWidget;
        auto* lm = new QVBoxLayout(paginaMemo);
        lm->setContentsMargins(0, 0, 0, 0);
        lm->addWidget(memo);
        interno->addTab(paginaMemo, QStringLiteral("2.2"));
    } else {
        lp->addWidget(memo);
    }
    memo->setPlainText(Paragrafo + "\n\n" + Paragrafo);
    finestra.resize(700, 400);
    Mostra(finestra);

    auto mostraMemo = [&] {
        esterno->setPageIndex(1);
        if (interno)
            interno->setPageIndex(1);
        QApplication::processEvents();
    };
    auto nascondiMemo = [&] {
        // Either the inner notebook turns its page or the outer one hides the whole inner
        // notebook. In the second case the memo's own page stays current inside a hidden parent.
        if (interno && !nascondiFuori)
            interno->setPageIndex(0);
        else
            esterno->setPageIndex(0);
        QApplication::processEvents();
    };
    QStringList larghe;
    if (mostrataPrima) {
        mostraMemo();
        QVERIFY(memo->isVisible());
        larghe = Testi(memo->righe());
        QCOMPARE(larghe, RigheDelLayout(*memo));
        nascondiMemo();
        QVERIFY(!memo->isVisible());
        // Hiding alone must not change the lines, because the window still has the same width.
        QCOMPARE(Testi(memo->righe()), larghe);
    }
    finestra.resize(430, 400);
    QApplication::processEvents();
    QVERIFY(!memo->isVisible());
    // The lines and the count are taken while the memo is hidden in a window that has become
    // narrower. They must already be those of the width the memo will have when its page is shown.
    const QStringList nascoste = Testi(memo->righe());
    const int contoNascosto = ContaCaratteri(*memo);

    mostraMemo();
    QVERIFY(memo->isVisible());
    // Compares what was read while hidden with Qt's layout now that the memo shows. Reading the
    // hidden lines after this point would hide a stale width.
    QCOMPARE(nascoste, RigheDelLayout(*memo));
    QCOMPARE(Testi(memo->righe()), nascoste);
    QCOMPARE(contoNascosto, ContaDaRighe(nascoste));
    // Going from 700 to 430 pixels must give more lines; with an equal number, a memo that kept
    // its old width could pass unnoticed.
    if (mostrataPrima)
        QVERIFY(nascoste.size() > larghe.size()); // the width did matter
}

void TestTMemo::conteggioEPercentuale_data()
{
    QTest::addColumn<int>("limite");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("conteggio");
    QTest::addColumn<int>("percentuale");

    // The percentage is rounded down: 18 + 2 = 20 of 2000 is exactly 1, while 19 of 2000 is 0.95
    // and gives 0. It is not capped either: 11 + 5 = 16 of 10 gives 160 in the row over the limit.
    QTest::newRow("18 characters of 2000") << 2000 << QString(18, QLatin1Char('a')) << 20 << 1;
    QTest::newRow("17 characters of 2000") << 2000 << QString(17, QLatin1Char('a')) << 19 << 0;
    QTest::newRow("3 characters of 500") << 500 << "abc" << 5 << 1;
    QTest::newRow("empty") << 500 << "" << 0 << 0;
    QTest::newRow("final break adds no line") << 500 << "abc\n" << 5 << 1;
    QTest::newRow("over the limit") << 10 << "abcdefghi\nabc" << 16 << 160;
    QTest::newRow("two final breaks") << 500 << "abc\n\n" << 7 << 1;
    QTest::newRow("only a break") << 500 << "\n" << 2 << 0;
}

void TestTMemo::conteggioEPercentuale()
{
    QFETCH(int, limite);
    QFETCH(QString, testo);
    QFETCH(int, conteggio);
    QFETCH(int, percentuale);

    TMemo memo(limite);
    memo.resize(600, 200);
    Mostra(memo);
    memo.setPlainText(testo);
    QCOMPARE(ContaCaratteri(memo), conteggio);
    QCOMPARE(PercentualeMemo(memo), percentuale);
    // No line wraps here, so the bound found without layout is the count itself.
    QCOMPARE(memo.conteggioMinimo(), conteggio);
}

void TestTMemo::conteggioIncrementale()
{
    // The count is kept per block across edits; after every edit it must equal the count
    // taken afresh from the lines.
    TMemo memo(1000000);
    memo.resize(300, 300);
    Mostra(memo);
    memo.setPlainText(Paragrafo + "\n\nabc\n" + Paragrafo.left(200));
    // The fixed seed repeats the same edits from run to run with the same standard library, so a
    // failure at some step can be reproduced.
    std::mt19937 caso(12345);
    auto tra = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(caso); };
    const QStringList pezzi = {"x", " ", "\n", "parola ", "\n\n", Paragrafo.left(80), "a\nb\nc"};
    for (int passo = 0; passo < 300; ++passo) {
        QTextCursor c = memo.textCursor();
        // characterCount() includes the final paragraph separator, so the last position a cursor
        // can take is one less.
        const int fine = memo.document()->characterCount() - 1;
        c.setPosition(tra(0, fine));
        // Of ten equally likely draws, four insert, two delete, and one each goes to undo, redo, a
        // resize and a key press. Inserting more often than deleting keeps the memo from running
        // empty.
        switch (tra(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:
            c.insertText(pezzi.at(tra(0, static_cast<int>(pezzi.size()) - 1)));
            break;
        case 4:
        case 5:
            // The end is held to the last position, since a cursor refuses to move beyond it. With
            // fine at 100 and the cursor at 70, a step of 60 selects up to 100; at the very end
            // nothing is selected or removed.
            c.setPosition(std::min(fine, c.position() + tra(1, 60)), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            break;
        case 6:
            memo.undo();
            break;
        case 7:
            memo.redo();
            break;
        case 8:
            memo.resize(tra(150, 500), 300);
            break;
        default:
            // The cursor is a copy, so it has to be set on the memo before a key press can act at
            // that place. The cases above edit through the copy itself.
            memo.setTextCursor(c);
            QTest::keyClick(&memo, tra(0, 1) ? Qt::Key_Return : Qt::Key_Backspace);
            break;
        }
        const QStringList righe = Testi(memo.righe());
        QCOMPARE(memo.numeroRighe(), righe.size());
        QCOMPARE(ContaCaratteri(memo), ContaDaRighe(righe));
        QVERIFY(memo.conteggioMinimo() <= ContaCaratteri(memo));
    }
    QFont f = memo.font();
    // A font set in points has a pixel size of -1, hence the fixed 20. A new font changes the
    // wrapping without any edit, so counts kept for the blocks must be renewed here as well.
    f.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() + 6 : 20);
    memo.setFont(f);
    QCOMPARE(ContaCaratteri(memo), ContaDaRighe(Testi(memo.righe())));
    QCOMPARE(Testi(memo.righe()), RigheDelLayout(memo));
}

void TestTMemo::limiteDigitando_data()
{
    // The typing limit counts each character once and each break twice, but adds nothing for a
    // last line without a break. This differs from ContaCaratteri(), which adds two for that line
    // as well.
    QTest::addColumn<int>("limite");
    QTest::addColumn<QString>("iniziale");
    QTest::addColumn<QString>("tasti");
    QTest::addColumn<QString>("atteso");

    QTest::newRow("a break counts two") << 10 << ""
                                        << "abcd{Return}ef"
                                        << "abcd\nef";
    // 4 + 2 + 2 = 8 are used, so "g" and "h" reach 10 and "i" is refused.
    QTest::newRow("typing stops at the limit") << 10 << "abcd\nef"
                                               << "ghi"
                                               << "abcd\nefgh";
    QTest::newRow("a break fills the last two") << 10 << "abcdefgh"
                                                << "{Return}x"
                                                << "abcdefgh\n";
    // Nine are used and a break needs two, so it is refused whole.
    QTest::newRow("no break with one left") << 10 << "abcdefghi"
                                            << "{Return}"
                                            << "abcdefghi";
    // Text already over the limit stays as it is: "x" is refused, but Backspace works, since it
    // makes the text shorter.
    QTest::newRow("over the limit from a file: no growth") << 5 << "abcdefgh"
                                                           << "x{Backspace}"
                                                           << "abcdefg";
    // The selected text is taken off before the new character is counted, so 8 - 8 + 1 = 1 fits in
    // 5.
    QTest::newRow("replacing a selection does not grow") << 5 << "abcdefgh"
                                                         << "{Ctrl+A}x"
                                                         << "x";
    QTest::newRow("character the card cannot hold")
        << 100 << "" << QString::fromUtf8("a\u0142b") << "ab";
    QTest::newRow("Shift+Return breaks the line too") << 100 << ""
                                                      << "a{Shift+Return}b"
                                                      << "a\nb";
}

void TestTMemo::limiteDigitando()
{
    QFETCH(int, limite);
    QFETCH(QString, iniziale);
    QFETCH(QString, tasti);
    QFETCH(QString, atteso);

    TMemo memo(limite);
    memo.setPlainText(iniziale);
    // setPlainText() leaves the caret at the start, and the rows expect the keys to act after the
    // initial text.
    memo.moveCursor(QTextCursor::End);
    prova::Digita(&memo, tasti);
    QCOMPARE(memo.toPlainText(), atteso);
    // Every break is a block of its own, never a line separator inside one.
    QCOMPARE(memo.document()->blockCount(), atteso.count(QLatin1Char('\n')) + 1);
}

void TestTMemo::limiteIncollando_data()
{
    QTest::addColumn<int>("limite");
    QTest::addColumn<QString>("iniziale");
    QTest::addColumn<QString>("appunti");
    QTest::addColumn<QString>("atteso");

    // 3 + 2 make 5, the break brings it to 7, and "fgh" fills the 10; "ij" is cut off.
    QTest::newRow("cut to fit") << 10 << "abc"
                                << "de\nfghij"
                                << "abcde\nfgh";
    QTest::newRow("a break that just fits") << 10 << "abcdefgh"
                                            << "\nx"
                                            << "abcdefgh\n";
    // The break would bring 9 to 11. The paste stops there, so "x" is left out too, although it
    // would have fitted by itself.
    QTest::newRow("a break that does not fit") << 10 << "abcdefghi"
                                               << "\nx"
                                               << "abcdefghi";
    // CR LF makes one break, not two, and a lone CR or a line separator makes one as well.
    QTest::newRow("CR LF and line separators become breaks")
        << 100 << "" << QString::fromUtf8("a\r\nb\u2028c\rd") << "a\nb\nc\nd";
    QTest::newRow("characters the card cannot hold are left out")
        << 100 << "" << QString::fromUtf8("a\u2603b\u20acc") << QString::fromUtf8("ab\u20acc");
}

void TestTMemo::limiteIncollando()
{
    QFETCH(int, limite);
    QFETCH(QString, iniziale);
    QFETCH(QString, appunti);
    QFETCH(QString, atteso);

    TMemo memo(limite);
    memo.setPlainText(iniziale);
    memo.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(appunti);
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(memo.toPlainText(), atteso);
}

void TestTMemo::righeDaFile()
{
    TMemo memo(10);
    memo.resize(600, 200);
    Mostra(memo);
    QSignalSpy cambiato(&memo, &TMemo::cambiato);

    // Lines from a file are never cut by the typing limit.
    const Righe dalFile = {"abcdefgh", "", "ijklmnop"};
    // These lines count 10 + 2 + 10 = 22 against a limit of 10, and must still go in whole.
    memo.impostaRighe(dalFile);
    QCOMPARE(memo.toPlainText(), QStringLiteral("abcdefgh\n\nijklmnop\n"));
    QCOMPARE(memo.righe(), dalFile);
    QVERIFY(cambiato.count() >= 1);

    // Appending after a last line without its break starts a line of its own.
    memo.setPlainText(QStringLiteral("abc"));
    memo.aggiungiRiga("x\xe8");
    QCOMPARE(memo.toPlainText(), QString::fromUtf8("abc\nx\u00e8\n"));
    QCOMPARE(memo.righe(), (Righe{"abc", "x\xe8"}));

    memo.cancella();
    QCOMPARE(memo.numeroRighe(), 0);
    // Starting from an empty memo, the first line gets no break before it, and the empty line
    // added next must remain a line of its own.
    memo.aggiungiRiga("L1");
    memo.aggiungiRiga("");
    memo.aggiungiRiga("L3");
    QCOMPARE(memo.toPlainText(), QStringLiteral("L1\n\nL3\n"));
    QCOMPARE(memo.righe(), (Righe{"L1", "", "L3"}));
}

void TestTMemo::riempimentoComeSetPlainText_data()
{
    QTest::addColumn<Righe>("righe");
    QTest::addColumn<Prima>("prima");

    Righe lunghe;
    // 400 lines of 40 to 69 characters, with every ninth one empty, so that the memo has to
    // scroll. The text is plain ASCII, so the conversion to cp1252 gives a value for each line.
    for (int i = 0; i < 400; ++i)
        lunghe.push_back(i % 9 == 8 ? std::string() : ACp1252(Paragrafo.left(40 + i % 30)).value());
    const std::string perLimite(98, 'x'); // with its two for the break: the limit of 100

    QTest::newRow("empty card, empty memo") << Righe{} << Prima::Vuoto;
    QTest::newRow("empty card over typed text") << Righe{} << Prima::Digitato;
    QTest::newRow("one line") << Righe{"una riga"} << Prima::Vuoto;
    QTest::newRow("one empty line") << Righe{""} << Prima::Vuoto;
    QTest::newRow("at the limit") << Righe{perLimite} << Prima::Vuoto;
    QTest::newRow("far past the limit, scrolled to the end before")
        << lunghe << Prima::ScorsoInFondo;
    QTest::newRow("trailing blanks kept") << Righe{"fine   ", "  ", "\t"} << Prima::Vuoto;
    QTest::newRow("cp1252 bytes") << Righe{"perch\xe9 \x80 \x93virgolette\x94 \x85"}
                                  << Prima::Vuoto;
    QTest::newRow("a stray CR inside a line") << Righe{"prima\rdopo", "x"} << Prima::Vuoto;
    QTest::newRow("a wrapped paragraph") << Righe{ACp1252(Paragrafo).value()} << Prima::Vuoto;
    QTest::newRow("over typed text with its undo history") << Righe{"dal file"} << Prima::Digitato;
    QTest::newRow("over a selection") << lunghe << Prima::Selezione;
    QTest::newRow("twice in a row") << lunghe << Prima::RiempitoDaFile;
}

void TestTMemo::riempimentoComeSetPlainText()
{
    // Filling from a card gives what QPlainTextEdit's own setPlainText gives: the same text,
    // formats, lines, caret, scroll position, no undo history and the document not modified.
    QFETCH(Righe, righe);
    QFETCH(Prima, prima);

    QWidget w;
    auto* l = new QHBoxLayout(&w);
    auto* memo = new TMemo(100);
    auto* riferimento = new TMemo(100);
    l->addWidget(memo);
    l->addWidget(riferimento);
    w.resize(900, 240);
    Mostra(w);

    // Both memos are brought to the same earlier state in the same way, so a later difference can
    // come only from how each is then filled.
    for (TMemo* m : {memo, riferimento}) {
        switch (prima) {
        case Prima::Vuoto:
            break;
        case Prima::Digitato:
            m->setFocus();
            QTest::keyClicks(m, "scritto a mano");
            // Without an undo history to drop, the later check that none is left would prove
            // nothing.
            QVERIFY(m->document()->isUndoAvailable());
            break;
        case Prima::ScorsoInFondo:
        case Prima::Selezione:
        case Prima::RiempitoDaFile:
            m->impostaRighe(righe);
            if (prima == Prima::ScorsoInFondo)
                m->moveCursor(QTextCursor::End);
            // Anchor and caret end up apart, with the anchor on the second display line, so the
            // fill has a real selection to clear.
            if (prima == Prima::Selezione) {
                m->moveCursor(QTextCursor::Down);
                m->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
            }
            break;
        }
    }
    // The spies start after the preparation, so they count only the signals of the fill itself.
    QSignalSpy cambiato(memo, &TMemo::cambiato);
    QSignalSpy cambiatoRiferimento(riferimento, &TMemo::cambiato);
    // Each line gets a break after it, the last one included, so the card with one empty line
    // gives "\n" while the card without lines gives an empty text.
    QString testo;
    for (const std::string& r : righe)
        testo += DaCp1252(r) + QLatin1Char('\n');

    memo->impostaRighe(righe);
    riferimento->setPlainText(testo);
    QApplication::processEvents();

    // A stray CR breaks the line in the document, as it does in setPlainText.
    const QString atteso = QString(testo).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QCOMPARE(memo->toPlainText(), atteso);
    QCOMPARE(cambiato.count(), cambiatoRiferimento.count());
    const StatoMemo stato = Stato(*memo);
    ConfrontaStati(stato, Stato(*riferimento));
    QVERIFY(!stato.annullabile);
    QCOMPARE(stato.posizione, 0);
    QCOMPARE(stato.scorrimento, 0);

    // Undo after the fill gives nothing back; typing (refused past the limit) then undoing
    // comes back to the card.
    QStringList digitati;
    // The caret is at the start after a fill, so "ab" goes in front of the text. Where the limit
    // refuses it, the second undo has nothing to take back and the text must stay the same.
    for (TMemo* m : {memo, riferimento}) {
        m->setFocus();
        QTest::keyClick(m, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m->toPlainText(), atteso);
        QTest::keyClicks(m, "ab");
        digitati << m->toPlainText();
        QTest::keyClick(m, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m->toPlainText(), atteso);
    }
    QCOMPARE(digitati.at(0), digitati.at(1));
    // size() counts a break once and count() adds its second, so with 2 for "ab" this is the
    // typing limit. "una riga" gives 9 + 2 + 1 = 12 and takes the keys; the line of 98 gives 99 +
    // 2 + 1 = 102 and refuses them.
    QCOMPARE(digitati.at(0) == QStringLiteral("ab") + atteso,
             atteso.size() + 2 + atteso.count(QLatin1Char('\n')) <= 100);
    // The undo and redo flags, the caret and the typing format must agree after typing and undoing
    // as well, not just after the fill.
    ConfrontaStati(Stato(*memo), Stato(*riferimento));
}

void TestTMemo::segnali()
{
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* memo = new TMemo(100);
    auto* altro = new QLineEdit;
    l->addWidget(memo);
    l->addWidget(altro);
    QSignalSpy entrata(memo, &TMemo::entrata);
    QSignalSpy uscita(memo, &TMemo::uscita);
    QSignalSpy cambiato(memo, &TMemo::cambiato);
    Mostra(w);
    w.activateWindow();
    // Focus goes to a widget only in an active window, so the test waits for that before it counts
    // signals.
    QVERIFY(QTest::qWaitForWindowActive(&w));

    memo->setFocus(Qt::OtherFocusReason);
    // The focus event may need the event loop to arrive, so the count is retried instead of being
    // read once.
    QTRY_COMPARE(entrata.count(), 1);
    QTest::keyClicks(memo, "ab");
    QCOMPARE(cambiato.count(), 2);
    // Switching windows or opening a popup takes the focus away for a while, but the user has not
    // left the control, so neither signal may be sent. The events are sent directly to give them
    // exactly these reasons.
    for (Qt::FocusReason r : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent fuori(QEvent::FocusOut, r);
        QApplication::sendEvent(memo, &fuori);
        QFocusEvent dentro(QEvent::FocusIn, r);
        QApplication::sendEvent(memo, &dentro);
    }
    QCOMPARE(uscita.count(), 0);
    QCOMPARE(entrata.count(), 1);
    // Tab moves on to the next control.
    QTest::keyClick(memo, Qt::Key_Tab);
    QTRY_VERIFY(altro->hasFocus());
    QCOMPARE(uscita.count(), 1);
    // Tab must not have been typed into the text while moving the focus.
    QCOMPARE(memo->toPlainText(), QStringLiteral("ab"));
}

// The test class is declared in a .cpp file, so its generated meta-object code is included after
// it; without that the slots would not link.
QTEST_MAIN(TestTMemo)
#include "test_tmemo.moc"
