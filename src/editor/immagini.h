#pragma once
// The program's pictures are PNG files among its resources: read them with the built-in PNG
// reader, without asking every image-format plugin of the system whether it knows the file
// (that loads each plugin and its libraries, on the road to the first window).

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vendrisa
{

// A PNG picture by its resource path (":/icone/nome.png"); a null pixmap if it cannot be read.
QPixmap ImmaginePng(const QString& risorsa);
// The same picture as an icon.
QIcon IconaPng(const QString& risorsa);

} // namespace vendrisa
