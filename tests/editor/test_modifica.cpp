// Editing aids: availability of the edit commands, the commands themselves through the
// clipboard, and the fill gauge of the memos.

#include "aiuti_finestra.h"
#include "editor/widgets/tgauge.h"
#include "editor/widgets/tmaskedit.h"
#include "editor/widgets/tmemo.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

using namespace vendrisa;

namespace
{

// Counts the paint events a widget receives.
struct ContaDisegni : QObject {
    // Grows by one for each paint seen by the filter. The tests read it to be sure that a repaint
    // really took place before they check its effect.
    int disegni = 0;
    // Returning false lets the event go on to the widget, so counting does not stop it from being
    // painted.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++disegni;
        return false;
    }
};

} // namespace

// Each test builds its own Finestra, so no form state passes from one test to the next; only the
// application clipboard is shared, and the tests that check it fill it first. The slots ending in
// _data supply the rows for the slot of the same name.
class TestModifica : public QObject
{
    Q_OBJECT
private slots:
    void disponibilitaSegueIlFuoco();
    void campoMascheratoCheRifiutaResta_data();
    void campoMascheratoCheRifiutaResta();
    void ridisegnoDellaFinestraDisabilita();
    void battituraNonDisabilita();

    void tagliaCopiaIncolla_data();
    void tagliaCopiaIncolla();
    void selezionaTuttoNelMemo();
    void controlloNonDiModifica_data();
    void controlloNonDiModifica();
    void nessunControlloAttivo();

    void indicatoreEntrandoNeiMemo();
    void indicatoreAlPrimoPercento();
    void cambioPaginaConMemoAttivo();
    void memoOltreIlLimite();
    void caricamentoConIndicatoreNascosto();
};

// Walks the focus through controls of both kinds in one window and checks the commands after each
// step, so each check also depends on the state left by the step before.
void TestModifica::disponibilitaSegueIlFuoco()
{
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(!abilitati(w.f));
    // Combo boxes, the button and the tab strip leave them disabled.
    QVERIFY(w.entra(w.f.CBTipo->lineEdit()));
    QVERIFY(!abilitati(w.f));
    QVERIFY(w.entra(w.f.BCopia));
    QVERIFY(!abilitati(w.f));
    QVERIFY(w.entra(w.f.TabbedNotebook2->tabBar()));
    QVERIFY(!abilitati(w.f));

    // Field to field: exit then enter, enabled at the end.
    QVERIFY(w.entra(w.f.ENomes));
    QVERIFY(abilitati(w.f));
    QVERIFY(w.entra(w.f.METel));
    QVERIFY(abilitati(w.f));

    // Field into a memo: enabled, gauge shown; memo into a combo: gauge hidden, disabled.
    QVERIFY(w.entra(w.f.MDescriz));
    QVERIFY(abilitati(w.f));
    QVERIFY(w.f.Gauge1->isVisible());
    QVERIFY(w.entra(w.f.CBDisciplina3->lineEdit()));
    QVERIFY(!abilitati(w.f));
    QVERIFY(!w.f.Gauge1->isVisible());

    // Opening a menu or another window is not leaving the field.
    QVERIFY(w.entra(w.f.EComune));
    // The event is built here and sent straight to the field, so the real focus never moves and
    // only the reaction to the focus reason is tested. Both reasons are sent before the single
    // check, which fails if either one disables the commands.
    QFocusEvent uscitaPerMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(w.f.EComune, &uscitaPerMenu);
    QFocusEvent uscitaPerFinestra(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w.f.EComune, &uscitaPerFinestra);
    QVERIFY(abilitati(w.f));
}

// The word in "modo" picks the branch that tries to leave the field; "fuoco" has no comparison of
// its own and is handled by the final else.
void TestModifica::campoMascheratoCheRifiutaResta_data()
{
    QTest::addColumn<QString>("modo");
    QTest::newRow("click into another field") << "clic";
    QTest::newRow("Tab") << "tab";
    QTest::newRow("Return") << "invio";
    QTest::newRow("page change from the toolbar") << "pagina";
    QTest::newRow("focus taken by the program") << "fuoco";
}

