#include "card/qt/testo_qt.h"
#include "editor/widgets/ortografia.h"
#include "editor/widgets/tmemo.h"
#include "guardia_fifo.h"
#include "tasti.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

using namespace vendrisa;

namespace
{

// The check runs in the background: under a sanitizer on a loaded machine it can take far
// longer than QTRY's five seconds. A deadline, not a speed target.
constexpr int AttesaControllo = 30000;

// The words the layout of the memo's document shows underlined as misspelt.
QStringList Sottolineate(const TMemo& memo)
{
    QStringList out;
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) {
        for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline &&
                r.format.underlineColor() == QColor(Qt::red))
                out << b.text().mid(r.start, r.length);
        }
    }
    return out;
}

QStringList Errate(Ortografia& o, const QString& testo)
{
    QStringList out;
    for (const ParolaErrata& e : o.errori(testo))
        out << testo.mid(e.inizio, e.lunghezza);
    return out;
}

// Display lines as Qt's own layout of the shown memo breaks them.
QStringList RigheDelLayout(const TMemo& memo)
{
    QStringList out;
    QAbstractTextDocumentLayout* layout = memo.document()->documentLayout();
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) {
        layout->blockBoundingRect(b);
        const QTextLayout* tl = b.layout();
        for (int i = 0; i < tl->lineCount(); ++i)
            out << b.text().mid(tl->lineAt(i).textStart(), tl->lineAt(i).textLength());
    }
    return out;
}

// The context menu as a right click inside the character at posizione opens it.
QMenu* ApriMenu(TMemo& memo, int posizione)
{
    for (QMenu* vecchio : memo.findChildren<QMenu*>())
        delete vecchio;
    QTextCursor c(memo.document());
    c.setPosition(posizione);
    const QPoint p = memo.cursorRect(c).center() + QPoint(2, 0);
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, memo.viewport()->mapToGlobal(p));
    QApplication::sendEvent(memo.viewport(), &e);
    return memo.findChild<QMenu*>();
}

QStringList NomiVoci(const QMenu& menu)
{
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

QList<QAction*> Voci(const QMenu& menu, const QString& nome)
{
    QList<QAction*> out;
    for (QAction* a : menu.actions()) {
        if (a->objectName() == nome)
            out << a;
    }
    return out;
}

int Posizione(const TMemo& memo, const QString& parola)
{
    return static_cast<int>(memo.toPlainText().indexOf(parola)) + 1;
}

void ScriviFile(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(percorso));
    QCOMPARE(f.write(dati), dati.size());
}

// A long card: one misspelt word every hundred lines, the last on the last line.
Righe RigheLunghe(int quante = 20000)
{
    Righe out;
    out.reserve(static_cast<size_t>(quante));
    for (int i = 1; i <= quante; ++i)
        out.push_back(i % 100 == 0 ? "la sculoa ha fatto una prova di laboratorio in giardino"
                                   : "la scuola ha fatto una prova di laboratorio in giardino");
    return out;
}

// Shows the memo at a fixed size, checked by o (none: unchecked); false if it never appears.
bool Mostra(TMemo& memo, Ortografia* o)
{
    EvidenziatoreOrtografia::di(&memo)->impostaOrtografia(o);
    memo.resize(400, 200);
    memo.show();
    return QTest::qWaitForWindowExposed(&memo);
}

} // namespace

class TestOrtografia : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void paroleErrate_data();
    void paroleErrate();
    void codificaDelDizionario_data();
    void codificaDelDizionario();
    void sottolineatura_data();
    void sottolineatura();
    void menuConSuggerimenti();
    void suggerimentoOltreIlLimite();
    void ignora();
    void aggiungiAlDizionario();
    void elencoPersonaleNonScrivibile();
    void elencoPersonaleOstile_data();
    void elencoPersonaleOstile();
    void elencoPersonaleComeNelFile();
    void senzaDizionario();
    void aperturaNonModifica_data();
    void aperturaNonModifica();
    void aperturaGrande();
    void digitareDuranteIlControllo();
    void nuovoRiempimentoInterrompe();

private:
    std::unique_ptr<Ortografia> italiana(const QString& elenco = QString());
    QTemporaryDir casa_;
};

void TestOrtografia::initTestCase()
{
    QVERIFY(casa_.isValid());
    // The user's folders in a temporary one, named as the editor names its own.
    const QDir c(casa_.path());
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                          "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString cartella = c.filePath(QString::fromLatin1(v).toLower());
        QVERIFY(QDir().mkpath(cartella));
        QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(v, QFile::encodeName(cartella));
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Vendrisa"));
    QCoreApplication::setApplicationName(QStringLiteral("vendrisa"));
    // Debian's hunspell-it, found where the program looks for it.
    if (!Ortografia().attiva())
        QFAIL("no Italian Hunspell dictionary in the standard folders (hunspell-it)");
}

