#include "editor/widgets/tgauge.h"

#include <QPainter>
#include <QTest>

using namespace vendrisa;

namespace
{

const QRgb Nero = qRgb(0, 0, 0);
const QRgb Bianco = qRgb(255, 255, 255);
const QRgb Giallo = qRgb(255, 255, 0);
const QRgb Blu = qRgb(0, 0, 255);

// The pixels of the percentage text alone, drawn the way the gauge must draw it.
QImage MascheraTesto(QSize dimensione, const QRect& dentro, const QString& testo)
{
    QImage m(dimensione, QImage::Format_RGB32);
    m.fill(Qt::black);
    QPainter p(&m);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(15);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(dentro, Qt::AlignCenter, testo);
    return m;
}

} // namespace

class TestTGauge : public QObject
{
    Q_OBJECT
private slots:
    void disegno_data();
    void disegno();
    void valoriFuoriScalaIgnorati();
    void dipingeComeDisegna();
};

void TestTGauge::disegno_data()
{
    QTest::addColumn<int>("valore");
    QTest::addColumn<bool>("testoSulGiallo");
    QTest::addColumn<bool>("testoSulBianco");

    QTest::newRow("0: no bar") << 0 << false << true;
    QTest::newRow("37: text on white") << 37 << false << true;
    QTest::newRow("50: bar ends under the text") << 50 << true << true;
    QTest::newRow("100: all bar") << 100 << true << false;
}

void TestTGauge::disegno()
{
    QFETCH(int, valore);
    QFETCH(bool, testoSulGiallo);
    QFETCH(bool, testoSulBianco);

    TGauge g;
    g.setProgress(valore);
    const QSize dim(200, 24);
    const QImage img = g.disegna(dim).convertToFormat(QImage::Format_RGB32);
    const QRect dentro(1, 1, 198, 22);
    const int barra = 198 * valore / 100;
    const QImage testo = MascheraTesto(dim, dentro, QStringLiteral("%1%").arg(valore));

    int blu = 0;
    int neri = 0;
    for (int y = 0; y < dim.height(); ++y) {
        for (int x = 0; x < dim.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (!dentro.contains(x, y)) {
                QCOMPARE(c, Nero); // the frame
                continue;
            }
            const QRgb sotto = x - dentro.left() < barra ? Giallo : Bianco;
            const bool diTesto = testo.pixel(x, y) != Nero;
            const QRgb atteso = diTesto ? (sotto == Giallo ? Blu : Nero) : sotto;
            if (c != atteso)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(c, 0, 16)
                                     .arg(atteso, 0, 16)));
            blu += c == Blu;
            neri += c == Nero;
        }
    }
    QCOMPARE(blu > 0, testoSulGiallo);
    QCOMPARE(neri > 0, testoSulBianco);
}

void TestTGauge::valoriFuoriScalaIgnorati()
{
    TGauge g;
    QCOMPARE(g.Progress(), 25);
    g.setProgress(37);
    g.setProgress(101);
    QCOMPARE(g.Progress(), 37);
    g.setProgress(-1);
    QCOMPARE(g.Progress(), 37);
    g.setProgress(0);
    QCOMPARE(g.Progress(), 0);
    g.setProgress(100);
    QCOMPARE(g.Progress(), 100);
}

void TestTGauge::dipingeComeDisegna()
{
    TGauge g;
    g.resize(150, 30);
    g.setProgress(63);
    const QImage dipinta = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(dipinta, g.disegna(g.size()).convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestTGauge)
#include "test_tgauge.moc"