void TestModifica::campoMascheratoCheRifiutaResta()
{
    QFETCH(QString, modo);
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.MECap));
    QTest::keyClick(w.f.MECap, Qt::Key_Home);
    // Home puts the cursor at position 0 first, so the three digits fill positions 0 to 2 and
    // leave the rest of the code blank. That incomplete value is what the field refuses when the
    // focus tries to leave.
    QTest::keyClicks(w.f.MECap, QStringLiteral("401"));
    if (modo == "clic")
        QTest::mouseClick(w.f.ENomes, Qt::LeftButton);
    else if (modo == "tab")
        QTest::keyClick(w.f.MECap, Qt::Key_Tab);
    else if (modo == "invio")
        QTest::keyClick(w.f.MECap, Qt::Key_Return);
    else if (modo == "pagina")
        w.f.SpeedButton7->click();
    else
        w.f.EComune->setFocus(Qt::OtherFocusReason);
    // Comparing the whole list demands exactly one message. The retrying form is used because the
    // refusal and the return of the focus may need the event loop to run.
    QTRY_COMPARE(w.dialoghi.errori,
                 QStringList{"Invalid input value.  Use escape key to abandon changes."});
    QTRY_VERIFY(w.f.MECap->hasFocus());
    // Three digits typed from position 0 leave the cursor at 3, so the user can go on from the
    // first blank.
    QCOMPARE(w.f.MECap->cursorPosition(), 3);
    // In the "pagina" row the button would otherwise have moved on to 1.2, so the refusal must
    // also stop the page change.
    QCOMPARE(w.pagina(), QStringLiteral("1.1 Scuola"));
    QVERIFY(abilitati(w.f));
    // Escape gives the field back its value at entry; then it can be left.
    QTest::keyClick(w.f.MECap, Qt::Key_Escape);
    // The field was empty on entry, so the value given back is empty and not the partial "401".
    QVERIFY(w.f.MECap->valore().empty());
    QVERIFY(w.entra(w.f.EComune));
    QVERIFY(abilitati(w.f));
    // Still one message: leaving after Escape must not raise a second one.
    QCOMPARE(w.dialoghi.errori.size(), 1);
}

void TestModifica::ridisegnoDellaFinestraDisabilita()
{
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.EIndirizzo));
    QVERIFY(abilitati(w.f));
    // repaint() paints at once, while update() would only queue it, so the result can be checked
    // on the next line without waiting.
    w.f.centralWidget()->repaint();
    QVERIFY(!abilitati(w.f));
    // The focus has not moved, so the commands are off although a field is still active. Only a
    // new enter turns them on again.
    QVERIFY(w.f.EIndirizzo->hasFocus());
    // Back only when the focus next enters a field.
    QVERIFY(w.entra(w.f.EComune));
    QVERIFY(abilitati(w.f));
    // Disables the commands a second time, so the check at the end proves that entering EIndirizzo
    // enabled them and not that they were still on from EComune.
    w.f.centralWidget()->repaint();
    QVERIFY(w.entra(w.f.EIndirizzo));
    QVERIFY(abilitati(w.f));
}

void TestModifica::battituraNonDisabilita()
{
    // A field repainting itself is not a paint of the window's surface.
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.EIndirizzo));
    ContaDisegni disegni;
    w.f.EIndirizzo->installEventFilter(&disegni);
    QTest::keyClicks(w.f.EIndirizzo, QStringLiteral("Via Roma"));
    // Waits for at least one paint of the field. Without it the next check could pass simply
    // because nothing had been painted yet.
    QTRY_VERIFY(disegni.disegni > 0);
    QVERIFY(abilitati(w.f));
    ContaDisegni memo;
    QVERIFY(w.entra(w.f.MCommenti));
    // A scrolling text widget draws its text on its viewport, so the filter must sit there to see
    // the paints caused by typing.
    w.f.MCommenti->viewport()->installEventFilter(&memo);
    QTest::keyClicks(w.f.MCommenti, QStringLiteral("Bene"));
    QTRY_VERIFY(memo.disegni > 0);
    QVERIFY(abilitati(w.f));
}

