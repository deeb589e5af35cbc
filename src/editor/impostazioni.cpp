#include "impostazioni.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace vendrisa
{

namespace
{

const QString ChiaveCartella = QStringLiteral("dialoghi/ultimaCartella");
const QString ChiaveX = QStringLiteral("finestra/x");
const QString ChiaveY = QStringLiteral("finestra/y");
const QString ChiaveLarghezza = QStringLiteral("finestra/larghezza");
const QString ChiaveAltezza = QStringLiteral("finestra/altezza");

// An integer value, or nothing when it is missing or not a number.
std::optional<int> intero(const QSettings& s, const QString& chiave)
{
    bool ok = false;
    const int n = s.value(chiave).toString().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

QString Impostazioni::ultimaCartella() const
{
    if (settings_.status() != QSettings::NoError)
        return {};
    const QString cartella = settings_.value(ChiaveCartella).toString();
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir())
        return {};
    return cartella;
}

void Impostazioni::ricordaFileScelto(const QString& percorso)
{
    if (percorso.isEmpty())
        return;
    settings_.setValue(ChiaveCartella, QFileInfo(percorso).absolutePath());
    settings_.sync();
}

std::optional<Impostazioni::Posto> Impostazioni::postoFinestra() const
{
    if (settings_.status() != QSettings::NoError)
        return std::nullopt;
    const auto x = intero(settings_, ChiaveX);
    const auto y = intero(settings_, ChiaveY);
    const auto l = intero(settings_, ChiaveLarghezza);
    const auto a = intero(settings_, ChiaveAltezza);
    if (!x || !y || !l || !a || *l <= 0 || *a <= 0)
        return std::nullopt;
    return Posto{QPoint(*x, *y), QSize(*l, *a)};
}

void Impostazioni::ricordaPostoFinestra(const Posto& posto)
{
    settings_.setValue(ChiaveX, posto.posizione.x());
    settings_.setValue(ChiaveY, posto.posizione.y());
    settings_.setValue(ChiaveLarghezza, posto.dimensione.width());
    settings_.setValue(ChiaveAltezza, posto.dimensione.height());
    settings_.sync();
}

QRect PostoSulloSchermo(const QRect& salvato, const QSize& minima, const QList<QRect>& disponibili)
{
    if (disponibili.isEmpty())
        return QRect(salvato.topLeft(), salvato.size().expandedTo(minima));
    QRect schermo = disponibili.first();
    qint64 areaMassima = 0;
    for (const QRect& s : disponibili) {
        const QRect comune = s.intersected(salvato);
        const qint64 area = qint64(comune.width()) * comune.height();
        if (area > areaMassima) {
            areaMassima = area;
            schermo = s;
        }
    }
    const QSize dimensione = salvato.size().boundedTo(schermo.size()).expandedTo(minima);
    // Wider than the screen only when the minimum says so: then its left edge shows.
    const int x = std::max(schermo.left(),
                           std::min(salvato.left(), schermo.right() + 1 - dimensione.width()));
    const int y = std::max(schermo.top(),
                           std::min(salvato.top(), schermo.bottom() + 1 - dimensione.height()));
    return QRect(QPoint(x, y), dimensione);
}

} // namespace vendrisa
