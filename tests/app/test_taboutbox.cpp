// The about box: its texts, layout and fonts, how it closes, and where it opens.

#include "supporto.h"

#include "app/taboutbox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace vendrisa;
using namespace vendrisa::test;

// Builds a fresh box in each test and checks it either as constructed or while its modal loop
// runs. For the second kind a callback goes to QuandoModale first, because FormCreate and exec
// return only once the box is closed. The callback notes what it sees in locals, closes the box,
// and the slot compares the locals afterwards. A slot ending in _data supplies the rows for the
// slot it is named after, which Qt Test runs once per row.
class TestAboutBox : public QObject
{
    Q_OBJECT
private slots:
    // FormCreate sets the texts and shows the box modally; checked from inside its loop.
    void formCreate()
    {
        TAboutBox box;
        // The labels' texts are collected here and compared after the loop: a failing QCOMPARE
        // inside the lambda would return from the lambda only, before the box is closed.
        QStringList testi;
        bool modale = false;
        QuandoModale([&](QWidget* w) {
            modale = (w == &box);
            for (QLabel* l : {box.Product1, box.Product2, box.Version1, box.Version2,
                              box.LabelUfficio, box.LabelProgetto})
                testi << l->text();
            box.accept();
        });
        // Blocks until the callback's accept, so the callback has to be registered before this
        // call.
        box.FormCreate();
        QVERIFY(modale);
        QCOMPARE(testi, (QStringList{"Editor schede di documentazione per rassegna", "VENDRISA 4.0",
                                     "Ver 2.0d 32b", "20/3/1999",
                                     "Provveditorato agli Studi Ostravena", "Progetto Tiberlo"}));
        QVERIFY(!box.isVisible());
    }

