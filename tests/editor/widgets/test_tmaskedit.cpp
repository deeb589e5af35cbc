#include "editor/widgets/tmaskedit.h"
#include "tasti.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

using namespace vendrisa;

namespace
{

const char* const Cap = "00000;0;.";
const char* const Prov = ">LL;0;.";
const char* const Tel = "999999999999999;0;.";
const char* const Codice = ">aaaaa;0;.";

QString Testo(const std::string& bytes)
{
    return QString::fromLatin1(bytes.c_str());
}

// A window holding the field under test and a second field to leave it for.
struct Finestra {
    QWidget w;
    TMaskEdit* campo;
    TMaskEdit* altro;

    explicit Finestra(const char* maschera, const std::string& valore = "")
    {
        auto* l = new QVBoxLayout(&w);
        campo = new TMaskEdit(maschera, &w);
        altro = new TMaskEdit(Tel, &w);
        l->addWidget(campo);
        l->addWidget(altro);
        campo->impostaValore(valore);
        w.resize(300, 100);
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
        campo->setFocus(Qt::OtherFocusReason);
    }
};

} // namespace

class TestTMaskEdit : public QObject
{
    Q_OBJECT
private slots:
    void digitazione_data();
    void digitazione();
    void valoreImpostato_data();
    void valoreImpostato();
    void cambiatoAncheDaProgramma();

    void uscitaRifiutata_data();
    void uscitaRifiutata();
    void clicAltroveRifiutatoSenzaSpostareIlFuoco();
    void fuocoTolto();
    void escapeRiportaIlValore();
    void uscitaAmmessa_data();
    void uscitaAmmessa();
    void finestraOMenuNonSonoUscite();

    void tagliaEIncollaNellaMaschera();
    void tastiDegliAppunti();
    void menuContestualePassaPerLaMaschera();
};

void TestTMaskEdit::digitazione_data()
{
    QTest::addColumn<QString>("maschera");
    QTest::addColumn<QString>("tasti");
    QTest::addColumn<QString>("mostrato");
    QTest::addColumn<QString>("valore");

    const QString tel15 = QString(15, QLatin1Char('.'));
    QTest::newRow("bo upper-cased under >") << Prov << "bo"
                                            << "BO"
                                            << "BO";
    QTest::newRow("letter refused in a digit position") << Cap << "a"
                                                        << "....."
                                                        << "";
    QTest::newRow("refused letter enters nothing") << Cap << "40a1"
                                                   << "401.."
                                                   << "401";
    QTest::newRow("skipped positions read as spaces") << Tel << "{Right}{Right}051234"
                                                      << "..051234......."
                                                      << "  051234";
    QTest::newRow("letters or digits, upper-cased") << Codice << "a1b"
                                                    << "A1B.."
                                                    << "A1B";
    QTest::newRow("accented letter upper-cased")
        << Prov << QString::fromUtf8("\u00e8b") << QString::fromUtf8("\u00c8B")
        << QString::fromUtf8("\u00c8B");
    QTest::newRow("character the card cannot hold")
        << Codice << QString::fromUtf8("\u0142x") << "X...."
        << "X";
    QTest::newRow("nothing past the mask") << Cap << "123456"
                                           << "12345"
                                           << "12345";
    QTest::newRow("backspace blanks, does not close up") << Cap << "12345{Left}{Left}{Backspace}"
                                                         << "12.45"
                                                         << "12 45";
    QTest::newRow("delete blanks at the caret") << Cap << "12345{Home}{Del}{Right}{Del}"
                                                << "..345"
                                                << "  345";
    QTest::newRow("typing over a selection blanks it") << Cap << "12345{Home}{Shift+End}9"
                                                       << "9...."
                                                       << "9";
    QTest::newRow("refused character keeps the selection") << Cap << "12345{Home}{Shift+End}x"
                                                           << "12345"
                                                           << "12345";
    QTest::newRow("undo does not bypass the mask") << Cap << "12{Ctrl+Z}"
                                                   << "12..."
                                                   << "12";
    QTest::newRow("word deletion does not close up") << Tel << "123{Ctrl+Backspace}"
                                                     << "12" + tel15.mid(2) << "12";
}

