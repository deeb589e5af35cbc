// The frame around the real main window: captions as set, F1 in its fields and menus, the help
// quit on destruction, and a start whose end comes from closing the main window even with the
// help window open.

#include "finestre_vere.h"
#include "supporto.h"

#include "app/avvio.h"
#include "app/finestra_aiuto.h"
#include "app/taboutbox.h"
#include "editor/tmainform.h"

#include <QMenu>
#include <QMenuBar>
#include <QWindow>

using namespace vendrisa;
using namespace vendrisa::test;

// Runs the real TMainForm against fake dialogs and a fake help that records what it was asked, so
// that each slot checks one link between the window and its surroundings. The F1 tests register
// the fake help with the application object, work in an inner block, and unregister it afterwards,
// because the fake lives on the slot's stack and the application outlives it. The last test uses
// the real help window and drives AvviaProgramma from timers, since that call returns only when
// the program's run is over.
class TestIntegrazione : public QObject
{
    Q_OBJECT
private slots:
    // Nothing is appended to the caption on its way to the platform window.
    void didascalia()
    {
        DialoghiFinti d;
        FakeAiuto a;
        TMainForm form(d, a);
        QVERIFY(!form.isVisible());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Vendrisa 4.0 - Documentazione esperienze"));
        // windowHandle() is null until the widget has a native window, so this comparison has to
        // come after show().
        QCOMPARE(form.windowHandle()->title(), form.windowTitle());
        QVERIFY(QGuiApplication::applicationDisplayName() == QStringLiteral("vendrisa"));
    }

    void f1NeiCampi_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("atteso");
        QTest::newRow("CBTipo") << "CBTipo" << 4;
        QTest::newRow("MECap") << "MECap" << 7;
        QTest::newRow("EUrls") << "EUrls" << 12;
        QTest::newRow("BCopia") << "BCopia" << 32;
    }
    void f1NeiCampi()
    {
        QFETCH(QString, campo);
        QFETCH(int, atteso);
        DialoghiFinti d;
        FakeAiuto a;
        app()->impostaAiuto(&a);
        {
            TMainForm form(d, a);
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            auto* w = form.findChild<QWidget*>(campo);
            QVERIFY(w);
            w->setFocus();
            // A composite control may pass the focus to an inner child, so either counts; the key
            // then goes to whichever widget really holds it.
            QTRY_VERIFY(w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            QCOMPARE(a.argomenti, QList<int>{atteso});
        }
        app()->impostaAiuto(nullptr);
    }

    void f1NelMenu()
    {
        DialoghiFinti d;
        FakeAiuto a;
        app()->impostaAiuto(&a);
        {
            TMainForm form(d, a);
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            for (QAction* voce : {form.Apri1, form.Commenti1, form.Informazioni1}) {
                QMenu* menu = nullptr;
                // An action can be attached to other objects besides its menu, so the list is
                // searched for the QMenu.
                for (QObject* o : voce->associatedObjects())
                    if (auto* m = qobject_cast<QMenu*>(o))
                        menu = m;
                QVERIFY(menu);
                menu->popup(form.mapToGlobal(QPoint(20, 20)));
                QTRY_COMPARE(QApplication::activePopupWidget(), menu);
                menu->setActiveAction(voce);
                QTest::keyClick(menu, Qt::Key_F1);
                menu->hide();
            }
            // One request for each of the three entries, all for topic 30.
            QCOMPARE(a.argomenti, (QList<int>{30, 30, 30}));
        }
        app()->impostaAiuto(nullptr);
    }

    void esciAllaDistruzione()
    {
        DialoghiFinti d;
        FakeAiuto a;
        {
            TMainForm form(d, a);
        }
        // The inner block has destroyed the form by now, while the fake help is still alive to be
        // asked.
        QCOMPARE(a.uscite, 1);
    }

    void avvioConFinestraVera()
    {
        DialoghiFinti d;
        FinestraAiuto aiuto;
        TMainForm* form = nullptr;
        bool principaleNascosta = false;
        FinestreProgramma f = FinestreVere(d, aiuto, form, [&](TAboutBox* b) {
            principaleNascosta = !form->isVisible();
            b->reject();
        });

        // Once the main window is up: open the help, then close the main window.
        std::function<void()> quandoVisibile = [&]() {
            // form may still be null when the first timer fires, so it is tested before use and
            // the poll repeats every 10 ms.
            if (form && form->isVisible()) {
                aiuto.contenuto();
                form->close();
            } else {
                QTimer::singleShot(10, qApp, quandoVisibile);
            }
        };
        // Queued before the call below, which blocks until the program ends; its event loop is
        // what runs the poll.
        QTimer::singleShot(0, qApp, quandoVisibile);
        QCOMPARE(AvviaProgramma(*app(), f), 0);
        QVERIFY(principaleNascosta);
        // The main window's destruction told the help to quit.
        QVERIFY(!aiuto.isVisible());
    }
};

VENDRISA_TEST_MAIN(TestIntegrazione)
#include "test_integrazione.moc"
