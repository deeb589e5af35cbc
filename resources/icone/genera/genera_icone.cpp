// Draws the program's icons. The 16x16 toolbar pictures are pixel maps (crisp at their size, and
// each also written as an SVG of square cells); the logo, the about-box picture and the
// application icon are drawn with QPainter from the same shapes as their hand-written SVGs.
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace
{

// Turns a map letter into its colour. Case matters: 'b' and 'B' are different entries. Every
// letter used in a map needs an entry, since value() gives 0 for an unknown one: a transparent
// pixel in the PNG, yet a black cell in the SVG, where QColor drops the alpha. '.' has no entry
// because salvaMappa skips it before the lookup.
const QMap<QChar, QRgb>& tavolozza()
{
    // Built on the first call and then shared, as the lookup runs once for each painted cell. qRgb
    // sets full alpha, so these colours are opaque.
    static const QMap<QChar, QRgb> t{
        {'k', qRgb(0x00, 0x00, 0x00)}, {'w', qRgb(0xff, 0xff, 0xff)}, {'l', qRgb(0x80, 0x80, 0x80)},
        {'s', qRgb(0xc0, 0xc0, 0xc0)}, {'S', qRgb(0xe4, 0xe4, 0xe4)}, {'d', qRgb(0x60, 0x60, 0x60)},
        {'b', qRgb(0x10, 0x40, 0xd0)}, {'D', qRgb(0x00, 0x20, 0x80)}, {'g', qRgb(0x10, 0xa0, 0x10)},
        {'y', qRgb(0xff, 0xd8, 0x40)}, {'Y', qRgb(0xff, 0xf0, 0x98)}, {'o', qRgb(0xc8, 0x90, 0x10)},
        {'B', qRgb(0x7a, 0x48, 0x1c)}, {'n', qRgb(0xb0, 0x74, 0x38)}, {'r', qRgb(0xd0, 0x10, 0x10)},
        {'R', qRgb(0x80, 0x00, 0x00)},
    };
    return t;
}

using Mappa = std::vector<QString>;

// Writes one map twice in a single pass over its cells, so the PNG and the SVG cannot drift apart.
// The folder and its "sorgenti" subfolder must exist already: neither QImage::save nor QFile::open
// creates folders.
void salvaMappa(const QString& cartella, const QString& nome, const Mappa& m)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, and the '.' cells are never written below, so the
    // transparent ground has to be laid first.
    img.fill(Qt::transparent);
    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
                       "viewBox=\"0 0 16 16\" shape-rendering=\"crispEdges\">\n");
    // A wrong size is reported and the drawing goes on, so that one run lists the faulty rows of
    // all the maps. With 15 rows the last line of the picture stays transparent.
    if (m.size() != 16)
        std::fprintf(stderr, "%s: %zu rows\n", qPrintable(nome), m.size());
    for (int y = 0; y < int(m.size()); ++y) {
        if (m[y].size() != 16)
            std::fprintf(stderr, "%s: row %d has %d columns\n", qPrintable(nome), y,
                         int(m[y].size()));
        // A row that is too long is cut at 16 columns; one that is too short leaves its end
        // transparent.
        for (int x = 0; x < m[y].size() && x < 16; ++x) {
            const QChar c = m[y][x];
            if (c == '.')
                continue;
            const QRgb col = tavolozza().value(c);
            img.setPixel(x, y, col);
            // One map cell is one unit of the viewBox. In "esci" the 'g' at column 13 of row 6
            // becomes a rect with x 13, y 6 and fill #10a010.
            svg +=
                QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"1\" height=\"1\" fill=\"%3\"/>\n")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(col).name());
        }
    }
    svg += "</svg>\n";
    img.save(cartella + "/" + nome + ".png");
    QFile f(cartella + "/sorgenti/" + nome + ".svg");
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(svg.toUtf8());
}