// Each row selects "n" characters from "da", then pastes the cut text at "incollaA". For the
// masked field, positions 1 and 2 of "40100" hold "01"; cutting leaves "4..00" and pasting at 1
// restores "40100".
void TestModifica::tagliaCopiaIncolla_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("iniziale");
    QTest::addColumn<int>("da");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("dopoTaglio");
    QTest::addColumn<QString>("appunti");
    QTest::addColumn<int>("incollaA");
    QTest::addColumn<QString>("dopoIncolla");
    QTest::newRow("line edit") << "EComune"
                               << "Bologna" << 1 << 3 << "Bgna"
                               << "olo" << 0 << "oloBgna";
    // Cut blanks the positions, paste enters position by position.
    QTest::newRow("masked field") << "MECap"
                                  << "40100" << 1 << 2 << "4..00"
                                  << "01" << 1 << "40100";
    // Characters 0 to 2 are "Un " with its space, so the cut leaves "PC" and pasting at 2, the
    // end, gives "PCUn ".
    QTest::newRow("memo") << "MHardware"
                          << "Un PC" << 0 << 3 << "PC"
                          << "Un " << 2 << "PCUn ";
}

void TestModifica::tagliaCopiaIncolla()
{
    QFETCH(QString, nome);
    QFETCH(QString, iniziale);
    QFETCH(int, da);
    QFETCH(int, n);
    QFETCH(QString, dopoTaglio);
    QFETCH(QString, appunti);
    QFETCH(int, incollaA);
    QFETCH(QString, dopoIncolla);
    Finestra w;
    QVERIFY(w.mostra());
    // The lookup goes by object name, so the names in the rows must match those given to the
    // widgets.
    QWidget* campo = w.f.findChild<QWidget*>(nome);
    QVERIFY(campo);
    auto* le = qobject_cast<QLineEdit*>(campo);
    auto* memo = qobject_cast<TMemo*>(campo);
    // When the control is not a line edit the memo pointer is used unchecked, so each row must
    // name a line edit, a masked field or a memo.
    auto testo = [&] { return le ? le->text() : memo->toPlainText(); };
    auto seleziona = [&](int inizio, int lunghezza) {
        if (le) {
            le->setSelection(inizio, lunghezza);
        } else {
            // The first setPosition drops the anchor and the second stretches the selection from
            // it. A length of 0 leaves a bare cursor, which is how the paste position is set.
            QTextCursor c = memo->textCursor();
            c.setPosition(inizio);
            c.setPosition(inizio + lunghezza, QTextCursor::KeepAnchor);
            memo->setTextCursor(c);
        }
    };
    // The masked field is tried first because it also answers to the line edit cast, and its value
    // must go through impostaValore.
    if (auto* me = qobject_cast<TMaskEdit*>(campo))
        me->impostaValore(iniziale.toStdString());
    else if (le)
        le->setText(iniziale);
    else
        memo->setPlainText(iniziale);
    QVERIFY(w.entra(campo));
    // Filling the field may have marked the document as modified, so the mark is cleared to make
    // the later checks depend on the commands alone.
    w.f.ResetModifiche();
    // A deliberately stale value: after the cut "PC" is worth 0%, so a gauge still at 50 shows
    // that it was not recomputed.
    if (memo)
        w.f.Gauge1->setProgress(50);

    // A known text is put there before each command, so a copy or cut that writes nothing is
    // noticed.
    QApplication::clipboard()->setText(QStringLiteral("prima"));
    seleziona(da, n);
    // Clicking a disabled button or triggering a disabled action does nothing, so these steps also
    // prove that entering the field enabled the commands.
    w.f.SpeedButton9->click(); // copy
    QCOMPARE(QApplication::clipboard()->text(), appunti);
    QCOMPARE(testo(), iniziale);
    QVERIFY(!w.f.documento().Modificato());

    QApplication::clipboard()->setText(QStringLiteral("prima"));
    seleziona(da, n);
    w.f.Taglia1->trigger(); // cut, from the menu
    QCOMPARE(QApplication::clipboard()->text(), appunti);
    QCOMPARE(testo(), dopoTaglio);
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD")); // the field's change ran
    if (memo)
        QCOMPARE(w.f.Gauge1->Progress(), PercentualeMemo(*memo));
    QVERIFY(campo->hasFocus()); // the commands do not move the focus

    // Cleared again so that "MOD" after the paste cannot be left over from the cut. The paste uses
    // the text that the cut put on the clipboard.
    w.f.ResetModifiche();
    seleziona(incollaA, 0);
    w.f.SpeedButton10->click(); // paste
    QCOMPARE(testo(), dopoIncolla);
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    QVERIFY(w.dialoghi.errori.isEmpty());
}

