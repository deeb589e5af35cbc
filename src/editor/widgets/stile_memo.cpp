#include "stile_memo.h"

#include "print/qt/righe_memo.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>

namespace vendrisa
{

// Fusion is built into Qt, so it is there on every desktop.
StileMemo::StileMemo() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

StileMemo* StileMemo::Condiviso()
{
    static QPointer<StileMemo> stile;
    if (!stile) {
        stile = new StileMemo;
        stile->setParent(qApp);
    }
    return stile;
}

int StileMemo::pixelMetric(PixelMetric metrica, const QStyleOption* opzione,
                           const QWidget* widget) const
{
    // Fixed in pixels: Fusion would scale these with the screen's logical resolution.
    switch (metrica) {
    case PM_DefaultFrameWidth:
        return CorniceMemo;
    case PM_ScrollBarExtent:
        return BarraMemo;
    case PM_ScrollView_ScrollBarSpacing:
    case PM_ScrollView_ScrollBarOverlap:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metrica, opzione, widget);
    }
}

int StileMemo::styleHint(StyleHint hint, const QStyleOption* opzione, const QWidget* widget,
                         QStyleHintReturn* ritorno) const
{
    switch (hint) {
    case SH_ScrollView_FrameOnlyAroundContents: // the scroll bar inside the frame
    case SH_ScrollBar_Transient:                // and always taking its room
        return 0;
    default:
        return QProxyStyle::styleHint(hint, opzione, widget, ritorno);
    }
}

QSize StileMemo::sizeFromContents(ContentsType tipo, const QStyleOption* opzione,
                                  const QSize& misura, const QWidget* widget) const
{
    // A scroll bar as wide as its extent.
    if (tipo == CT_ScrollBar)
        return misura;
    return QProxyStyle::sizeFromContents(tipo, opzione, misura, widget);
}

} // namespace vendrisa
