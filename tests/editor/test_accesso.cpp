// Reaching the menus and the edit commands from the keyboard while typing, entering a field
// however the focus arrives, and what a screen reader is told about the toolbar, the combo
// boxes, the fill gauge and the context menus.

#include "aiuti_finestra.h"
#include "editor/widgets/tgauge.h"
#include "editor/widgets/tmaskedit.h"
#include "editor/widgets/tmemo.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

using namespace vendrisa;

namespace
{

QWidget* campoDi(TMainForm& f, const QString& nome)
{
    return f.findChild<QWidget*>(nome);
}

// What the user has typed into the field, whatever its kind.
QString testoDi(QWidget* w)
{
    if (auto* me = qobject_cast<TMaskEdit*>(w))
        return QString::fromLatin1(me->valore());
    if (auto* le = qobject_cast<QLineEdit*>(w))
        return le->text();
    if (auto* m = qobject_cast<TMemo*>(w))
        return m->toPlainText();
    return {};
}

// An Alt press and release with nothing in between, as the keyboard sends it.
void soloAlt(QWidget* w)
{
    QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w, Qt::Key_Alt, Qt::NoModifier);
}

} // namespace

class TestAccesso : public QObject
{
    Q_OBJECT
private slots:
    void init() { QApplication::clipboard()->clear(); }

    void tastiDiAccessoDaUnCampo_data();
    void tastiDiAccessoDaUnCampo();
    void altDaSoloNonEsce_data();
    void altDaSoloNonEsce();
    void altFEEsceInveceDiScrivere_data();
    void altFEEsceInveceDiScrivere();
    void modificaDaTastieraAgisceSulCampo_data();
    void modificaDaTastieraAgisceSulCampo();
    void primoClicSenzaGestoreFinestre_data();
    void primoClicSenzaGestoreFinestre();
    void altroCampoMentreLaFinestraEraInattiva();

    void pulsantiConNome_data();
    void pulsantiConNome();
    void comboConEtichettaEValore_data();
    void comboConEtichettaEValore();
    void indicatoreComeBarra();
    void menuContestualeDaTastiera_data();
    void menuContestualeDaTastiera();
};

void TestAccesso::tastiDiAccessoDaUnCampo_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<bool>("memo");
    QTest::newRow("single-line field") << "ENomes"
                                       << "Liceo" << false;
    QTest::newRow("masked field, complete") << "MECap"
                                            << "40100" << false;
    QTest::newRow("masked field, incomplete") << "MECap"
                                              << "12" << false;
    QTest::newRow("memo") << "MDescriz"
                          << "Testo" << true;
}

void TestAccesso::tastiDiAccessoDaUnCampo()
{
    QFETCH(QString, campo);
    QFETCH(QString, digitato);
    QFETCH(bool, memo);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* c = campoDi(w.f, campo);
    QVERIFY(w.entra(c));
    QTest::keyClick(c, Qt::Key_Home);
    QTest::keyClicks(c, digitato);
    QVERIFY(abilitati(w.f));

    for (QMenu* menu : {w.f.File1, w.f.Modifica1}) {
        const QChar tasto = menu->title().at(menu->title().indexOf(QLatin1Char('&')) + 1);
        QTest::keyClick(QApplication::focusWidget(), tasto.toLower().toLatin1(), Qt::AltModifier);
        QVERIFY2(QTest::qWaitFor([menu] { return menu->isVisible(); }),
                 qPrintable(QStringLiteral("Alt+%1 from %2 opened no menu").arg(tasto, campo)));
        QVERIFY2(abilitati(w.f), "Modifica turned grey when a menu was opened");
        if (memo)
            QVERIFY2(w.f.Gauge1->isVisible(), "the gauge disappeared when a menu was opened");
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        // Escape again leaves the menu bar; the focus is back in the field.
        if (!c->hasFocus())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(c->hasFocus());
    }
    QCOMPARE(w.dialoghi.errori, QStringList());
    QCOMPARE(testoDi(c), digitato);
    QVERIFY(abilitati(w.f));
}

void TestAccesso::altDaSoloNonEsce_data()
{
    QTest::addColumn<QString>("campo");
    QTest::newRow("single-line field") << "ENomes";
    QTest::newRow("masked field, incomplete") << "MECap";
    QTest::newRow("memo") << "MHardware";
}

void TestAccesso::altDaSoloNonEsce()
{
    QFETCH(QString, campo);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* c = campoDi(w.f, campo);
    QVERIFY(w.entra(c));
    QTest::keyClick(c, Qt::Key_Home);
    QTest::keyClicks(c, QStringLiteral("1"));
    soloAlt(c);
    QVERIFY2(abilitati(w.f), "a bare Alt turned Modifica grey");
    QCOMPARE(w.dialoghi.errori, QStringList());
    // The menu bar has the keyboard now; Escape gives it back, and typing goes on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(c->hasFocus());
    QTest::keyClicks(c, QStringLiteral("2"));
    QCOMPARE(testoDi(c), QStringLiteral("12"));
    QVERIFY(abilitati(w.f));
}