void TestModifica::selezionaTuttoNelMemo()
{
    Finestra w;
    QVERIFY(w.mostra());
    w.f.MDescriz->impostaRighe({"uno", "", "tre"});
    QVERIFY(w.entra(w.f.MDescriz));
    QVERIFY(w.f.Modifica1->menuAction()->isEnabled());
    w.f.Selezionatutto1->trigger();
    // The sizes are compared and not the texts, because selectedText() gives paragraph separators
    // where toPlainText() gives newlines. Here both count 8: "uno", two breaks and "tre".
    QCOMPARE(w.f.MDescriz->textCursor().selectedText().size(), w.f.MDescriz->toPlainText().size());
    QVERIFY(w.f.MDescriz->textCursor().selectionStart() == 0);

    QVERIFY(w.entra(w.f.ETitolo));
    // setText leaves nothing selected, so the selection found below comes from the command. The
    // slot is called directly, without the menu.
    w.f.ETitolo->setText(QStringLiteral("Titolo"));
    w.f.Selezionatutto1Click();
    QCOMPARE(w.f.ETitolo->selectedText(), QStringLiteral("Titolo"));
}

void TestModifica::controlloNonDiModifica_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("combo box") << "CBTipo";
    QTest::newRow("button") << "BCopia";
    QTest::newRow("notebook") << "TabbedNotebook2";
}

void TestModifica::controlloNonDiModifica()
{
    QFETCH(QString, nome);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* controllo = w.f.findChild<QWidget*>(nome);
    QVERIFY(controllo);
    if (auto* cb = qobject_cast<QComboBox*>(controllo)) {
        // Gives the combo a text that a wrong cut or paste would change; the last check of the
        // test looks for it.
        cb->setEditText(QStringLiteral("SM"));
        // The focus goes to an inner widget: the line edit of the combo, or the tab bar of the
        // notebook.
        controllo = cb->lineEdit();
    } else if (auto* t = qobject_cast<QTabWidget*>(controllo)) {
        controllo = t->tabBar();
    }
    QVERIFY(w.entra(controllo));
    w.f.ResetModifiche();
    QApplication::clipboard()->setText(QStringLiteral("appunti"));
    // The slots are called directly because the commands are disabled for these controls, and
    // triggering the actions would do nothing.
    w.f.Selezionatutto1Click();
    w.f.Taglia1Click();
    w.f.Incolla1Click();
    // One message for each of the three calls, so none of them may fail silently or stop the
    // others.
    QCOMPARE(w.dialoghi.errori, QStringList(3, QStringLiteral("Invalid class typecast.")));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("appunti"));
    QVERIFY(!w.f.documento().Modificato());
    QCOMPARE(w.f.CBTipo->currentText(), nome == QLatin1String("CBTipo") ? "SM" : "");
}

void TestModifica::nessunControlloAttivo()
{
    Finestra w; // never shown: nothing ever had the focus
    // Without an active control the slots must return quietly, unlike with a wrong control, where
    // they report a typecast error.
    QVERIFY(!w.f.focusWidget());
    w.f.Copia1Click();
    w.f.Incolla1Click();
    QVERIFY(w.dialoghi.errori.isEmpty());
    QVERIFY(!w.f.documento().Modificato());
}

void TestModifica::indicatoreEntrandoNeiMemo()
{
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.f.Gauge1->isHidden());
    // The starting value differs from the 0 expected below, so entering the empty memo must really
    // set it.
    QCOMPARE(w.f.Gauge1->Progress(), 25);
    QVERIFY(w.entra(w.f.MDescriz));
    QVERIFY(w.f.Gauge1->isVisible());
    QCOMPARE(w.f.Gauge1->Progress(), 0); // empty memo: "0%", no bar
    // Forty characters on one display line count as 40 + 2 = 42, and 4200 / 2000 is cut down to 2.
    QTest::keyClicks(w.f.MDescriz, QString(40, u'a'));
    QCOMPARE(w.f.Gauge1->Progress(), 2); // 42 * 100 / 2000

    // Leaving hides it; entering another memo shows that memo's value.
    QVERIFY(w.entra(w.f.ENomes));
    QVERIFY(w.f.Gauge1->isHidden());
    QVERIFY(w.entra(w.f.MCommenti));
    QCOMPARE(w.f.Gauge1->Progress(), 0);
    QVERIFY(w.f.Gauge1->isVisible());
    QCOMPARE(w.f.Gauge1->geometry(), w.f.Status1->contentsRect());
}