void TestTMaskEdit::digitazione()
{
    QFETCH(QString, maschera);
    QFETCH(QString, tasti);
    QFETCH(QString, mostrato);
    QFETCH(QString, valore);

    TMaskEdit campo(maschera.toStdString());
    campo.setCursorPosition(0);
    prova::Digita(&campo, tasti);
    QCOMPARE(campo.text(), mostrato);
    QCOMPARE(Testo(campo.valore()), valore);
}

void TestTMaskEdit::valoreImpostato_data()
{
    QTest::addColumn<QString>("maschera");
    QTest::addColumn<QByteArray>("memorizzato");
    QTest::addColumn<QString>("mostrato");
    QTest::addColumn<QByteArray>("valore");

    QTest::newRow("lower case stays lower") << Prov << QByteArray("bo") << "bo" << QByteArray("bo");
    QTest::newRow("longer than the mask stays whole")
        << Cap << QByteArray("1234567") << "1234567" << QByteArray("1234567");
    QTest::newRow("padded with blanks") << Cap << QByteArray("40") << "40..." << QByteArray("40");
    QTest::newRow("untested classes") << Cap << QByteArray("ab") << "ab..." << QByteArray("ab");
    QTest::newRow("empty value") << Cap << QByteArray("") << "....." << QByteArray("");
}

void TestTMaskEdit::valoreImpostato()
{
    QFETCH(QString, maschera);
    QFETCH(QByteArray, memorizzato);
    QFETCH(QString, mostrato);
    QFETCH(QByteArray, valore);

    TMaskEdit campo(maschera.toStdString());
    campo.impostaValore(memorizzato.toStdString());
    QCOMPARE(campo.text(), mostrato);
    QCOMPARE(QByteArray::fromStdString(campo.valore()), valore);
    // Not an edit: the field can be left at once.
    QVERIFY(campo.puoUscire());
}

void TestTMaskEdit::cambiatoAncheDaProgramma()
{
    TMaskEdit campo(Cap);
    QSignalSpy cambiato(&campo, &TMaskEdit::cambiato);
    campo.impostaValore("40100");
    QCOMPARE(cambiato.count(), 1);
    campo.impostaValore("40100");
    QCOMPARE(cambiato.count(), 1); // same content: no change
    campo.setCursorPosition(0);
    QTest::keyClick(&campo, Qt::Key_Delete);
    QCOMPARE(cambiato.count(), 2);
    QTest::keyClick(&campo, Qt::Key_A); // refused
    QCOMPARE(cambiato.count(), 2);
}

void TestTMaskEdit::uscitaRifiutata_data()
{
    QTest::addColumn<QString>("maschera");
    QTest::addColumn<QByteArray>("iniziale");
    QTest::addColumn<QString>("tasti");
    QTest::addColumn<int>("caret");

    QTest::newRow("MECap with three digits, Tab") << Cap << QByteArray() << "401{Tab}" << 3;
    QTest::newRow("MECap with three digits, Return") << Cap << QByteArray() << "401{Return}" << 3;
    QTest::newRow("MECap with three digits, Shift+Tab")
        << Cap << QByteArray() << "401{Shift+Tab}" << 3;
    QTest::newRow("MECap emptied by the user")
        << Cap << QByteArray("40100") << "{Home}{Shift+End}{Del}{Tab}" << 0;
    QTest::newRow("MEProv with its second letter blanked")
        << Prov << QByteArray("BO") << "{End}{Backspace}{Tab}" << 1;
}