    void finestra()
    {
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("Informazioni su..."));
        QCOMPARE(box.size(), QSize(298, 261));
        // Minimum and maximum equal to the size itself mean that the user cannot resize the box.
        QCOMPARE(box.minimumSize(), QSize(298, 261));
        QCOMPARE(box.maximumSize(), QSize(298, 261));
        const Qt::WindowFlags f = box.windowFlags();
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(f & Qt::WindowContextHelpButtonHint));
        QVERIFY(box.isModal());
        QCOMPARE(box.Panel1->geometry(), QRect(8, 8, 281, 209));
        QCOMPARE(box.ProgramIcon->parentWidget(), box.Panel1);
        QCOMPARE(box.ProgramIcon->geometry(), QRect(32, 8, 217, 57));
        QVERIFY(box.ProgramIcon->hasScaledContents());
        // The pixmap is larger than its label, 232x68 against 217x57, so without scaled contents
        // its edges would be cut off.
        QCOMPARE(box.ProgramIcon->pixmap().size(), QSize(232, 68));
    }

    void etichette_data()
    {
        // The columns must keep the order and types of the values streamed into each row, and
        // QFETCH looks them up by these names.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QRect>("posto");
        QTest::addColumn<int>("pixel");
        QTest::addColumn<bool>("grassetto");
        QTest::addColumn<bool>("corsivo");
        // Each label starts at x 8 and is 265 wide in a panel of 281, which leaves 8 on both
        // sides, so centring the text in the label also centres it in the panel.
        QTest::newRow("Product1") << "Product1" << QRect(8, 72, 265, 13) << 11 << false << false;
        QTest::newRow("Product2") << "Product2" << QRect(8, 88, 265, 15) << 13 << true << false;
        QTest::newRow("Version1") << "Version1" << QRect(8, 109, 265, 13) << 11 << true << false;
        QTest::newRow("Version2") << "Version2" << QRect(8, 125, 265, 13) << 11 << false << false;
        QTest::newRow("office") << "LabelUfficio" << QRect(8, 163, 265, 13) << 11 << false << false;
        QTest::newRow("project") << "LabelProgetto" << QRect(8, 179, 265, 13) << 11 << false
                                 << true;
    }
    void etichette()
    {
        QFETCH(QString, nome);
        QFETCH(QRect, posto);
        QFETCH(int, pixel);
        QFETCH(bool, grassetto);
        QFETCH(bool, corsivo);
        TAboutBox box;
        // The lookup goes by object name, so the first value of a row must equal the name set on
        // the label; the row's title, such as "office", is only for the test output.
        auto* l = box.findChild<QLabel*>(nome);
        QVERIFY(l);
        QCOMPARE(l->parentWidget(), box.Panel1);
        QCOMPARE(l->geometry(), posto);
        QCOMPARE(l->font().pixelSize(), pixel);
        QCOMPARE(l->font().bold(), grassetto);
        QCOMPARE(l->font().italic(), corsivo);
        // The mask drops the vertical bits, which alignment() returns in the same value.
        QCOMPARE(l->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(!l->wordWrap());
    }

    void pulsanteOk()
    {
        TAboutBox box;
        // The button is centred in the 298 wide box to within a pixel: 111 on its left, 77 for
        // itself, 110 on its right.
        QCOMPARE(box.OKButton->geometry(), QRect(111, 226, 77, 27));
        QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
        QVERIFY(box.OKButton->isDefault());
        QVERIFY(!box.OKButton->icon().isNull());
        QCOMPARE(box.OKButton->font().pixelSize(), 11);
        QVERIFY(box.OKButton->font().bold());
    }

    void chiusura_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<int>("risultato");
        QTest::newRow("OK button") << "click" << int(QDialog::Accepted);
        QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
        QTest::newRow("Return") << "return" << int(QDialog::Accepted);
        QTest::newRow("Escape does nothing, then close box") << "escape" << int(QDialog::Rejected);
        QTest::newRow("close box") << "close" << int(QDialog::Rejected);
    }
    void chiusura()
    {
        QFETCH(QString, modo);
        QFETCH(int, risultato);
        TAboutBox box;
        bool fuocoSuOk = false;
        bool apertaDopoEscape = false;
        QuandoModale([&](QWidget* w) {
            if (w != &box)
                return;
            // Read before any key or click is sent, while the focus is still where opening the box
            // put it. It stays false if the callback does not see this box, so the check after
            // exec also proves that the callback ran.
            fuocoSuOk = box.focusWidget() == box.OKButton;
            if (modo == "click")
                QTest::mouseClick(box.OKButton, Qt::LeftButton);
            else if (modo == "enter")
                QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
            else if (modo == "return")
                QTest::keyClick(&box, Qt::Key_Return);
            else if (modo == "escape") {
                QTest::keyClick(&box, Qt::Key_Escape);
                // The result code cannot tell whether Escape closed the box, since QDialog's own
                // Escape handling and close() both give Rejected. Only this flag, taken between
                // the two, shows that the box was still up.
                apertaDopoEscape = box.isVisible();
                box.close();
            } else
                box.close();
        });
        // exec returns the dialog's result code, which separates the accepting ways out from the
        // rejecting ones.
        QCOMPARE(box.exec(), risultato);
        QVERIFY(fuocoSuOk);
        if (modo == "escape")
            QVERIFY(apertaDopoEscape);
        QVERIFY(!box.isVisible());
    }

    void posizione()
    {
        TAboutBox box;
        QPoint primo, secondo;
        QuandoModale([&](QWidget*) {
            // The centre is taken with the window frame included and before the move below, so it
            // shows where the box opened by itself.
            primo = box.frameGeometry().center();
            box.move(box.pos() + QPoint(37, -21));
            box.accept();
        });
        box.exec();
        // The same box is opened twice on purpose: the position it was dragged to belongs to this
        // object, and a new box would have nothing to keep.
        const QPoint spostato = box.pos();
        QuandoModale([&](QWidget*) {
            secondo = box.pos();
            box.accept();
        });
        box.exec();
        const QRect schermo = box.screen()->availableGeometry();
        // Allows two pixels in all, horizontal and vertical distance added, because halving odd
        // sizes rounds.
        QVERIFY2((primo - schermo.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("centre %1,%2, screen centre %3,%4")
                                .arg(primo.x())
                                .arg(primo.y())
                                .arg(schermo.center().x())
                                .arg(schermo.center().y())));
        QCOMPARE(secondo, spostato);
    }
};

VENDRISA_TEST_MAIN(TestAboutBox)
#include "test_taboutbox.moc"