std::unique_ptr<Ortografia> TestOrtografia::italiana(const QString& elenco)
{
    const QString personale = elenco.isEmpty()
                                  ? QDir(casa_.path()).filePath(QStringLiteral("nessun-elenco.txt"))
                                  : elenco;
    return std::make_unique<Ortografia>(Ortografia::CartelleDizionari(), personale);
}

void TestOrtografia::paroleErrate_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QStringList>("errate");
    QTest::newRow("nominal: all Italian")
        << QStringLiteral("La classe ha costruito un archivio.") << QStringList();
    QTest::newRow("nominal: one misspelt word")
        << QStringLiteral("la sculoa media, la scuola") << QStringList{"sculoa"};
    QTest::newRow("nominal: accents")
        << QStringLiteral("perché città perchè") << QStringList{"perchè"};
    QTest::newRow("nominal: capitals") << QStringLiteral("Esperienza ESPERIENZA") << QStringList();
    QTest::newRow("elision: article and word")
        << QStringLiteral("dell'esperienza e l'alunno, all'interno dell'Istituto") << QStringList();
    QTest::newRow("elision: typographic apostrophe")
        << QStringLiteral("l\u2019alunno e dell\u2019esperienza") << QStringList();
    QTest::newRow("elision: misspelt word after it")
        << QStringLiteral("dell'esperienzza") << QStringList{"esperienzza"};
    QTest::newRow("elision: misspelt after a typographic one")
        << QStringLiteral("l\u2019alunnno") << QStringList{"alunnno"};
    QTest::newRow("elision: unknown elided form")
        << QStringLiteral("dekk'esperienza") << QStringList{"dekk'esperienza"};
    QTest::newRow("elision: feminine only before a masculine word")
        << QStringLiteral("un'aula, un'alunno") << QStringList{"un'alunno"};
    QTest::newRow("elision: apostrophe ending the word")
        << QStringLiteral("un po' di tempo") << QStringList();
    QTest::newRow("quotes: single quotes around words")
        << QStringLiteral("'scuola' e \u2018alunno\u2019") << QStringList();
    QTest::newRow("robustness: digits make a code")
        << QStringLiteral("3a classe, 12cm, 2026") << QStringList();
    QTest::newRow("robustness: addresses")
        << QStringLiteral("info@sculoa.it, www.sculoa.it, http://sculoa.it/x") << QStringList();
    QTest::newRow("robustness: hyphen splits")
        << QStringLiteral("socio-culturale sculoa-media") << QStringList{"sculoa"};
    QTest::newRow("robustness: punctuation only")
        << QStringLiteral("... !? ' \u2019 --") << QStringList();
}

void TestOrtografia::paroleErrate()
{
    QFETCH(QString, testo);
    QFETCH(QStringList, errate);
    auto o = italiana();
    QCOMPARE(Errate(*o, testo), errate);
}

void TestOrtografia::codificaDelDizionario_data()
{
    QTest::addColumn<QByteArray>("codifica");
    QTest::addColumn<QString>("nome");
    // The dictionary's SET line says how its words are stored.
    QTest::newRow("nominal: UTF-8, as Debian's") << QByteArray("UTF-8") << QStringLiteral("it_IT");
    QTest::newRow("nominal: ISO8859-1") << QByteArray("ISO8859-1") << QStringLiteral("it_IT");
    QTest::newRow("nominal: ISO8859-15, another Italian variant")
        << QByteArray("ISO8859-15") << QStringLiteral("it_CH");
}

void TestOrtografia::codificaDelDizionario()
{
    QFETCH(QByteArray, codifica);
    QFETCH(QString, nome);
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    QStringEncoder enc(codifica.constData());
    QVERIFY(enc.isValid());
    const QString parole = QStringLiteral("4\nperché\ncittà\nalunno\nattività\n");
    ScriviFile(cartella.filePath(nome + ".aff"),
               "SET " + codifica + "\nTRY " + enc.encode(QStringLiteral("eaiouéàc")) + "\n");
    ScriviFile(cartella.filePath(nome + ".dic"), enc.encode(parole));
    // A dictionary of another language beside it is not taken.
    ScriviFile(cartella.filePath("de_DE.aff"), "SET UTF-8\n");
    ScriviFile(cartella.filePath("de_DE.dic"), "1\nSchule\n");

    Ortografia o({cartella.path()}, cartella.filePath("personale.txt"));
    QVERIFY(o.attiva());
    QCOMPARE(o.fileDizionario(), cartella.filePath(nome + ".dic"));
    TMemo memo(500);
    EvidenziatoreOrtografia::di(&memo)->impostaOrtografia(&o);
    // The card's own bytes, Windows-1252.
    memo.impostaRighe({"perch\xe9 citt\xe0 attivit\xe0 Schule", "perche alunno"});
    // A filled memo is checked from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(Sottolineate(memo), (QStringList{"Schule", "perche"}),
                              AttesaControllo);
    QVERIFY(o.suggerimenti(QStringLiteral("perche")).contains(QStringLiteral("perché")));
    QVERIFY(o.suggerimenti(QStringLiteral("citta")).contains(QStringLiteral("città")));
}