void TestTMaskEdit::uscitaRifiutata()
{
    QFETCH(QString, maschera);
    QFETCH(QByteArray, iniziale);
    QFETCH(QString, tasti);
    QFETCH(int, caret);

    Finestra f(maschera.toLatin1().constData(), iniziale.toStdString());
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    QTRY_VERIFY(f.campo->hasFocus());
    QSignalSpy errore(f.campo, &TMaskEdit::erroreValidazione);
    QSignalSpy uscita(f.campo, &TMaskEdit::uscita);
    QSignalSpy entrataAltro(f.altro, &TMaskEdit::entrata);

    prova::Digita(f.campo, tasti);

    QCOMPARE(errore.count(), 1);
    QCOMPARE(errore.at(0).at(0).toString(),
             QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
    QVERIFY(f.campo->hasFocus());
    QCOMPARE(f.campo->cursorPosition(), caret);
    QCOMPARE(uscita.count(), 0);
    QCOMPARE(entrataAltro.count(), 0);
    QVERIFY(!f.campo->puoUscire());
}

void TestTMaskEdit::clicAltroveRifiutatoSenzaSpostareIlFuoco()
{
    Finestra f(Cap);
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    QTRY_VERIFY(f.campo->hasFocus());
    QTest::keyClicks(f.campo, "40");
    QSignalSpy errore(f.campo, &TMaskEdit::erroreValidazione);
    QSignalSpy entrataAltro(f.altro, &TMaskEdit::entrata);

    // A real click, through the window as the platform delivers it.
    const QPoint punto = f.altro->mapTo(&f.w, f.altro->rect().center());
    QTest::mouseClick(f.w.windowHandle(), Qt::LeftButton, {}, punto);

    QCOMPARE(errore.count(), 1);
    QVERIFY(f.campo->hasFocus());
    QCOMPARE(entrataAltro.count(), 0);
    QCOMPARE(f.campo->cursorPosition(), 2);
}

void TestTMaskEdit::fuocoTolto()
{
    // The focus taken away by the program: it comes back, with the error.
    Finestra f(Cap);
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    QTRY_VERIFY(f.campo->hasFocus());
    QTest::keyClicks(f.campo, "4");
    QSignalSpy errore(f.campo, &TMaskEdit::erroreValidazione);
    QSignalSpy entrata(f.campo, &TMaskEdit::entrata);
    QSignalSpy uscita(f.campo, &TMaskEdit::uscita);

    f.altro->setFocus(Qt::OtherFocusReason);

    QCOMPARE(errore.count(), 1);
    QTRY_VERIFY(f.campo->hasFocus());
    QCOMPARE(f.campo->cursorPosition(), 1);
    QCOMPARE(entrata.count(), 0);
    QCOMPARE(uscita.count(), 0);
}

void TestTMaskEdit::escapeRiportaIlValore()
{
    Finestra f(Cap, "40100");
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    QTRY_VERIFY(f.campo->hasFocus());
    QSignalSpy uscita(f.campo, &TMaskEdit::uscita);
    f.campo->setCursorPosition(0);
    QTest::keyClicks(f.campo, "123");
    f.campo->setCursorPosition(3);
    QTest::keyClick(f.campo, Qt::Key_Delete);
    QCOMPARE(f.campo->text(), QStringLiteral("123.0"));
    QTest::keyClick(f.campo, Qt::Key_Tab);
    QVERIFY(f.campo->hasFocus()); // refused; a refused leave is not a new entry

    QTest::keyClick(f.campo, Qt::Key_Escape);
    QCOMPARE(f.campo->valore(), std::string("40100"));
    QVERIFY(f.campo->puoUscire());
    QTest::keyClick(f.campo, Qt::Key_Tab);
    QTRY_VERIFY(f.altro->hasFocus());
    QCOMPARE(uscita.count(), 1);
    QCOMPARE(f.campo->valore(), std::string("40100"));
}

void TestTMaskEdit::uscitaAmmessa_data()
{
    QTest::addColumn<QString>("maschera");
    QTest::addColumn<QString>("digitato");

    QTest::newRow("MECap complete") << Cap << "40100";
    QTest::newRow("METel partly filled") << Tel << "051";
    QTest::newRow("MECodice partly filled") << Codice << "a";
    QTest::newRow("MECap not edited") << Cap << "";
}

void TestTMaskEdit::uscitaAmmessa()
{
    QFETCH(QString, maschera);
    QFETCH(QString, digitato);

    Finestra f(maschera.toLatin1().constData());
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    QTRY_VERIFY(f.campo->hasFocus());
    QSignalSpy errore(f.campo, &TMaskEdit::erroreValidazione);
    QSignalSpy uscita(f.campo, &TMaskEdit::uscita);
    QTest::keyClicks(f.campo, digitato);
    QTest::keyClick(f.campo, Qt::Key_Return);
    QTest::keyClick(f.campo, Qt::Key_Tab);
    QTRY_VERIFY(f.altro->hasFocus());
    QCOMPARE(errore.count(), 0);
    QCOMPARE(uscita.count(), 1);
}

void TestTMaskEdit::finestraOMenuNonSonoUscite()
{
    Finestra f(Cap);
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    QTRY_VERIFY(f.campo->hasFocus());
    QTest::keyClicks(f.campo, "4");
    QSignalSpy errore(f.campo, &TMaskEdit::erroreValidazione);
    QSignalSpy uscita(f.campo, &TMaskEdit::uscita);
    QSignalSpy entrata(f.campo, &TMaskEdit::entrata);
    for (Qt::FocusReason r : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent fuori(QEvent::FocusOut, r);
        QApplication::sendEvent(f.campo, &fuori);
        QFocusEvent dentro(QEvent::FocusIn, r);
        QApplication::sendEvent(f.campo, &dentro);
    }
    QCOMPARE(errore.count(), 0);
    QCOMPARE(uscita.count(), 0);
    QCOMPARE(entrata.count(), 0);
}

void TestTMaskEdit::tagliaEIncollaNellaMaschera()
{
    TMaskEdit campo(Cap);
    campo.impostaValore("12345");
    QSignalSpy cambiato(&campo, &TMaskEdit::cambiato);

    campo.setSelection(1, 2);
    campo.taglia();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("23"));
    QCOMPARE(campo.text(), QStringLiteral("1..45"));
    QCOMPARE(campo.valore(), std::string("1  45"));
    QCOMPARE(cambiato.count(), 1);

    campo.selectAll();
    campo.copia();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1  45"));
    QCOMPARE(campo.text(), QStringLiteral("1..45"));

    // Position by position from the caret, stopping at the first character that does not fit.
    QApplication::clipboard()->setText(QStringLiteral("9x7"));
    campo.setCursorPosition(1);
    campo.incolla();
    QCOMPARE(campo.text(), QStringLiteral("19.45"));
    QCOMPARE(campo.cursorPosition(), 2);
    QCOMPARE(cambiato.count(), 2);

    // Over a selection: the selection is blanked first.
    QApplication::clipboard()->setText(QStringLiteral("8"));
    campo.setSelection(0, 5);
    campo.incolla();
    QCOMPARE(campo.text(), QStringLiteral("8...."));
}

