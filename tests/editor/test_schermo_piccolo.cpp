// A window on a screen lower than its minimum, beside a large one: it fits there, smaller than
// its minimum, its pages scroll, and the memos keep the width they have in a window just
// opened on the large screen, so that a card's lines do not depend on the screen.

#include "aiuti_finestra.h"
#include "editor/impostazioni.h"
#include "editor/widgets/tmemo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace vendrisa;

class TestSchermoPiccolo : public QObject
{
    Q_OBJECT
private slots:
    void paginaDeiCommenti();
};

namespace
{

int larghezzaMemo(Finestra& w)
{
    w.f.Commenti1Click();
    QTest::qWait(0);
    return w.f.MCommenti->width();
}

} // namespace

void TestSchermoPiccolo::paginaDeiCommenti()
{
    QScreen* schermoGrande = nullptr;
    QScreen* schermoBasso = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        (s->name() == QStringLiteral("grande") ? schermoGrande : schermoBasso) = s;
    QVERIFY(schermoGrande && schermoBasso);
    const QRect basso = schermoBasso->availableGeometry();
    QCOMPARE(basso.size(), QSize(683, 384));

    // The size of a window just opened, on the large screen.
    Impostazioni primaVolta;
    primaVolta.ricordaPostoFinestra(
        {schermoGrande->availableGeometry().topLeft() + QPoint(30, 40), QSize(640, 430)});
    Finestra grande;
    grande.f.usaImpostazioni(&primaVolta);
    QVERIFY(grande.mostra());
    QCOMPARE(grande.f.screen(), schermoGrande);
    QCOMPARE(grande.f.size(), QSize(640, 430));
    const int attesa = larghezzaMemo(grande);
    auto* area = grande.f.findChild<QScrollArea*>(QStringLiteral("AreaPagine"));
    QVERIFY(area);
    QCOMPARE(area->verticalScrollBar()->maximum(), 0);
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);

    Impostazioni ricordate;
    ricordate.ricordaPostoFinestra({basso.topLeft() + QPoint(30, 40), QSize(640, 430)});
    Finestra w;
    w.f.usaImpostazioni(&ricordate);
    QVERIFY(w.mostra());
    QTRY_VERIFY(basso.contains(w.f.frameGeometry()));
    QCOMPARE(w.f.screen(), schermoBasso);
    QVERIFY(w.f.minimumHeight() < 430);
    QCOMPARE(w.f.AltezzaMinima(), 430);
    QCOMPARE(larghezzaMemo(w), attesa);
    area = w.f.findChild<QScrollArea*>(QStringLiteral("AreaPagine"));
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    // The status line is inside the window, below the pages.
    QVERIFY(w.f.rect().contains(QRect(w.f.Panel2->mapTo(&w.f, QPoint(0, 0)), w.f.Panel2->size())));
}

QTEST_MAIN(TestSchermoPiccolo)
#include "test_schermo_piccolo.moc"