void TestOrtografia::sottolineatura_data()
{
    QTest::addColumn<bool>("digitato");
    QTest::newRow("nominal: from a card file") << false;
    QTest::newRow("nominal: typed") << true;
}

void TestOrtografia::sottolineatura()
{
    QFETCH(bool, digitato);
    auto o = italiana();
    TMemo memo(2000);
    EvidenziatoreOrtografia::di(&memo)->impostaOrtografia(o.get());
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    const QString testo = QStringLiteral("la sculoa e l'alunno hanno fatto l'esperienzza");
    if (digitato) {
        memo.setFocus();
        prova::Digita(&memo, testo);
        QCOMPARE(memo.toPlainText(), testo);
    } else {
        memo.impostaRighe({ACp1252(testo).value()});
    }
    QTRY_COMPARE_WITH_TIMEOUT(Sottolineate(memo), (QStringList{"sculoa", "esperienzza"}),
                              AttesaControllo);
    // The format itself: a red wavy line and nothing else.
    const QTextCharFormat f = EvidenziatoreOrtografia::FormatoErrore();
    QCOMPARE(f.underlineStyle(), QTextCharFormat::WaveUnderline);
    QCOMPARE(f.underlineColor(), QColor(Qt::red));
    QVERIFY(!f.hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!f.hasProperty(QTextFormat::FontWeight));
    // Fixing a word by typing takes its line away.
    if (digitato) {
        QTextCursor c = memo.textCursor();
        c.setPosition(Posizione(memo, QStringLiteral("sculoa")) - 1);
        c.setPosition(c.position() + 6, QTextCursor::KeepAnchor);
        memo.setTextCursor(c);
        prova::Digita(&memo, QStringLiteral("scuola"));
        QCOMPARE(Sottolineate(memo), QStringList{"esperienzza"});
    }
}

void TestOrtografia::menuConSuggerimenti()
{
    auto o = italiana();
    TMemo memo(2000);
    EvidenziatoreOrtografia::di(&memo)->impostaOrtografia(o.get());
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.impostaRighe({"la sculoa media e l'esperienzza"});
    QSignalSpy cambiato(&memo, &TMemo::cambiato);

    // A correct word: the standard menu alone.
    QMenu* menu = ApriMenu(memo, Posizione(memo, QStringLiteral("media")));
    QVERIFY(menu);
    const QStringList standard = NomiVoci(*menu);
    QVERIFY(!standard.isEmpty());
    for (const QString& n : standard)
        QVERIFY2(!n.startsWith(QLatin1String("ortografia-")), qPrintable(n));

    // A misspelt one: suggestions first, then Ignora and Aggiungi al dizionario.
    menu = ApriMenu(memo, Posizione(memo, QStringLiteral("sculoa")));
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    const QList<QAction*> voci = menu->actions();
    const QList<QAction*> suggerimenti = Voci(*menu, QStringLiteral("ortografia-suggerimento"));
    QVERIFY(!suggerimenti.isEmpty());
    QCOMPARE(voci.mid(0, suggerimenti.size()), suggerimenti);
    QCOMPARE(suggerimenti.first()->text(), QStringLiteral("scuola"));
    const int n = static_cast<int>(suggerimenti.size());
    QCOMPARE(voci.at(n)->objectName(), QStringLiteral("ortografia-ignora"));
    QCOMPARE(voci.at(n)->text(), QStringLiteral("Ignora"));
    QCOMPARE(voci.at(n + 1)->objectName(), QStringLiteral("ortografia-aggiungi"));
    QCOMPARE(voci.at(n + 1)->text(), QStringLiteral("Aggiungi al dizionario"));
    QVERIFY(voci.at(n + 2)->isSeparator());
    QCOMPARE(NomiVoci(*menu).mid(n + 3), standard);
    QCOMPARE(cambiato.count(), 0);

    // Choosing it is an edit like typing: the change signal, the modified flag, one undo.
    suggerimenti.first()->trigger();
    QCOMPARE(memo.toPlainText(), QStringLiteral("la scuola media e l'esperienzza\n"));
    QVERIFY(cambiato.count() > 0);
    QVERIFY(memo.document()->isModified());
    QCOMPARE(Sottolineate(memo), QStringList{"esperienzza"});
    memo.undo();
    QCOMPARE(memo.toPlainText(), QStringLiteral("la sculoa media e l'esperienzza\n"));

    // After an elision only the word after the apostrophe is replaced.
    menu = ApriMenu(memo, Posizione(memo, QStringLiteral("esperienzza")));
    QVERIFY(menu);
    const QList<QAction*> perElisione = Voci(*menu, QStringLiteral("ortografia-suggerimento"));
    QVERIFY(!perElisione.isEmpty());
    QCOMPARE(perElisione.first()->text(), QStringLiteral("esperienza"));
    perElisione.first()->trigger();
    QCOMPARE(memo.toPlainText(), QStringLiteral("la sculoa media e l'esperienza\n"));
    QCOMPARE(Sottolineate(memo), QStringList{"sculoa"});
    menu->close();
}

