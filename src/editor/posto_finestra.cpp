#include "posto_finestra.h"

#include <QGuiApplication>

namespace vendrisa
{

bool PosizioniDellaPiattaforma()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRect RettangoloNelloSchermo(const QRect& cornice, const QMargins& margini, const QRect& area,
                             const QSize& minima, bool centra)
{
    const QSize spazio = area.size().shrunkBy(margini);
    QSize interno = cornice.size().shrunkBy(margini).boundedTo(spazio).expandedTo(minima);
    QRect r(cornice.topLeft(), interno.grownBy(margini));
    if (centra)
        r.moveCenter(area.center());
    // Right and bottom first, so that a window larger than the area keeps its title bar in it.
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect PostoSulloSchermo(const QRect& salvato, const QMargins& margini, const QSize& minima,
                        const QList<QRect>& disponibili)
{
    const QRect cornice(salvato.topLeft(), salvato.size().grownBy(margini));
    if (disponibili.isEmpty())
        return QRect(cornice.topLeft(), salvato.size().expandedTo(minima).grownBy(margini));
    QRect area = disponibili.first();
    qint64 areaMassima = 0;
    for (const QRect& s : disponibili) {
        const QRect comune = s.intersected(cornice);
        const qint64 a = qint64(comune.width()) * comune.height();
        if (a > areaMassima) {
            areaMassima = a;
            area = s;
        }
    }
    return RettangoloNelloSchermo(cornice, margini, area,
                                  minima.boundedTo(area.size().shrunkBy(margini)), false);
}

QRect PostoIniziale(const QSize& dimensione, const QMargins& margini, const QPoint& progetto,
                    const QRect& schermo, const QRect& area, const QSize& minima)
{
    const QRect cornice(schermo.topLeft() + progetto, dimensione.grownBy(margini));
    return RettangoloNelloSchermo(cornice, margini, area,
                                  minima.boundedTo(area.size().shrunkBy(margini)),
                                  !area.contains(cornice));
}

DimensioneSenzaPosto DimensioneSullUscita(const QSize& salvata, const QSize& uscita,
                                          const QMargins& margini, const QSize& minima)
{
    const QSize spazio = uscita.shrunkBy(margini);
    return {salvata.boundedTo(spazio).expandedTo(minima.boundedTo(spazio)),
            salvata.width() >= uscita.width() && salvata.height() >= uscita.height()};
}

} // namespace vendrisa