// Puts one map over another at (dx, dy); '.' lets the lower one show.
void sovrapponi(Mappa& sotto, const Mappa& sopra, int dx, int dy)
{
    // Cells that would fall past the right or bottom edge are dropped. Nothing checks the left and
    // top edges, so dx and dy must not be negative. The lower map is written by index and never
    // grows: it must already have 16 rows of 16.
    for (int y = 0; y < int(sopra.size()); ++y)
        for (int x = 0; x < sopra[y].size(); ++x)
            if (sopra[y][x] != '.' && y + dy < 16 && x + dx < 16)
                sotto[y + dy][x + dx] = sopra[y][x];
}

// A full-size map of transparent cells, the ground that sovrapponi needs.
Mappa vuota()
{
    return Mappa(16, QString(16, '.'));
}

// The second argument of salvaMappa is the base name of both files. Most pictures are one whole
// map; "copia" and "incolla" are put together from smaller ones, where a later layer covers an
// earlier one.
void iconeBarra(const QString& c)
{
    salvaMappa(c, "esci",
               {
                   "................",
                   "..kkkkkkkk......",
                   "..kdddddddk.....",
                   "..kdnnnnnkk.....",
                   "..kdnBBBnk..k...",
                   "..kdnBBBnk..kk..",
                   "..kdnBBBkkkkkgk.",
                   "..kdnnnykggggggk",
                   "..kdnnnykggggggk",
                   "..kdnBBBkkkkkgk.",
                   "..kdnBBBnk..kk..",
                   "..kdnBBBnk..k...",
                   "..kdnnnnnk......",
                   "..kdnnnnnk......",
                   ".kkkkkkkkkkk....",
                   "................",
               });
    salvaMappa(c, "apri",
               {
                   "................",
                   "................",
                   ".kkkkk..........",
                   "kYYYYYk.........",
                   "kYyyyyykkkkkkk..",
                   "kYyyyyyyyyyyyk..",
                   "kYyyyyyyyyyyyk..",
                   "kYyyykkkkkkkkkkk",
                   "kYyykYYYYYYYYYYk",
                   "kYykYYYYYYYYYYk.",
                   "kYykYYYYYYYYYYk.",
                   "kykYYYYYYYYYYk..",
                   "kykYYYYYYYYYYk..",
                   "kkYYYYYYYYYYk...",
                   "kkkkkkkkkkkkk...",
                   "................",
               });
    salvaMappa(c, "salva",
               {
                   "kkkkkkkkkkkkkkk.",
                   "kbwwwwwwwwwwwbk.",
                   "kbwllllllllwwbk.",
                   "kbwwwwwwwwwwwbk.",
                   "kbwllllllllwwbk.",
                   "kbwwwwwwwwwwwbk.",
                   "kbbbbbbbbbbbbbk.",
                   "kbbbbbbbbbbbbbk.",
                   "kbbbbbbbbbbbbbk.",
                   "kbbbssssssssbbk.",
                   "kbbbsskkssssbbk.",
                   "kbbbsskkssssbbk.",
                   "kbbbsskkssssbbk.",
                   "kbbbsskkssssbbk.",
                   "kbbbssssssssbbk.",
                   "kkkkkkkkkkkkkkk.",
               });
    salvaMappa(c, "stampa",
               {
                   "................",
                   "....kkkkkkkk....",
                   "....kwwwwwwk....",
                   "....kwllllwk....",
                   "....kwwwwwwk....",
                   "..kkkkkkkkkkkk..",
                   ".kSSSSSSSSSSSSk.",
                   ".kssssssssssgsk.",
                   ".kssssssssssssk.",
                   ".kddkkkkkkkkddk.",
                   ".kddkwwwwwwkddk.",
                   ".kkkkwllllwkkkk.",
                   "....kwwwwwwk....",
                   "....kwllllwk....",
                   "....kwwwwwwk....",
                   "....kkkkkkkk....",
               });
    salvaMappa(c, "taglia",
               {
                   "...k........k...",
                   "...sk......ks...",
                   "....sk....ks....",
                   "....sk....ks....",
                   ".....sk..ks.....",
                   ".....sk..ks.....",
                   "......skks......",
                   ".......kk.......",
                   "......rkkr......",
                   "..rrrr....rrrr..",
                   ".r...r....r...r.",
                   ".r...r....r...r.",
                   ".r...r....r...r.",
                   ".r..rr....rr..r.",
                   "..rrr......rrr..",
                   "................",
               });

    // 8 columns by 10 rows, with '.' outside the folded corner so that whatever lies below shows
    // there.
    const Mappa pagina{
        "kkkkkk..", "kwwwwkk.", "kwllwkwk", "kwwwwkkk", "kwllllwk",
        "kwwwwwwk", "kwllllwk", "kwwwwwwk", "kwllllwk", "kkkkkkkk",
    };
    Mappa copia = vuota();
    sovrapponi(copia, pagina, 0, 0);
    // The second page ends exactly in the last cell: column 8 + 7 = 15, row 6 + 9 = 15. A larger
    // offset would clip it.
    sovrapponi(copia, pagina, 8, 6);
    // The arrow takes rows 1 to 5 of the right half, just above the second page, which starts at
    // row 6.
    sovrapponi(copia,
               {
                   "Dbbbbb..",
                   "Dbbbbb..",
                   "....bb..",
                   "..bbbbbb",
                   "...bbbb.",
               },
               8, 1);
    salvaMappa(c, "copia", copia);

    Mappa incolla = vuota();
    sovrapponi(incolla,
               {
                   "............",
                   "kkkkkkkkkkkk",
                   "knnnnnnnnnnk",
                   "knnnnnnnnnnk",
                   "knwwwwwwwwnk",
                   "knwllllllwnk",
                   "knwwwwwwwwnk",
                   "knwllllllwnk",
                   "knwwwwwwwwnk",
                   "knwllllllwnk",
                   "knwwwwwwwwnk",
                   "knwllllllwnk",
                   "knwwwwwwwwnk",
                   "knnnnnnnnnnk",
                   "knnnnnnnnnnk",
                   "kkkkkkkkkkkk",
               },
               0, 0);
    // The clip covers columns 2 to 9 of the board's first three rows, so it has to come after the
    // board.
    sovrapponi(incolla,
               {
                   ".kkkkkk.",
                   "kssssssk",
                   "kkkkkkkk",
               },
               2, 0);
    // Laid last, over the board: columns 6 to 15, rows 7 to 14. The '.' cells around its head keep
    // the board visible.
    sovrapponi(incolla,
               {
                   "..D.......",
                   ".DbD......",
                   "DbbDDDDDDD",
                   "bbbbbbbbbD",
                   "bbbbbbbbbD",
                   "DbbDDDDDDD",
                   ".DbD......",
                   "..D.......",
               },
               6, 7);
    salvaMappa(c, "incolla", incolla);
}