void TestAccesso::altFEEsceInveceDiScrivere_data()
{
    QTest::addColumn<QString>("campo");
    QTest::newRow("single-line field") << "ETitolo";
    QTest::newRow("masked field") << "METel";
    QTest::newRow("memo") << "MCommenti";
}

void TestAccesso::altFEEsceInveceDiScrivere()
{
    QFETCH(QString, campo);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* c = campoDi(w.f, campo);
    QVERIFY(w.entra(c));
    QTest::keyClick(c, 'f', Qt::AltModifier);
    QTRY_VERIFY(w.f.File1->isVisible());
    QTest::keyClick(w.f.File1, 'e');
    QVERIFY2(QTest::qWaitFor([&] { return !w.f.isVisible(); }),
             "Alt+F, E did not close the window");
    QCOMPARE(testoDi(c), QString());
}

void TestAccesso::modificaDaTastieraAgisceSulCampo_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("dopoTaglia");
    QTest::newRow("single-line field") << "EComune"
                                       << "Bologna"
                                       << "";
    QTest::newRow("masked field") << "METel"
                                  << "051"
                                  << "";
    QTest::newRow("memo") << "MDescriz"
                          << "Una riga"
                          << "";
}

void TestAccesso::modificaDaTastieraAgisceSulCampo()
{
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(QString, dopoTaglia);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* c = campoDi(w.f, campo);
    QVERIFY(w.entra(c));
    QTest::keyClicks(c, testo);

    // Alt+M, S (select all), then Alt+M, T (cut): the field the user was typing in.
    QTest::keyClick(c, 'm', Qt::AltModifier);
    QTRY_VERIFY(w.f.Modifica1->isVisible());
    QTest::keyClick(w.f.Modifica1, 's');
    QTRY_VERIFY(!w.f.Modifica1->isVisible());
    QTest::keyClick(QApplication::focusWidget(), 'm', Qt::AltModifier);
    QTRY_VERIFY(w.f.Modifica1->isVisible());
    QTest::keyClick(w.f.Modifica1, 't');
    QTRY_VERIFY(!w.f.Modifica1->isVisible());
    QCOMPARE(w.dialoghi.errori, QStringList());
    QCOMPARE(testoDi(c), dopoTaglia);
    QCOMPARE(QApplication::clipboard()->text(), testo);
    QTRY_VERIFY(c->hasFocus());
    QVERIFY(abilitati(w.f));
}

void TestAccesso::primoClicSenzaGestoreFinestre_data()
{
    QTest::addColumn<QString>("campo");
    QTest::newRow("single-line field") << "ENomes";
    QTest::newRow("masked field") << "MEProv";
    QTest::newRow("memo") << "MDescriz";
}

// Without a window manager the window is activated by the first click, and the focus comes
// into the clicked field as a window activation.
void TestAccesso::primoClicSenzaGestoreFinestre()
{
    QFETCH(QString, campo);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* c = campoDi(w.f, campo);
    w.mostraCampo(c);
    QVERIFY(!abilitati(w.f));
    QWidget altra;
    altra.show();
    altra.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&altra));
    c->setFocus(Qt::MouseFocusReason); // the window is not active: no focus event yet
    QVERIFY(!abilitati(w.f));
    w.f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.f));
    QTRY_VERIFY(c->hasFocus());
    QVERIFY2(abilitati(w.f), "the first click into a field left the edit commands grey");
    QCOMPARE(w.f.Gauge1->isVisible(), qobject_cast<TMemo*>(c) != nullptr);
}

// A field given the focus while the window was not active tells the field the user was in
// nothing; entering it still leaves that one.
void TestAccesso::altroCampoMentreLaFinestraEraInattiva()
{
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.MHardware));
    QVERIFY(w.f.Gauge1->isVisible());
    QWidget altra;
    altra.show();
    altra.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&altra));
    QVERIFY(w.f.Gauge1->isVisible()); // another window is not leaving the memo
    w.mostraCampo(w.f.EAltri);
    w.f.EAltri->setFocus(Qt::MouseFocusReason);
    w.f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.f));
    QTRY_VERIFY(w.f.EAltri->hasFocus());
    QVERIFY(!w.f.Gauge1->isVisible());
    QVERIFY(abilitati(w.f));
    // Back into the memo: an entry again.
    QVERIFY(w.entra(w.f.MHardware));
    QVERIFY(w.f.Gauge1->isVisible());
    QVERIFY(abilitati(w.f));
}

void TestAccesso::pulsantiConNome_data()
{
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<QString>("nome");
    QTest::newRow("SpeedButton1") << "SpeedButton1"
                                  << "Esci";
    QTest::newRow("SpeedButton2") << "SpeedButton2"
                                  << "Apri";
    QTest::newRow("SpeedButton3") << "SpeedButton3"
                                  << "Salva";
    QTest::newRow("SpeedButton4") << "SpeedButton4"
                                  << "Stampa";
    QTest::newRow("SpeedButton8") << "SpeedButton8"
                                  << "Taglia";
    QTest::newRow("SpeedButton9") << "SpeedButton9"
                                  << "Copia";
    QTest::newRow("SpeedButton10") << "SpeedButton10"
                                   << "Incolla";
}

