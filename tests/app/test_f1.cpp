// The F1 rule: the focused control's chain up to its window, or the highlighted menu entry's
// chain up through its menus.

#include "supporto.h"

#include "app/contesto_aiuto.h"
#include "app/taboutbox.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace vendrisa;
using namespace vendrisa::test;

namespace
{

void contesto(QObject* o, int n)
{
    o->setProperty(ProprietaContestoAiuto, n);
}

// window (1) > pannello (0) > gruppo (2) > conContesto (5), senzaContesto (0); and a dialog
// owned by the window whose controls all carry 0.
struct Albero {
    QMainWindow finestra;
    QWidget* pannello;
    QWidget* gruppo;
    QLineEdit* conContesto;
    QLineEdit* senzaContesto;
    QLineEdit* suPannello;

    Albero()
    {
        contesto(&finestra, 1);
        pannello = new QWidget(&finestra);
        finestra.setCentralWidget(pannello);
        gruppo = new QWidget(pannello);
        contesto(gruppo, 2);
        conContesto = new QLineEdit(gruppo);
        contesto(conContesto, 5);
        senzaContesto = new QLineEdit(gruppo);
        contesto(senzaContesto, 0);
        suPannello = new QLineEdit(pannello);
        auto* l = new QVBoxLayout(pannello);
        l->addWidget(gruppo);
        l->addWidget(suPannello);
        auto* lg = new QVBoxLayout(gruppo);
        lg->addWidget(conContesto);
        lg->addWidget(senzaContesto);
    }
};

} // namespace

class TestF1 : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        aiuto_ = FakeAiuto();
        app()->impostaAiuto(&aiuto_);
    }
    void cleanup() { app()->impostaAiuto(nullptr); }

    void catenaWidget()
    {
        Albero a;
        QCOMPARE(ContestoDiWidget(a.conContesto), 5);
        QCOMPARE(ContestoDiWidget(a.senzaContesto), 2);
        QCOMPARE(ContestoDiWidget(a.suPannello), 1);
        QCOMPARE(ContestoDiWidget(&a.finestra), 1);
        QCOMPARE(ContestoDiWidget(nullptr), 0);

        // A window of its own stops the walk, even with an owner that has a context.
        QWidget dialogo(&a.finestra, Qt::Dialog);
        auto* campo = new QLineEdit(&dialogo);
        QCOMPARE(ContestoDiWidget(campo), 0);
    }

    // The whole path: F1 pressed in a focused field reaches the help with the chain's number.
    void tastoF1_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("atteso");
        QTest::newRow("own context") << "conContesto" << 5;
        QTest::newRow("parent's context") << "senzaContesto" << 2;
        QTest::newRow("window's context") << "suPannello" << 1;
    }
    void tastoF1()
    {
        QFETCH(QString, campo);
        QFETCH(int, atteso);
        Albero a;
        a.conContesto->setObjectName("conContesto");
        a.senzaContesto->setObjectName("senzaContesto");
        a.suPannello->setObjectName("suPannello");
        a.finestra.show();
        QVERIFY(QTest::qWaitForWindowActive(&a.finestra));
        auto* w = a.finestra.findChild<QLineEdit*>(campo);
        w->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w);
        QTest::keyClick(w, Qt::Key_F1);
        QCOMPARE(aiuto_.argomenti, QList<int>{atteso});
        // Shift+F1 is not the help key.
        QTest::keyClick(w, Qt::Key_F1, Qt::ShiftModifier);
        QCOMPARE(aiuto_.argomenti.size(), 1);
    }

    void aboutBoxNienteAiuto()
    {
        Albero a;
        a.finestra.show();
        QVERIFY(QTest::qWaitForWindowActive(&a.finestra));
        TAboutBox box(&a.finestra);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box.OKButton));
        QTest::keyClick(box.OKButton, Qt::Key_F1);
        QVERIFY(aiuto_.argomenti.isEmpty());
        QVERIFY(box.isVisible());
    }

    void catenaMenu()
    {
        QMenuBar barra;
        QMenu* file = barra.addMenu(QStringLiteral("&File"));
        contesto(file, 30);
        contesto(file->menuAction(), 30);
        QAction* apri = file->addAction(QStringLiteral("&Apri..."));
        contesto(apri, 0);
        QMenu* sotto = file->addMenu(QStringLiteral("Altro"));
        QAction* profonda = sotto->addAction(QStringLiteral("Voce"));
        QAction* propria = file->addAction(QStringLiteral("Propria"));
        contesto(propria, 7);

        QCOMPARE(ContestoDiAzione(apri), 30);
        QCOMPARE(ContestoDiAzione(profonda), 30);
        QCOMPARE(ContestoDiAzione(file->menuAction()), 30);
        QCOMPARE(ContestoDiAzione(propria), 7);

        QMenu sciolto; // a menu outside the menu bar, like a context menu
        QAction* voce = sciolto.addAction(QStringLiteral("Copia"));
        QCOMPARE(ContestoDiAzione(voce), 0);
        QCOMPARE(ContestoDiAzione(nullptr), 0);
    }

    // F1 with an entry of an open menu highlighted asks for the menu's topic, whatever has the
    // focus in the window.
    void tastoF1InMenu()
    {
        Albero a;
        QMenu* file = a.finestra.menuBar()->addMenu(QStringLiteral("&File"));
        contesto(file, 30);
        contesto(file->menuAction(), 30);
        QAction* apri = file->addAction(QStringLiteral("&Apri..."));
        a.finestra.show();
        QVERIFY(QTest::qWaitForWindowActive(&a.finestra));
        a.conContesto->setFocus();

        file->popup(a.finestra.mapToGlobal(QPoint(10, 10)));
        QTRY_COMPARE(QApplication::activePopupWidget(), file);
        file->setActiveAction(apri);
        QTest::keyClick(file, Qt::Key_F1);
        QCOMPARE(aiuto_.argomenti, QList<int>{30});
        file->hide();
    }

    // A menu outside the main menu still sends a topic request, with 0.
    void tastoF1InMenuSciolto()
    {
        Albero a;
        a.finestra.show();
        QVERIFY(QTest::qWaitForWindowActive(&a.finestra));
        QMenu sciolto(&a.finestra);
        QAction* voce = sciolto.addAction(QStringLiteral("Copia"));
        sciolto.popup(a.finestra.mapToGlobal(QPoint(10, 10)));
        QTRY_COMPARE(QApplication::activePopupWidget(), &sciolto);
        sciolto.setActiveAction(voce);
        QTest::keyClick(&sciolto, Qt::Key_F1);
        QCOMPARE(aiuto_.argomenti, QList<int>{0});
        sciolto.hide();
    }

private:
    FakeAiuto aiuto_;
};

VENDRISA_TEST_MAIN(TestF1)
#include "test_f1.moc"