// The application icon: a card with a folded corner, its lines, and a blue badge with a "V".
// The same shapes are in vendrisa.svg (a 48-unit square).
void disegnaApplicazione(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The half coordinates centre the 1-unit pen on a pixel: at 48 pixels the edge at 8.5 covers
    // exactly 8 to 9 and stays sharp despite the antialiasing.
    QPainterPath carta;
    carta.moveTo(8.5, 3.5);
    carta.lineTo(30.5, 3.5);
    carta.lineTo(39.5, 12.5);
    carta.lineTo(39.5, 44.5);
    carta.lineTo(8.5, 44.5);
    carta.closeSubpath();
    p.setPen(QPen(QColor("#404040"), 1));
    p.setBrush(QColor("#ffffff"));
    p.drawPath(carta);
    // The triangle fills the corner that the outline cuts off, with the same grey pen still set.
    QPainterPath piega;
    piega.moveTo(30.5, 3.5);
    piega.lineTo(30.5, 12.5);
    piega.lineTo(39.5, 12.5);
    piega.closeSubpath();
    p.setBrush(QColor("#d0d0d0"));
    p.drawPath(piega);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#1f4fa8"));
    p.drawRect(QRectF(12, 8, 15, 4));
    p.setBrush(QColor("#909090"));
    // Five lines at y 16, 20, 24, 28 and 32, in turn 23 and 16 wide. The badge is drawn afterwards
    // and hides the ends of the lower ones.
    for (int i = 0; i < 5; ++i)
        p.drawRect(QRectF(12, 16 + 4 * i, i % 2 ? 16 : 23, 2));
    p.setPen(QPen(QColor("#0b2a66"), 1.5));
    p.setBrush(QColor("#1f4fa8"));
    p.drawEllipse(QPointF(34, 36), 10.5, 10.5);
    // An open path of two strokes, centred on the badge's x of 34. It is stroked only, hence no
    // brush.
    QPainterPath v;
    v.moveTo(28.5, 30);
    v.lineTo(34, 43);
    v.lineTo(39.5, 30);
    p.setPen(QPen(QColor("#ffffff"), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
}

void iconaApplicazione(const QString& c, int lato)
{
    QImage img(lato, lato, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The drawing keeps its 48-unit coordinates at any size. The divisor is a double: as integers,
    // 32 / 48 would be 0 and nothing would show.
    p.scale(lato / 48.0, lato / 48.0);
    disegnaApplicazione(p);
    // The painter must let go of the image before it is saved.
    p.end();
    img.save(QStringLiteral("%1/vendrisa-%2.png").arg(c).arg(lato));
}

void logo(const QString& c)
{
    QImage img(80, 23, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QLinearGradient sfondo(0, 0, 0, 23);
    sfondo.setColorAt(0, QColor("#2a5cbc"));
    sfondo.setColorAt(1, QColor("#0b2a66"));
    p.setPen(QColor("#061a40"));
    p.setBrush(sfondo);
    // One less than the image each way: the 1-pixel outline adds a column and a row, which makes
    // 80 by 23.
    p.drawRect(0, 0, 79, 22);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f("Liberation Sans");
    // Sized in pixels, not points, so the text does not depend on the screen's resolution.
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor("#ffffff"));
    p.drawText(QRect(4, 0, 56, 23), Qt::AlignLeft | Qt::AlignVCenter, "VENDRISA");
    p.setPen(QColor("#ffd23f"));
    p.drawText(QRect(56, 0, 21, 23), Qt::AlignRight | Qt::AlignVCenter, "4.0");
    p.end();
    img.save(c + "/logo.png");
}

void informazioni(const QString& c)
{
    QImage img(232, 68, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QLinearGradient sfondo(0, 0, 232, 0);
    sfondo.setColorAt(0, QColor("#0b2a66"));
    sfondo.setColorAt(1, QColor("#2a5cbc"));
    p.setPen(Qt::NoPen);
    p.setBrush(sfondo);
    // Without a pen the rectangle covers just its own size, so here it is the full 232 by 68.
    p.drawRect(0, 0, 232, 68);
    // disegnaApplicazione leaves its own pen, brush and hints behind, and the move and scale would
    // affect the text too; restore() undoes all of it.
    p.save();
    p.translate(6, 4);
    // The 48 units become 60 pixels: from y 4 to 64, which leaves 4 below, and from x 6 to 66,
    // clear of the text at 74.
    p.scale(60 / 48.0, 60 / 48.0);
    disegnaApplicazione(p);
    p.restore();
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f("Liberation Sans");
    f.setBold(true);
    f.setPixelSize(21);
    p.setFont(f);
    p.setPen(QColor("#ffffff"));
    p.drawText(QPoint(74, 32), "VENDRISA");
    // The version follows the measured width of the name, so the gap stays 6 pixels even if
    // another font is substituted. It is measured while f is still bold and 21 pixels, before the
    // changes below.
    const int dopo = 74 + QFontMetrics(f).horizontalAdvance("VENDRISA") + 6;
    p.setPen(QColor("#ffd23f"));
    p.drawText(QPoint(dopo, 32), "4.0");
    f.setBold(false);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(QColor("#dce6ff"));
    p.drawText(QRect(72, 40, 156, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("Schede di documentazione"));
    p.end();
    img.save(c + "/informazioni.png");
}

} // namespace

int main(int argc, char** argv)
{
    // Text drawing and font metrics need the application object, though no event loop is run.
    QGuiApplication app(argc, argv);
    const QString cartella = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    iconeBarra(cartella);
    iconaApplicazione(cartella, 48);
    iconaApplicazione(cartella, 32);
    logo(cartella);
    informazioni(cartella);
    return 0;
}
