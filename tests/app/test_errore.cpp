// The error report: every exception that escapes a handler is shown as its message and one
// period, and the program goes on.

#include "supporto.h"

#include "app/dialoghi_qt.h"
#include "card/errore_io.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include <stdexcept>

using namespace vendrisa;
using namespace vendrisa::test;

// Follows an error from the handler that throws it to the text the user reads. The application
// passes each report to the dialogs set with impostaDialoghi, or to the real box when none are
// set. Around every test and data row, init installs an emptied fake and cleanup removes it. The
// fake keeps the bare message in errori and the text with its period in testiMostrati; boxErrore
// and senzaDialoghi read the real QMessageBox instead.
class TestErrore : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The fake lives as long as the test object, so without clearing it a row would still hold
        // the reports of the one before, and the whole-list comparisons would fail.
        dialoghi_.errori.clear();
        dialoghi_.testiMostrati.clear();
        app()->impostaDialoghi(&dialoghi_);
    }
    void cleanup() { app()->impostaDialoghi(nullptr); }

    void testoErrore_data()
    {
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("empty message") << ""
                                       << ".";
        QTest::newRow("plain") << "abc"
                               << "abc.";
        // The period is added without looking at how the message ends: "abc." becomes "abc..", and
        // an empty message becomes a lone period.
        QTest::newRow("already ends with a period") << "abc."
                                                    << "abc..";
        QTest::newRow("io message") << "File not found"
                                    << "File not found.";
        QTest::newRow("mask message") << "Invalid input value.  Use escape key to abandon changes"
                                      << "Invalid input value.  Use escape key to abandon changes.";
    }
    void testoErrore()
    {
        QFETCH(QString, messaggio);
        QFETCH(QString, atteso);
        QCOMPARE(TestoErrore(messaggio), atteso);
    }

    // A handler that throws: the report gets the message, the rest of the handler is skipped,
    // and the next event is handled as usual.
    void eccezioneDaGestore_data()
    {
        // Selects the throw in the handler's switch: 0, 1 and 2 have their own case, and 3 falls
        // to the default, which throws a plain int.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("mostrato");
        QTest::newRow("std::runtime_error") << 0 << "Qualcosa non va.";
        QTest::newRow("card io error, code 2") << 1 << "File not found.";
        // Code 2 has a text of its own, while 29 gets the general one with the number in it.
        QTest::newRow("card io error, other code") << 2 << "I/O error 29: errore di input/output.";
        // An int carries no message, so a fixed text is shown.
        QTest::newRow("not a std::exception") << 3 << "Errore imprevisto.";
    }
    void eccezioneDaGestore()
    {
        QFETCH(int, tipo);
        QFETCH(QString, mostrato);
        QWidget finestra;
        auto* pulsante = new QPushButton(QStringLiteral("Via"), &finestra);
        int fineGestore = 0;
        // Lets one handler fail on the first click and run to its end on the second.
        bool lancia = true;
        connect(pulsante, &QPushButton::clicked, pulsante, [&]() {
            if (lancia) {
                switch (tipo) {
                case 0:
                    throw std::runtime_error("Qualcosa non va");
                case 1:
                    throw ErroreIO(2);
                case 2:
                    throw ErroreIO(29);
                default:
                    throw 42;
                }
            }
            ++fineGestore;
        });
        finestra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finestra));

        // The exception must be caught while the click is being delivered; if it got out of this
        // call, the checks below would never run.
        QTest::mouseClick(pulsante, Qt::LeftButton);
        QCOMPARE(dialoghi_.testiMostrati, QStringList{mostrato});
        QCOMPARE(fineGestore, 0);

        lancia = false;
        QTest::mouseClick(pulsante, Qt::LeftButton);
        QCOMPARE(fineGestore, 1);
        // Still one report: the second click added none.
        QCOMPARE(dialoghi_.errori.size(), 1);
    }

    // A failure while the mouse is captured must not leave the capture behind.
    void catturaMouseRilasciata()
    {
        QWidget finestra;
        finestra.resize(100, 100);
        finestra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finestra));
        finestra.grabMouse();
        // Proves that the capture took hold; otherwise the check for no grabber after the report
        // would pass without showing anything.
        QCOMPARE(QWidget::mouseGrabber(), &finestra);
        app()->MostraErrore(QStringLiteral("x"));
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(dialoghi_.errori, QStringList{QStringLiteral("x")});
    }

    // The real box: text with its period, the application title, the error icon, OK only.
    void boxErrore()
    {
        QString testo, titolo;
        // The starting values of icon, buttons and modality all differ from the expected ones, so
        // a box that never opens fails the test.
        QMessageBox::Icon icona = QMessageBox::NoIcon;
        QMessageBox::StandardButtons pulsanti;
        Qt::WindowModality modalita = Qt::NonModal;
        QuandoModale([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return;
            testo = box->text();
            titolo = box->windowTitle();
            icona = box->icon();
            pulsanti = box->standardButtons();
            modalita = box->windowModality();
            box->button(QMessageBox::Ok)->click();
        });
        DialoghiQt().errore(nullptr, QStringLiteral("Disk full"));
        QCOMPARE(testo, QStringLiteral("Disk full."));
        QCOMPARE(titolo, QStringLiteral("Documentazione esperienze"));
        QCOMPARE(icona, QMessageBox::Critical);
        QCOMPARE(pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(modalita, Qt::ApplicationModal);
    }

    // Without dialogs set, the report still shows the real box.
    void senzaDialoghi()
    {
        // Undoes what init installed. MostraErrore then blocks on a real box, so the callback that
        // closes it must be registered first.
        app()->impostaDialoghi(nullptr);
        QString testo;
        QuandoModale([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                testo = box->text();
                box->accept();
            }
        });
        app()->MostraErrore(QStringLiteral("File access denied"));
        QCOMPARE(testo, QStringLiteral("File access denied."));
    }

private:
    // A member and not a local, because the application keeps its address from init until cleanup.
    DialoghiFinti dialoghi_;
};

VENDRISA_TEST_MAIN(TestErrore)
#include "test_errore.moc"
