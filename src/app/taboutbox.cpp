#include "taboutbox.h"

#include "editor/colori.h"

#include <QFrame>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <utility>

namespace vendrisa
{

namespace
{

// "MS Sans Serif" by name; fontconfig picks the nearest sans face at the same pixel height.
QFont fontDialogo(int pixel, bool grassetto = false, bool corsivo = false)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixel);
    f.setBold(grassetto);
    f.setItalic(corsivo);
    return f;
}

// A push button with its glyph 2 px from the left edge and the caption centred in the rest.
class PulsanteConSimbolo : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionButton opzione;
        initStyleOption(&opzione);
        opzione.text.clear();
        opzione.icon = QIcon();
        style()->drawControl(QStyle::CE_PushButton, &opzione, &p, this);
        const QSize lato = iconSize();
        const int y = (height() - lato.height()) / 2;
        icon().paint(&p, QRect(QPoint(2, y), lato), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QRect testo(2 + lato.width(), 0, width() - 2 - lato.width(), height());
        style()->drawItemText(&p, testo, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), text(), QPalette::ButtonText);
    }
};

// The built-in PNG reader only: probing every image-format plugin, or looking the picture up in
// the desktop's icon theme, would cost start-up time before the box can show.
QPixmap Png(const QString& risorsa)
{
    QImageReader immagine(risorsa, "png");
    immagine.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(immagine.read());
}

// The OK glyph the style falls back to when no icon theme has one.
QIcon SimboloOk()
{
    QIcon icona;
    for (int lato : {16, 32, 128})
        icona.addPixmap(Png(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/standardbutton-ok-%1.png")
                .arg(lato)));
    return icona;
}

QLabel* etichetta(QWidget* padre, const char* nome, const QRect& posto, const QFont& font)
{
    auto* l = new QLabel(padre);
    l->setObjectName(QLatin1String(nome));
    l->setGeometry(posto);
    l->setFont(font);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setTextFormat(Qt::PlainText);
    // Design-time texts, never seen: FormCreate replaces them.
    l->setText(QLatin1String(nome));
    return l;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Informazioni su..."));
    setFixedSize(298, 261);
    setModal(true);
    // The labels' black text on the light face it was designed on, whatever the desktop's
    // colour scheme: the whole box in the one face.
    UsaColoriChiari(this);
    // Hidden between showings; closing it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 209);
    // Lowered outer bevel around a raised inner one: an etched frame.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(32, 8, 217, 57);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(Png(QStringLiteral(":/icone/informazioni.png")));

    Product1 = etichetta(Panel1, "Product1", QRect(8, 72, 265, 13), fontDialogo(11));
    Product2 = etichetta(Panel1, "Product2", QRect(8, 88, 265, 15), fontDialogo(13, true));
    Version1 = etichetta(Panel1, "Version1", QRect(8, 109, 265, 13), fontDialogo(11, true));
    Version2 = etichetta(Panel1, "Version2", QRect(8, 125, 265, 13), fontDialogo(11));
    LabelUfficio = etichetta(Panel1, "LabelUfficio", QRect(8, 163, 265, 13), fontDialogo(11));
    LabelProgetto =
        etichetta(Panel1, "LabelProgetto", QRect(8, 179, 265, 13), fontDialogo(11, false, true));

    OKButton = new PulsanteConSimbolo(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 226, 77, 27);
    OKButton->setFont(fontDialogo(11, true));
    OKButton->setIcon(SimboloOk());
    OKButton->setIconSize(QSize(16, 16));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::ImpostaTesti()
{
    Product1->setText(QStringLiteral("Editor schede di documentazione per rassegna"));
    Product2->setText(QStringLiteral("VENDRISA 4.0"));
    Version1->setText(QStringLiteral("Ver 2.0d 32b"));
    Version2->setText(QStringLiteral("20/3/1999"));
    LabelUfficio->setText(QStringLiteral("Provveditorato agli Studi Ostravena"));
    LabelProgetto->setText(QStringLiteral("Progetto Tiberlo"));
}

void TAboutBox::FormCreate()
{
    ImpostaTesti();
    exec();
}

void TAboutBox::setVisible(bool visibile)
{
    const bool primaVolta = visibile && !giaMostrato_;
    if (primaVolta) {
        giaMostrato_ = true;
        centra();
    }
    QDialog::setVisible(visibile);
    // The frame is known only once the window is up: centre the whole of it.
    if (primaVolta)
        centra();
    if (visibile)
        OKButton->setFocus(Qt::OtherFocusReason);
}

void TAboutBox::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TAboutBox::paintEvent(QPaintEvent* evento)
{
    QDialog::paintEvent(evento);
    if (!std::exchange(giaDipinta_, true))
        emit dipinta();
}

void TAboutBox::centra()
{
    QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    QRect cornice = frameGeometry();
    cornice.moveCenter(schermo->availableGeometry().center());
    if (cornice.topLeft() != pos())
        move(cornice.topLeft());
}

} // namespace vendrisa