void TestOrtografia::suggerimentoOltreIlLimite()
{
    auto o = italiana();
    // "sculoa" and "scuola" are as long; "perche" to "perché" too; "esperienzza" to
    // "esperienza" is shorter. "scuol" to "scuola" grows by one, past a full memo.
    const std::string testo = "la scuol media";
    TMemo memo(static_cast<int>(testo.size()));
    EvidenziatoreOrtografia::di(&memo)->impostaOrtografia(o.get());
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.impostaRighe({testo});
    // The last line's break counts too: drop it so that the text is the limit exactly.
    QTextCursor fine(memo.document());
    fine.movePosition(QTextCursor::End);
    fine.deletePreviousChar();
    QCOMPARE(memo.toPlainText(), QString::fromStdString(testo));
    QMenu* menu = ApriMenu(memo, Posizione(memo, QStringLiteral("scuol")));
    QVERIFY(menu);
    QAction* piuLungo = nullptr;
    for (QAction* a : Voci(*menu, QStringLiteral("ortografia-suggerimento"))) {
        QCOMPARE(a->isEnabled(), a->text().size() <= 5);
        if (a->text().size() > 5)
            piuLungo = a;
    }
    QVERIFY(piuLungo);
    piuLungo->trigger();
    QCOMPARE(memo.toPlainText(), QString::fromStdString(testo));
    menu->close();
}

void TestOrtografia::ignora()
{
    auto o = italiana();
    TMemo primo(2000);
    TMemo secondo(2000);
    for (TMemo* m : {&primo, &secondo})
        EvidenziatoreOrtografia::di(m)->impostaOrtografia(o.get());
    primo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&primo));
    primo.impostaRighe({"la sculoa e la Vendrisa"});
    secondo.impostaRighe({"una sculoa"});
    QTRY_COMPARE_WITH_TIMEOUT(Sottolineate(primo), (QStringList{"sculoa", "Vendrisa"}),
                              AttesaControllo);
    QTRY_COMPARE_WITH_TIMEOUT(Sottolineate(secondo), QStringList{"sculoa"}, AttesaControllo);
    QSignalSpy cambiato(&primo, &TMemo::cambiato);
    QSignalSpy cambiatoSecondo(&secondo, &TMemo::cambiato);
    const int annullabili = primo.document()->availableUndoSteps();

    QMenu* menu = ApriMenu(primo, Posizione(primo, QStringLiteral("sculoa")));
    QVERIFY(menu);
    const QList<QAction*> ignora = Voci(*menu, QStringLiteral("ortografia-ignora"));
    QCOMPARE(ignora.size(), 1);
    ignora.first()->trigger();
    // Gone in every memo, the text and its history untouched.
    QTRY_COMPARE_WITH_TIMEOUT(Sottolineate(primo), QStringList{"Vendrisa"}, AttesaControllo);
    QTRY_COMPARE_WITH_TIMEOUT(Sottolineate(secondo), QStringList(), AttesaControllo);
    QCOMPARE(cambiato.count(), 0);
    QCOMPARE(cambiatoSecondo.count(), 0);
    QVERIFY(!primo.document()->isModified());
    QCOMPARE(primo.document()->availableUndoSteps(), annullabili);
    QCOMPARE(primo.toPlainText(), QStringLiteral("la sculoa e la Vendrisa\n"));
    menu->close();
    // For this session only: a checker started later knows nothing of it.
    QCOMPARE(Errate(*italiana(), QStringLiteral("sculoa")), QStringList{"sculoa"});
}