void TestTMaskEdit::tastiDegliAppunti()
{
    TMaskEdit campo(Prov);
    campo.impostaValore("BO");
    campo.selectAll();
    QTest::keyClick(&campo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(campo.text(), QStringLiteral(".."));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("BO"));

    QApplication::clipboard()->setText(QStringLiteral("fe"));
    campo.setCursorPosition(0);
    QTest::keyClick(&campo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(campo.text(), QStringLiteral("FE")); // entered as if typed

    campo.selectAll();
    QTest::keyClick(&campo, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(campo.text(), QStringLiteral(".."));
    campo.setCursorPosition(0);
    QTest::keyClick(&campo, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(campo.text(), QStringLiteral("FE"));
}

void TestTMaskEdit::menuContestualePassaPerLaMaschera()
{
    TMaskEdit campo(Cap);
    campo.impostaValore("12345");
    campo.setSelection(0, 2);
    campo.show();
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5), campo.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&campo, &ev);
    auto* menu = campo.findChild<QMenu*>();
    QVERIFY(menu);
    QAction* taglia = nullptr;
    for (QAction* a : menu->actions()) {
        QVERIFY(a->objectName() != QLatin1String("edit-undo"));
        QVERIFY(a->objectName() != QLatin1String("edit-redo"));
        if (a->objectName() == QLatin1String("edit-cut"))
            taglia = a;
    }
    QVERIFY(taglia);
    taglia->trigger();
    QCOMPARE(campo.text(), QStringLiteral("..345"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12"));
    menu->close();
}

QTEST_MAIN(TestTMaskEdit)
#include "test_tmaskedit.moc"
