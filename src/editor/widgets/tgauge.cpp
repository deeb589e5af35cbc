#include "tgauge.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>

namespace vendrisa
{

TGauge::TGauge(QWidget* parent) : QWidget(parent)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(15);
    setFont(f);
    // What it measures, for a screen reader: the value is the percentage.
    setAccessibleName(QStringLiteral("Riempimento del campo"));
}

void TGauge::setProgress(int v)
{
    if (v < 0 || v > 100 || v == progress_)
        return;
    progress_ = v;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent cambio(this, v);
        QAccessible::updateAccessibility(&cambio);
    }
}

QImage TGauge::disegna(QSize dimensione) const
{
    QImage img(dimensione, QImage::Format_RGB32);
    img.fill(Qt::black);
    if (dimensione.width() <= 2 || dimensione.height() <= 2)
        return img;
    const QRect dentro(1, 1, dimensione.width() - 2, dimensione.height() - 2);
    QPainter p(&img);
    p.fillRect(dentro, Qt::white);
    const int barra = dentro.width() * progress_ / 100;
    if (barra > 0)
        p.fillRect(QRect(dentro.left(), dentro.top(), barra, dentro.height()), Qt::yellow);
    // White XOR-ed over the pixels inverts each of them: blue over yellow, black over white.
    // Without antialiasing every text pixel is either inverted or left alone.
    QFont f = font();
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(Qt::white);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawText(dentro, Qt::AlignCenter, QString::asprintf("%d%%", progress_));
    return img;
}

void TGauge::paintEvent(QPaintEvent* /*e*/)
{
    QPainter p(this);
    p.drawImage(0, 0, disegna(size()));
}

} // namespace vendrisa