void TestOrtografia::aggiungiAlDizionario()
{
    const QString elenco = Ortografia::ElencoPersonale();
    // Under the user's data folder, in the program's own folder there.
    QCOMPARE(elenco, QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                         .filePath(QStringLiteral("Vendrisa/vendrisa/dizionario-personale.txt")));
    QFile::remove(elenco);
    auto o = italiana(elenco);
    TMemo memo(2000);
    EvidenziatoreOrtografia::di(&memo)->impostaOrtografia(o.get());
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.impostaRighe({"la LIM e Arduino nell'aula di Ostravena; l'Ostravena"});
    QTRY_VERIFY_WITH_TIMEOUT(Sottolineate(memo).contains(QStringLiteral("Ostravena")),
                             AttesaControllo);
    QSignalSpy cambiato(&memo, &TMemo::cambiato);

    for (const QString& parola : {QStringLiteral("Ostravena"), QStringLiteral("LIM")}) {
        QMenu* menu = ApriMenu(memo, Posizione(memo, parola));
        QVERIFY(menu);
        const QList<QAction*> aggiungi = Voci(*menu, QStringLiteral("ortografia-aggiungi"));
        QCOMPARE(aggiungi.size(), 1);
        aggiungi.first()->trigger();
        menu->close();
    }
    QVERIFY(!Sottolineate(memo).contains(QStringLiteral("Ostravena")));
    QVERIFY(!Sottolineate(memo).contains(QStringLiteral("LIM")));
    QCOMPARE(cambiato.count(), 0);
    QVERIFY(!memo.document()->isModified());

    QFile f(elenco);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("Ostravena\nLIM\n"));
    f.close();
    // A checker started later reads the list back, elisions included.
    auto dopo = italiana(elenco);
    QCOMPARE(Errate(*dopo, QStringLiteral("Ostravena, l'Ostravena e la LIM; Sculoa")),
             QStringList{"Sculoa"});
    // Adding again keeps one line per word.
    QVERIFY(dopo->aggiungi(QStringLiteral("LIM")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("Ostravena\nLIM\n"));
}

void TestOrtografia::elencoPersonaleNonScrivibile()
{
    // The folder the list should go in is a file: the word holds for this session only.
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    ScriviFile(cartella.filePath("dati"), "non una cartella");
    const QString elenco = cartella.filePath("dati/dizionario-personale.txt");
    auto o = italiana(elenco);
    QVERIFY(!o->aggiungi(QStringLiteral("Ostravena")));
    QVERIFY(o->corretta(QStringLiteral("Ostravena")));
    QVERIFY(!QFile::exists(elenco));
}

void TestOrtografia::elencoPersonaleOstile_data()
{
    // What stands where the list should be, and whether it is taken as the list.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("accettato");
    QTest::addColumn<bool>("soloRoot");
    QTest::newRow("FIFO") << "fifo" << false << false;
    QTest::newRow("oltre 16 MiB") << "enorme" << false << false;
    QTest::newRow("una cartella") << "cartella" << false << false;
    QTest::newRow("di un altro utente") << "altro-utente" << false << true;
    QTest::newRow("un collegamento a una FIFO") << "collegamento-fifo" << false << false;
    QTest::newRow("un collegamento a un file dell'utente") << "collegamento" << true << false;
}

