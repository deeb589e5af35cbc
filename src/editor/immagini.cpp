#include "immagini.h"

#include <QImage>
#include <QImageReader>

namespace vendrisa
{

QPixmap ImmaginePng(const QString& risorsa)
{
    QImageReader lettore(risorsa, "png");
    // With the format fixed and detection off only the built-in handler is asked.
    lettore.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(lettore.read());
}

QIcon IconaPng(const QString& risorsa)
{
    QIcon icona;
    icona.addPixmap(ImmaginePng(risorsa));
    return icona;
}

} // namespace vendrisa