void TestAccesso::pulsantiConNome()
{
    QFETCH(QString, pulsante);
    QFETCH(QString, nome);
    Finestra w;
    auto* b = w.f.findChild<QToolButton*>(pulsante);
    QVERIFY(b);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Button);
    QCOMPARE(a->text(QAccessible::Name), nome);
}

void TestAccesso::comboConEtichettaEValore_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("voce"); // picked from the list, -1: typed
    QTest::addColumn<QString>("valore");
    QTest::newRow("school type, picked") << "CBTipo"
                                         << "Tipo" << 5 << "LS";
    QTest::newRow("school type, typed") << "CBTipo"
                                        << "Tipo" << -1 << "ITIS";
    const char* discipline[] = {"CBDisciplina1", "CBDisciplina2", "CBDisciplina3",
                                "CBDIsciplina4", "CBDisciplina5", "CBDisciplina6"};
    for (int i = 0; i < 6; ++i)
        QTest::newRow(discipline[i])
            << discipline[i] << QStringLiteral("Disciplina %1").arg(i + 1) << 24 << "Italiano";
    QTest::newRow("discipline, typed") << "CBDisciplina2"
                                       << "Disciplina 2" << -1 << "Coding";
}

void TestAccesso::comboConEtichettaEValore()
{
    QFETCH(QString, combo);
    QFETCH(QString, nome);
    QFETCH(int, voce);
    QFETCH(QString, valore);
    Finestra w;
    QVERIFY(w.mostra());
    auto* cb = w.f.findChild<QComboBox*>(combo);
    QVERIFY(cb);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(cb);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::ComboBox);
    QCOMPARE(a->text(QAccessible::Name), nome);
    QCOMPARE(a->text(QAccessible::Value), QString());
    if (voce >= 0) {
        cb->setCurrentIndex(voce);
    } else {
        QVERIFY(w.entra(cb->lineEdit()));
        QTest::keyClicks(cb->lineEdit(), valore);
    }
    QCOMPARE(cb->currentText(), valore);
    QCOMPARE(a->text(QAccessible::Name), nome);
    QCOMPARE(a->text(QAccessible::Value), valore);
    // Its parts are still reachable: the list, and the line edit one types into.
    QCOMPARE(a->childCount(), 2);
    QAccessibleInterface* testo = a->child(1);
    QVERIFY(testo);
    QCOMPARE(testo->object(), cb->lineEdit());
    QCOMPARE(a->indexOfChild(testo), 1);
    QCOMPARE(testo->parent()->object(), cb);
    // The line edit holds the caret: a screen reader reading it says whose it is.
    QCOMPARE(testo->text(QAccessible::Name), nome);
}

void TestAccesso::indicatoreComeBarra()
{
    Finestra w;
    auto* g = w.trova<TGauge>("Gauge1");
    QVERIFY(g);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(g);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::ProgressBar);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Riempimento del campo"));
    QAccessibleValueInterface* v = a->valueInterface();
    QAccessibleTextInterface* t = a->textInterface();
    QVERIFY(v && t);
    QCOMPARE(v->minimumValue().toInt(), 0);
    QCOMPARE(v->maximumValue().toInt(), 100);
    // Each value as the gauge takes it; one out of range leaves the last.
    for (const auto& [dato, atteso] :
         {std::pair{25, 25}, {2, 2}, {100, 100}, {101, 100}, {-1, 100}}) {
        g->setProgress(dato);
        QCOMPARE(v->currentValue().toInt(), atteso);
        const QString scritta = QStringLiteral("%1%").arg(atteso);
        QCOMPARE(a->text(QAccessible::Value), scritta);
        QCOMPARE(t->text(0, -1), scritta);
        QCOMPARE(t->characterCount(), scritta.size());
    }
}

void TestAccesso::menuContestualeDaTastiera_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("digitato");
    QTest::newRow("single-line field") << "ENomes"
                                       << "Liceo";
    QTest::newRow("masked field") << "MECap"
                                  << "401";
    QTest::newRow("combo box") << "CBTipo"
                               << "LS";
    QTest::newRow("memo") << "MCommenti"
                          << "Note";
}

// Shift+F10 opens the field's context menu as the Menu key does (what a screen reader is told
// of it is read through AT-SPI, in the desktop suite), and Escape leaves the text as it was.
void TestAccesso::menuContestualeDaTastiera()
{
    QFETCH(QString, campo);
    QFETCH(QString, digitato);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* c = campoDi(w.f, campo);
    QVERIFY(c);
    QVERIFY(w.entra(c));
    auto testo = [c] {
        auto* cb = qobject_cast<QComboBox*>(c);
        return testoDi(cb ? cb->lineEdit() : c);
    };
    QWidget* tasti = QApplication::focusWidget();
    QTest::keyClicks(tasti, digitato);
    QVERIFY(testo().startsWith(digitato));
    const QString prima = testo();

    QTest::keyClick(tasti, Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    QVERIFY(!menu->actions().isEmpty());
    QTest::keyClick(menu, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
    QCOMPARE(testo(), prima);
}

QTEST_MAIN(TestAccesso)
#include "test_accesso.moc"
