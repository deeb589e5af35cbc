#include "finestra_aiuto.h"

#include "editor/accessibilita.h"
#include "editor/posto_finestra.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vendrisa
{

namespace
{

const QMap<int, QString>& pagine()
{
    static const QMap<int, QString> p{
        {1, QStringLiteral("finestra.html")},
        {2, QStringLiteral("pagine.html")},
        {4, QStringLiteral("tipo.html")},
        {5, QStringLiteral("nome-scuola.html")},
        {6, QStringLiteral("indirizzo.html")},
        {7, QStringLiteral("cap.html")},
        {8, QStringLiteral("comune.html")},
        {9, QStringLiteral("provincia.html")},
        {10, QStringLiteral("telefono.html")},
        {11, QStringLiteral("posta-scuola.html")},
        {12, QStringLiteral("url-scuola.html")},
        {15, QStringLiteral("titolo.html")},
        {16, QStringLiteral("url-esperienza.html")},
        {17, QStringLiteral("coordinatore.html")},
        {18, QStringLiteral("altri-insegnanti.html")},
        {19, QStringLiteral("classi.html")},
        {20, QStringLiteral("collaborazioni.html")},
        {21, QStringLiteral("discipline.html")},
        {22, QStringLiteral("descrizione.html")},
        {24, QStringLiteral("hardware.html")},
        {26, QStringLiteral("commenti.html")},
        {30, QStringLiteral("menu.html")},
        {32, QStringLiteral("copia-da.html")},
        {33, QStringLiteral("codice.html")},
    };
    return p;
}

QUrl pagina(const QString& nome)
{
    return QUrl(QStringLiteral("qrc:/aiuto/") + nome);
}

// Only the help's own pages: no other resource, no file, no network.
bool esistePagina(const QUrl& url)
{
    return url.scheme() == QLatin1String("qrc") &&
           url.path().startsWith(QLatin1String("/aiuto/")) &&
           url.path().endsWith(QLatin1String(".html")) &&
           QFile::exists(QLatin1Char(':') + url.path());
}

// What the window manager adds around a window; zero until it has shown the window once.
QMargins margini(const QWidget* w)
{
    const QRect interno = w->geometry();
    const QRect esterno = w->frameGeometry();
    return {interno.left() - esterno.left(), interno.top() - esterno.top(),
            esterno.right() - interno.right(), esterno.bottom() - interno.bottom()};
}

} // namespace

QUrl PaginaContenuto()
{
    return pagina(QStringLiteral("indice.html"));
}

QUrl PaginaArgomento(int contesto)
{
    const auto it = pagine().constFind(contesto);
    return it == pagine().constEnd() ? QUrl() : pagina(*it);
}

QList<int> ContestiConArgomento()
{
    return pagine().keys();
}

FinestraAiuto::FinestraAiuto(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FinestraAiuto"));
    SegnaFinestra(this);
    setWindowTitle(QStringLiteral("Aiuto - Documentazione esperienze"));
    // The help window never keeps the program alive once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(640, 520);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("browser"));
    // Links are followed by hand, and only inside the help.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &FinestraAiuto::seguiCollegamento);
    // A screen reader names the page by its title, as a browser's document.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString titolo = browser_->documentTitle();
        browser_->setAccessibleName(titolo.isEmpty() ? windowTitle() : titolo);
    });

    auto* indietro = new QPushButton(QStringLiteral("&Indietro"), this);
    auto* avanti = new QPushButton(QStringLiteral("&Avanti"), this);
    auto* sommario = new QPushButton(QStringLiteral("&Sommario"), this);
    indietro->setEnabled(false);
    avanti->setEnabled(false);
    connect(indietro, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(avanti, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(sommario, &QPushButton::clicked, this, &FinestraAiuto::contenuto);
    connect(browser_, &QTextBrowser::backwardAvailable, indietro, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, avanti, &QPushButton::setEnabled);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(sommario);
    pulsanti->addWidget(indietro);
    pulsanti->addWidget(avanti);
    pulsanti->addStretch();
    auto* colonna = new QVBoxLayout(this);
    colonna->addLayout(pulsanti);
    colonna->addWidget(browser_);
}

void FinestraAiuto::mostra(const QUrl& pagina)
{
    browser_->setSource(pagina);
    if (!isVisible())
        adattaAlloSchermo();
    show();
    raise();
    activateWindow();
}

void FinestraAiuto::adattaAlloSchermo()
{
    // On the screen of the window that asked for help, inside the area the panels leave free.
    QWidget* richiedente = QApplication::activeWindow();
    if (richiedente == this)
        richiedente = nullptr;
    QScreen* schermo = richiedente ? richiedente->screen() : screen();
    if (!schermo)
        return;
    // Before the first showing the frame is not known yet: the asking window's frame, drawn by
    // the same window manager, stands in for it.
    QMargins cornice = margini(this);
    if (cornice.isNull() && richiedente)
        cornice = margini(richiedente);
    const QRect r =
        RettangoloNelloSchermo(QRect(pos(), size().grownBy(cornice)), cornice,
                               schermo->availableGeometry(), minimumSizeHint(), !posizionata_);
    posizionata_ = true;
    resize(r.size().shrunkBy(cornice));
    // A window's position is that of its frame.
    move(r.topLeft());
}

void FinestraAiuto::contenuto()
{
    mostra(PaginaContenuto());
}

void FinestraAiuto::argomento(int contesto)
{
    const QUrl p = PaginaArgomento(contesto);
    mostra(p.isEmpty() ? PaginaContenuto() : p);
}

void FinestraAiuto::esci()
{
    close();
}

void FinestraAiuto::seguiCollegamento(const QUrl& collegamento)
{
    const QUrl destinazione = browser_->source().resolved(collegamento);
    if (esistePagina(destinazione))
        browser_->setSource(destinazione);
}

} // namespace vendrisa
