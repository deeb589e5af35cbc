#include "editor/widgets/tmaskedit.h"
#include "editor/widgets/tmemo.h"
#include "editor/widgets/ttabbednotebook.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

using namespace vendrisa;

namespace
{

// A window with a field outside the notebook and, on each page, a field or a memo.
struct Finestra {
    QWidget w;
    QLineEdit* fuori;
    TTabbedNotebook* nb;
    TMaskEdit* cap;  // page 0
    TMemo* memo;     // page 1
    QLineEdit* nome; // page 2

    Finestra()
    {
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        fuori = new QLineEdit;
        nb = new TTabbedNotebook;
        l->addWidget(fuori);
        l->addWidget(nb);
        cap = new TMaskEdit("00000;0;.");
        memo = new TMemo(500);
        nome = new QLineEdit;
        nb->addTab(cap, QStringLiteral("1.1 Scuola"));
        nb->addTab(memo, QStringLiteral("2.1 Descrizione generale"));
        nb->addTab(nome, QStringLiteral("3 - Commenti"));
        w.resize(500, 300);
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
    }
};

} // namespace

class TestTTabbedNotebook : public QObject
{
    Q_OBJECT
private slots:
    void scritturaCheNonFaNulla_data();
    void scritturaCheNonFaNulla();
    void lUscitaPrimaDelCambioPagina_data();
    void lUscitaPrimaDelCambioPagina();
    void campoCheRifiutaBloccaLaPagina_data();
    void campoCheRifiutaBloccaLaPagina();
    void fuocoFuoriDalQuaderno();
    void larghezzaPagina();
};

void TestTTabbedNotebook::scritturaCheNonFaNulla_data()
{
    QTest::addColumn<int>("indice");
    QTest::newRow("current index") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("page count") << 3;
}

void TestTTabbedNotebook::scritturaCheNonFaNulla()
{
    QFETCH(int, indice);
    Finestra f;
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    f.cap->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(f.cap->hasFocus());
    QSignalSpy cambio(f.nb, &QTabWidget::currentChanged);
    QSignalSpy uscita(f.cap, &TMaskEdit::uscita);
    f.nb->setPageIndex(indice);
    QCOMPARE(f.nb->PageIndex(), 0);
    QCOMPARE(cambio.count(), 0);
    QCOMPARE(uscita.count(), 0);
    QVERIFY(f.cap->hasFocus());
}

void TestTTabbedNotebook::lUscitaPrimaDelCambioPagina_data()
{
    QTest::addColumn<bool>("clic");
    QTest::newRow("writing PageIndex") << false;
    QTest::newRow("clicking the tab") << true;
}

void TestTTabbedNotebook::lUscitaPrimaDelCambioPagina()
{
    QFETCH(bool, clic);
    Finestra f;
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    f.nb->setPageIndex(1);
    f.memo->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(f.memo->hasFocus());

    QStringList ordine;
    connect(f.memo, &TMemo::uscita, this, [&] { ordine << "uscita"; });
    connect(f.nb, &QTabWidget::currentChanged, this,
            [&](int i) { ordine << QStringLiteral("pagina %1").arg(i); });
    if (clic)
        QTest::mouseClick(f.nb->tabBar(), Qt::LeftButton, {}, f.nb->tabBar()->tabRect(2).center());
    else
        f.nb->setPageIndex(2);

    QCOMPARE(ordine, (QStringList{"uscita", "pagina 2"}));
    QCOMPARE(f.nb->PageIndex(), 2);
    // The focus rests on the notebook, not on the new page's control.
    QCOMPARE(QApplication::focusWidget(), f.nb->tabBar());
    QVERIFY(!f.nome->hasFocus());
}

void TestTTabbedNotebook::campoCheRifiutaBloccaLaPagina_data()
{
    QTest::addColumn<bool>("clic");
    QTest::newRow("writing PageIndex") << false;
    QTest::newRow("clicking the tab") << true;
}

void TestTTabbedNotebook::campoCheRifiutaBloccaLaPagina()
{
    QFETCH(bool, clic);
    Finestra f;
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    f.cap->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(f.cap->hasFocus());
    QTest::keyClicks(f.cap, "401");
    QSignalSpy errore(f.cap, &TMaskEdit::erroreValidazione);
    QSignalSpy uscita(f.cap, &TMaskEdit::uscita);
    QSignalSpy cambio(f.nb, &QTabWidget::currentChanged);

    if (clic)
        QTest::mouseClick(f.nb->tabBar(), Qt::LeftButton, {}, f.nb->tabBar()->tabRect(1).center());
    else
        f.nb->setPageIndex(1);

    QCOMPARE(f.nb->PageIndex(), 0);
    QCOMPARE(cambio.count(), 0);
    QCOMPARE(errore.count(), 1);
    QCOMPARE(uscita.count(), 0);
    QVERIFY(f.cap->hasFocus());
    QCOMPARE(f.cap->cursorPosition(), 3);

    // Once complete the field lets the page change.
    QTest::keyClicks(f.cap, "00");
    f.nb->setPageIndex(1);
    QCOMPARE(f.nb->PageIndex(), 1);
    QCOMPARE(uscita.count(), 1);
}

void TestTTabbedNotebook::fuocoFuoriDalQuaderno()
{
    Finestra f;
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    f.fuori->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(f.fuori->hasFocus());
    f.nb->setPageIndex(2);
    QCOMPARE(f.nb->PageIndex(), 2);
    QVERIFY(f.fuori->hasFocus());
}

void TestTTabbedNotebook::larghezzaPagina()
{
    // Document mode: no frame, the page area is as wide as the notebook, and a memo that
    // fills its page is as wide as the page area.
    Finestra f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.w));
    f.nb->setPageIndex(1);
    QApplication::processEvents();
    QCOMPARE(f.nb->larghezzaPagina(), f.nb->width());
    QCOMPARE(f.memo->width(), f.nb->larghezzaPagina());
    f.w.resize(380, 300);
    QApplication::processEvents();
    QCOMPARE(f.nb->larghezzaPagina(), 380);
}

QTEST_MAIN(TestTTabbedNotebook)
#include "test_ttabbednotebook.moc"
