// Another program's window from which a text is dragged: a press on it starts the drag at
// once, and the X server's pointer (moved by the test) carries it to the drop.

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

namespace
{

class Sorgente : public QLabel
{
public:
    explicit Sorgente(QString testo) : QLabel(QStringLiteral("trascina")), testo_(std::move(testo))
    {
        setWindowTitle(QStringLiteral("sorgente di trascinamento"));
        setAlignment(Qt::AlignCenter);
        setFixedSize(120, 60);
    }

protected:
    void mousePressEvent(QMouseEvent* evento) override
    {
        if (evento->button() != Qt::LeftButton)
            return;
        auto* dati = new QMimeData;
        dati->setText(testo_);
        auto* drag = new QDrag(this);
        drag->setMimeData(dati);
        drag->exec(Qt::CopyAction);
    }

private:
    QString testo_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    Sorgente finestra(QString::fromUtf8(file.readAll()));
    finestra.move(900, 700);
    finestra.show();
    return app.exec();
}