// A list that is no list of the user's is neither read (nor waited for) nor written over:
// its words are unknown, and a word added holds for the session only.
void TestOrtografia::elencoPersonaleOstile()
{
    QFETCH(QString, caso);
    QFETCH(bool, accettato);
    QFETCH(bool, soloRoot);
    if (soloRoot && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    const QString elenco = cartella.filePath(QStringLiteral("dizionario-personale.txt"));
    const QString vero = cartella.filePath(QStringLiteral("vero.txt"));
    std::optional<prova::GuardiaFifo> guardia;
    if (caso == QStringLiteral("fifo")) {
        QVERIFY(prova::CreaFifo(QFile::encodeName(elenco).toStdString()));
        guardia.emplace(QFile::encodeName(elenco).toStdString());
    } else if (caso == QStringLiteral("enorme")) {
        ScriviFile(elenco, "Ostravena\n" + QByteArray(17 << 20, 'x') + '\n');
    } else if (caso == QStringLiteral("cartella")) {
        QVERIFY(QDir().mkdir(elenco));
    } else if (caso == QStringLiteral("altro-utente")) {
        ScriviFile(elenco, "Ostravena\n");
        QCOMPARE(::chown(QFile::encodeName(elenco).constData(), 65534, 65534), 0);
    } else if (caso == QStringLiteral("collegamento-fifo")) {
        QVERIFY(prova::CreaFifo(QFile::encodeName(vero).toStdString()));
        QVERIFY(QFile::link(vero, elenco));
        guardia.emplace(QFile::encodeName(vero).toStdString());
    } else {
        ScriviFile(vero, "Ostravena\n");
        QVERIFY(QFile::link(vero, elenco));
    }
    struct stat prima = {};
    QCOMPARE(::lstat(QFile::encodeName(elenco).constData(), &prima), 0);

    auto o = italiana(elenco);
    QVERIFY(o->attiva());
    if (guardia)
        QVERIFY2(!guardia->scattata(), "the load blocked on the FIFO");
    QCOMPARE(o->corretta(QStringLiteral("Ostravena")), accettato);
    QCOMPARE(o->aggiungi(QStringLiteral("Cortegrande")), accettato);
    QVERIFY(o->corretta(QStringLiteral("Cortegrande")));
    if (guardia)
        QVERIFY2(!guardia->scattata(), "adding a word blocked on the FIFO");
    QString problema;
    const std::optional<QStringList> letto = LeggiElencoPersonale(elenco, &problema);
    if (accettato) {
        QCOMPARE(letto, std::optional<QStringList>(QStringList{"Ostravena", "Cortegrande"}));
        return;
    }
    QVERIFY(!letto);
    QVERIFY(!problema.isEmpty());
    struct stat dopo = {};
    QCOMPARE(::lstat(QFile::encodeName(elenco).constData(), &dopo), 0);
    QCOMPARE(dopo.st_mode, prima.st_mode);
    QCOMPARE(dopo.st_ino, prima.st_ino);
    QCOMPARE(dopo.st_size, prima.st_size);
}

// The list as the file holds it: in order, each word once after trimming, without the empty
// lines and those too long for a word.
void TestOrtografia::elencoPersonaleComeNelFile()
{
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    const QString elenco = cartella.filePath(QStringLiteral("dizionario-personale.txt"));
    QByteArray dati = "  scuola \r\nalunno\n\n   \nscuola\ncitt\xc3\xa0\n" + QByteArray(65, 'y') +
                      '\n' + QByteArray(64, 'z') + "\nAlunno\nalunno";
    QStringList attese{"scuola", "alunno", "città", QString(64, u'z'), "Alunno"};
    // Many words, then the same again backwards: the first time each counts.
    QByteArrayList molte;
    for (int i = 0; i < 5000; ++i)
        molte << "voce" + QByteArray::number(i, 36);
    for (const QByteArray& m : molte) {
        dati += '\n' + m;
        attese << QString::fromLatin1(m);
    }
    for (auto m = molte.crbegin(); m != molte.crend(); ++m)
        dati += '\n' + *m;
    ScriviFile(elenco, dati);
    QCOMPARE(LeggiElencoPersonale(elenco), std::optional<QStringList>(attese));
    QCOMPARE(LeggiElencoPersonale(cartella.filePath(QStringLiteral("mancante"))),
             std::optional<QStringList>(QStringList()));
}

void TestOrtografia::senzaDizionario()
{
    QTemporaryDir vuota;
    QVERIFY(vuota.isValid());
    // Only half a dictionary does not count either.
    ScriviFile(vuota.filePath("it_IT.dic"), "1\nscuola\n");
    Ortografia o({vuota.path(), vuota.filePath("mancante")}, vuota.filePath("personale.txt"));
    QVERIFY(!o.attiva());
    QVERIFY(o.fileDizionario().isEmpty());
    QVERIFY(o.corretta(QStringLiteral("sculoa")));
    QVERIFY(o.errori(QStringLiteral("la sculoa")).isEmpty());
    QVERIFY(o.suggerimenti(QStringLiteral("sculoa")).isEmpty());
    QVERIFY(!o.aggiungi(QStringLiteral("sculoa")));
    QVERIFY(!QFile::exists(vuota.filePath("personale.txt")));

    TMemo memo(2000);
    EvidenziatoreOrtografia::di(&memo)->impostaOrtografia(&o);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.impostaRighe({"la sculoa e l'esperienzza"});
    QCOMPARE(Sottolineate(memo), QStringList());
    QMenu* menu = ApriMenu(memo, Posizione(memo, QStringLiteral("sculoa")));
    QVERIFY(menu);
    QVERIFY(!menu->actions().isEmpty());
    for (const QString& n : NomiVoci(*menu))
        QVERIFY2(!n.startsWith(QLatin1String("ortografia-")), qPrintable(n));
    menu->close();
}

void TestOrtografia::aperturaNonModifica_data()
{
    QTest::addColumn<bool>("inSottofondo");
    QTest::newRow("nominal: dictionary loaded before the card") << false;
    // As the editor's shared checker: the dictionary arrives after the card is open.
    QTest::newRow("nominal: dictionary loaded after the card") << true;
}

void TestOrtografia::aperturaNonModifica()
{
    QFETCH(bool, inSottofondo);
    const Righe righe = {
        "Nel corso dell'anno la sculoa ha condotto un'esperienzza di laboratorio con gli",
        "alunni delle classi terze: ogni grupo ha curato una parte del giardino.", "",
        "Perch\xe8 il lavoro fosse compiuto, l'insegnante ha preparato le schede."};
    // The same card in a memo without spell check, for the lines and the count.
    TMemo senza(2000);
    QVERIFY(Mostra(senza, nullptr));
    senza.impostaRighe(righe);

    TMemo memo(2000);
    QVERIFY(Mostra(memo, nullptr));
    // No event is handled from here to the card being in the memo: a background load can
    // only arrive after it.
    auto o = std::make_unique<Ortografia>(
        Ortografia::CartelleDizionari(), QDir(casa_.path()).filePath("nessun-elenco.txt"),
        inSottofondo ? Ortografia::Caricamento::InSottofondo : Ortografia::Caricamento::Subito);
    QCOMPARE(o->attiva(), !inSottofondo);
    QSignalSpy caricata(o.get(), &Ortografia::cambiata);
    EvidenziatoreOrtografia::di(&memo)->impostaOrtografia(o.get());
    memo.impostaRighe(righe);
    QSignalSpy cambiato(&memo, &TMemo::cambiato);
    QSignalSpy modifica(memo.document(), &QTextDocument::modificationChanged);
    QSignalSpy annullabile(memo.document(), &QTextDocument::undoCommandAdded);
    const int annullabili = memo.document()->availableUndoSteps();
    const bool modificato = memo.document()->isModified();

    if (inSottofondo) {
        QCOMPARE(Sottolineate(memo), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(caricata.count() > 0, 60000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Sottolineate(memo),
                              (QStringList{"sculoa", "un'esperienzza", "grupo", "Perchè"}),
                              AttesaControllo);
    QCoreApplication::processEvents();

    QCOMPARE(cambiato.count(), 0);
    QCOMPARE(modifica.count(), 0);
    QCOMPARE(annullabile.count(), 0);
    QCOMPARE(memo.document()->isModified(), modificato);
    QCOMPARE(memo.document()->availableUndoSteps(), annullabili);
    QCOMPARE(memo.righe(), senza.righe());
    QCOMPARE(memo.numeroRighe(), senza.numeroRighe());
    QCOMPARE(ContaCaratteri(memo), ContaCaratteri(senza));
    QCOMPARE(RigheDelLayout(memo), RigheDelLayout(senza));
    // Turning the check off and on again is no edit either.
    EvidenziatoreOrtografia::di(&memo)->impostaOrtografia(nullptr);
    QCOMPARE(Sottolineate(memo), QStringList());
    EvidenziatoreOrtografia::di(&memo)->impostaOrtografia(o.get());
    // The first slice is timed: on a busy machine the rest comes from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(Sottolineate(memo).size(), 4, AttesaControllo);
    QCOMPARE(cambiato.count(), 0);
    QCOMPARE(annullabile.count(), 0);
    QCOMPARE(memo.document()->availableUndoSteps(), annullabili);
}

void TestOrtografia::aperturaGrande()
{
    auto o = italiana();
    const Righe righe = RigheLunghe();
    TMemo memo(0);
    auto* evidenziatore = EvidenziatoreOrtografia::di(&memo);
    QVERIFY(Mostra(memo, o.get()));
    memo.impostaRighe(righe);
    // Filling checks no word: the open does not wait for the check.
    QCOMPARE(Sottolineate(memo), QStringList());
    QVERIFY(evidenziatore->inControllo());
    QSignalSpy cambiato(&memo, &TMemo::cambiato);
    QSignalSpy modifica(memo.document(), &QTextDocument::modificationChanged);
    QSignalSpy annullabile(memo.document(), &QTextDocument::undoCommandAdded);
    const int numeroRighe = memo.numeroRighe();
    const int conteggio = ContaCaratteri(memo);

    // The end of the card in view: its blocks come before those the pass has not reached.
    memo.moveCursor(QTextCursor::End);
    memo.ensureCursorVisible();
    const QTextBlock ultimo = memo.document()->lastBlock().previous();
    QCOMPARE(ultimo.text().left(9), QStringLiteral("la sculoa"));
    auto ultimoSottolineato = [&] { return !ultimo.layout()->formats().isEmpty(); };
    for (int i = 0; i < 100000 && !ultimoSottolineato() && evidenziatore->inControllo(); ++i)
        QCoreApplication::processEvents();
    QVERIFY(ultimoSottolineato());
    QVERIFY2(evidenziatore->inControllo(), "the view was checked only when the pass got there");

    QTRY_VERIFY_WITH_TIMEOUT(!evidenziatore->inControllo(), 60000);
    QCOMPARE(Sottolineate(memo), QStringList(righe.size() / 100, QStringLiteral("sculoa")));
    QCOMPARE(cambiato.count(), 0);
    QCOMPARE(modifica.count(), 0);
    QCOMPARE(annullabile.count(), 0);
    QVERIFY(!memo.document()->isModified());
    QCOMPARE(memo.document()->availableUndoSteps(), 0);
    QCOMPARE(memo.numeroRighe(), numeroRighe);
    QCOMPARE(ContaCaratteri(memo), conteggio);
}

void TestOrtografia::digitareDuranteIlControllo()
{
    auto o = italiana();
    const Righe righe = RigheLunghe();
    TMemo memo(0);
    auto* evidenziatore = EvidenziatoreOrtografia::di(&memo);
    QVERIFY(Mostra(memo, o.get()));
    memo.impostaRighe(righe);
    memo.setFocus();
    // At the start before the pass begins, at the end while it runs: blocks it has not
    // reached and blocks that gain or lose lines under it.
    prova::Digita(&memo, QStringLiteral("il grupo "));
    QCOMPARE(Sottolineate(memo), QStringList{"grupo"});
    QCoreApplication::processEvents();
    QVERIFY(evidenziatore->inControllo());
    memo.moveCursor(QTextCursor::End);
    prova::Digita(&memo, QStringLiteral("l'esperienzza{Return}fine"));
    QTRY_VERIFY_WITH_TIMEOUT(!evidenziatore->inControllo(), 60000);

    QStringList attese{"grupo"};
    attese += QStringList(righe.size() / 100, QStringLiteral("sculoa"));
    attese << QStringLiteral("esperienzza");
    QCOMPARE(Sottolineate(memo), attese);
    QVERIFY(memo.toPlainText().startsWith(QStringLiteral("il grupo la scuola ")));
    QVERIFY(memo.toPlainText().endsWith(QStringLiteral("giardino\nl'esperienzza\nfine")));
    QVERIFY(memo.document()->isModified());
    // The typing only: undoing it gives the card back as it was opened.
    while (memo.document()->isUndoAvailable())
        memo.undo();
    QTRY_VERIFY_WITH_TIMEOUT(!evidenziatore->inControllo(), 60000);
    QVERIFY(!memo.document()->isModified());
    QCOMPARE(memo.righe().size(), righe.size());
    QCOMPARE(Sottolineate(memo), QStringList(righe.size() / 100, QStringLiteral("sculoa")));
}

void TestOrtografia::nuovoRiempimentoInterrompe()
{
    auto o = italiana();
    TMemo memo(0);
    auto* evidenziatore = EvidenziatoreOrtografia::di(&memo);
    QVERIFY(Mostra(memo, o.get()));
    memo.impostaRighe(RigheLunghe());
    QCoreApplication::processEvents();
    QVERIFY(evidenziatore->inControllo());
    // Another card: only its words, checked from its start.
    memo.impostaRighe({"una sculoa", "e l'esperienzza"});
    QCOMPARE(Sottolineate(memo), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(!evidenziatore->inControllo(), AttesaControllo);
    QCOMPARE(Sottolineate(memo), (QStringList{"sculoa", "esperienzza"}));
    QVERIFY(!memo.document()->isModified());
    // A new card while the long one is being checked: nothing left to check.
    memo.impostaRighe(RigheLunghe());
    QCoreApplication::processEvents();
    QVERIFY(evidenziatore->inControllo());
    memo.cancella();
    QVERIFY(!evidenziatore->inControllo());
    QCoreApplication::processEvents();
    QCOMPARE(Sottolineate(memo), QStringList());
    QCOMPARE(memo.toPlainText(), QString());
    // A memo closed while its check runs takes the check with it.
    auto chiuso = std::make_unique<TMemo>(0);
    EvidenziatoreOrtografia::di(chiuso.get())->impostaOrtografia(o.get());
    chiuso->show();
    chiuso->impostaRighe(RigheLunghe());
    QCoreApplication::processEvents();
    QVERIFY(EvidenziatoreOrtografia::di(chiuso.get())->inControllo());
    chiuso.reset();
    QTest::qWait(50);
}

QTEST_MAIN(TestOrtografia)
#include "test_ortografia.moc"
