// The help window opens wholly on the screen of the window that asked for it, frame included,
// whatever the size of that screen and wherever the user left the help before. Runs on the
// offscreen platform with the three screens of schermi.json.

#include "supporto.h"

#include "app/finestra_aiuto.h"
#include "editor/posto_finestra.h"

#include <QGuiApplication>
#include <QScreen>

using namespace vendrisa;
using namespace vendrisa::test;

namespace
{

QScreen* schermoDiNome(const QString& nome)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == nome)
            return s;
    return nullptr;
}

QString descrivi(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestAiutoSchermo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(schermoDiNome(QStringLiteral("grande")) &&
                     schermoDiNome(QStringLiteral("piccolo")),
                 "the offscreen platform did not read schermi.json");
    }

    void apertura_data()
    {
        QTest::addColumn<QString>("schermo");
        QTest::addColumn<QSize>("dimensionePrima"); // left by the user at an earlier showing
        QTest::addColumn<QPoint>("posizionePrima"); // relative to the screen
        QTest::addColumn<QSize>("attesa");          // expected size, empty for "fits"
        QTest::newRow("nominal: 1280x1024 screen, first showing")
            << "grande" << QSize() << QPoint() << QSize(640, 520);
        QTest::newRow("nominal: the main window's 1024x768 screen, not the first one")
            << "medio" << QSize() << QPoint() << QSize(640, 520);
        QTest::newRow("robustness: 800x480 screen, shrunk to fit")
            << "piccolo" << QSize() << QPoint() << QSize();
        QTest::newRow("robustness: reopened after the user made it larger than the screen")
            << "grande" << QSize(1400, 1200) << QPoint(0, 0) << QSize();
        QTest::newRow("robustness: reopened after the user dragged it half below the bottom")
            << "grande" << QSize(640, 520) << QPoint(900, 800) << QSize(640, 520);
    }
    void apertura()
    {
        QFETCH(QString, schermo);
        QFETCH(QSize, dimensionePrima);
        QFETCH(QPoint, posizionePrima);
        QFETCH(QSize, attesa);
        QScreen* s = schermoDiNome(schermo);
        QVERIFY(s);
        const QRect area = s->availableGeometry();

        QWidget principale;
        principale.resize(400, 300);
        principale.move(area.topLeft() + QPoint(40, 40));
        principale.show();
        principale.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&principale));

        FinestraAiuto aiuto;
        if (dimensionePrima.isValid()) {
            aiuto.contenuto();
            QVERIFY(QTest::qWaitForWindowExposed(&aiuto));
            aiuto.resize(dimensionePrima);
            aiuto.move(area.topLeft() + posizionePrima);
            aiuto.esci();
            principale.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&principale));
        }

        aiuto.argomento(1);
        QVERIFY(QTest::qWaitForWindowExposed(&aiuto));
        const QRect cornice = aiuto.frameGeometry();
        // The frame is part of what must fit.
        QVERIFY(cornice.height() > aiuto.height());
        QVERIFY2(area.contains(cornice),
                 qPrintable(descrivi(cornice) + QStringLiteral(" outside ") + descrivi(area)));
        QCOMPARE(aiuto.screen(), s);
        if (attesa.isValid())
            QCOMPARE(aiuto.size(), attesa);
        else
            QVERIFY(aiuto.width() < dimensionePrima.expandedTo(QSize(640, 520)).width() ||
                    aiuto.height() < dimensionePrima.expandedTo(QSize(640, 520)).height());
    }

    // The rule itself, where the window manager cannot help: margins of a real desktop frame,
    // an area that leaves room for a panel, a window whose minimum is larger than the area.
    void rettangolo_data()
    {
        QTest::addColumn<QRect>("cornice");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("minima");
        QTest::addColumn<bool>("centra");
        QTest::addColumn<QRect>("atteso");
        const QRect schermo(0, 0, 1280, 1024);
        const QRect sottoPannello(0, 30, 1280, 994);
        // 640x520 inside a 1-1-20-5 frame: 642x545 outside.
        QTest::newRow("nominal: centred on the screen")
            << QRect(0, 0, 642, 545) << schermo << QSize(274, 120) << true
            << QRect(319, 239, 642, 545);
        QTest::newRow("nominal: where the user left it, when it fits")
            << QRect(100, 200, 642, 545) << schermo << QSize(274, 120) << false
            << QRect(100, 200, 642, 545);
        QTest::newRow("robustness: below the bottom edge, pulled up by the overflow")
            << QRect(0, 499, 642, 545) << schermo << QSize(274, 120) << false
            << QRect(0, 479, 642, 545);
        QTest::newRow("robustness: taller than the area left by a panel")
            << QRect(0, 0, 642, 1100) << sottoPannello << QSize(274, 120) << false
            << QRect(0, 30, 642, 994);
        QTest::newRow("robustness: minimum larger than the area keeps the title bar inside")
            << QRect(0, 0, 642, 545) << QRect(0, 0, 200, 100) << QSize(274, 120) << true
            << QRect(0, 0, 276, 145);
    }
    void rettangolo()
    {
        QFETCH(QRect, cornice);
        QFETCH(QRect, area);
        QFETCH(QSize, minima);
        QFETCH(bool, centra);
        QFETCH(QRect, atteso);
        QCOMPARE(RettangoloNelloSchermo(cornice, QMargins(1, 20, 1, 5), area, minima, centra),
                 atteso);
    }
};

VENDRISA_TEST_MAIN(TestAiutoSchermo)
#include "test_aiuto_schermo.moc"