void TestModifica::indicatoreAlPrimoPercento()
{
    Finestra w;
    QVERIFY(w.mostra());
    const struct {
        TMemo* memo;
        int caratteri; // the one that moves the gauge to 1%
    } casi[] = {{w.f.MDescriz, 18}, {w.f.MHardware, 3}, {w.f.MCommenti, 3}};
    for (const auto& c : casi) {
        QVERIFY(w.entra(c.memo));
        QTest::keyClicks(c.memo, QString(c.caratteri - 1, u'x'));
        QCOMPARE(w.f.Gauge1->Progress(), 0);
        QTest::keyClicks(c.memo, QStringLiteral("x"));
        QCOMPARE(w.f.Gauge1->Progress(), 1);
    }
}

void TestModifica::cambioPaginaConMemoAttivo()
{
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.MHardware));
    QVERIFY(w.f.Gauge1->isVisible() && abilitati(w.f));
    // The page change alone takes the focus from the memo, so its exit must hide the gauge and
    // disable the commands.
    w.f.SpeedButton7->click(); // ">" to "3 - Commenti"
    QVERIFY(w.f.Gauge1->isHidden());
    QVERIFY(!abilitati(w.f));
    QCOMPARE(w.pagina(), QStringLiteral("3 - Commenti"));
    QVERIFY(!w.f.MCommenti->hasFocus()); // the focus stays on the notebook
    QVERIFY(!abilitati(w.f));

    QVERIFY(w.entra(w.f.MCommenti));
    // The same exit, this time caused by a menu command instead of the toolbar.
    w.f.Scuola1->trigger();
    QVERIFY(w.f.Gauge1->isHidden());
    QVERIFY(!abilitati(w.f));
}

void TestModifica::memoOltreIlLimite()
{
    // The count adds two per display line, so a wrapped text can pass 100%.
    Finestra w;
    QVERIFY(w.mostra());
    // A small window makes the lines wrap early, so the two units added per line weigh more
    // against the characters.
    w.f.resize(700, 450);
    QVERIFY(w.entra(w.f.MCommenti));
    int ultimo = -1;
    // On each pass the gauge must agree with the computed value. The loop ends at the first value
    // above 100, with "ultimo" still holding the last one that was not.
    while (PercentualeMemo(*w.f.MCommenti) <= 100) {
        ultimo = w.f.Gauge1->Progress();
        QCOMPARE(ultimo, PercentualeMemo(*w.f.MCommenti));
        const QString prima = w.f.MCommenti->toPlainText();
        QTest::keyClicks(w.f.MCommenti, QStringLiteral("ab "));
        // Stops the test if typing has no effect, which would otherwise keep the loop going for
        // good.
        QVERIFY2(w.f.MCommenti->toPlainText() != prima, "the limit stopped typing below 101%");
    }
    // A value above 100 leaves the gauge at its last accepted reading.
    QCOMPARE(w.f.Gauge1->Progress(), ultimo);
    QVERIFY(ultimo <= 100);
}

void TestModifica::caricamentoConIndicatoreNascosto()
{
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.ETitolo));
    Scheda s;
    s.righe(Campo::MCommenti) = Righe(2, std::string(98, 'x'));
    // The last memo set gives the value; the gauge stays hidden.
    w.f.impostaScheda(s);
    QVERIFY(w.f.Gauge1->isHidden());
    QCOMPARE(w.f.Gauge1->Progress(), PercentualeMemo(*w.f.MCommenti));
    QVERIFY(w.f.Gauge1->Progress() > 0);
    w.f.cancellaScheda();
    QVERIFY(w.f.Gauge1->isHidden());
    QCOMPARE(w.f.Gauge1->Progress(), 0);
    // Leaves the gauge at the value of MCommenti again, so the 0 expected for the empty MHardware
    // can only come from a new computation on entry.
    w.f.impostaScheda(s);
    QVERIFY(w.entra(w.f.MHardware)); // computed again before it shows
    QCOMPARE(w.f.Gauge1->Progress(), 0);
    QVERIFY(w.entra(w.f.MCommenti));
    QCOMPARE(w.f.Gauge1->Progress(), PercentualeMemo(*w.f.MCommenti));
    QVERIFY(w.f.Gauge1->Progress() > 0);
}

// Supplies main() with a QApplication, which the widgets and the clipboard need. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestModifica)
#include "test_modifica.moc"
