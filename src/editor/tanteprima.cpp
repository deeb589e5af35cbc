#include "tanteprima.h"

#include "card/qt/testo_qt.h"
#include "print/qt/stampa_qt.h"
#include "servizi.h"
#include "tmainform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace vendrisa
{

namespace
{

// The papers offered for a PDF file; a paper chosen before in the print dialog is added.
const QPageSize::PageSizeId CartePdf[] = {QPageSize::A4, QPageSize::A3,     QPageSize::A5,
                                          QPageSize::B5, QPageSize::Letter, QPageSize::Legal};

QPageLayout PaginaSenzaMargini(const QPageSize& carta, QPageLayout::Orientation orientamento)
{
    return QPageLayout(carta, orientamento, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

std::unique_ptr<QPrinter> DispositivoDiStampa(const QString& stampante, const QPageLayout& pagina)
{
    if (stampante.isEmpty()) {
        // What a print to a file lays out on: the whole sheet, no margins.
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setResolution(RisoluzioneStampa);
        QPageLayout l = pagina.isValid() ? pagina : PaginaPdf();
        l.setMinimumMargins(QMarginsF(0, 0, 0, 0));
        l.setMargins(QMarginsF(0, 0, 0, 0));
        p->setPageLayout(l);
        return p;
    }
    QPrinter scelta(QPrinter::HighResolution);
    scelta.setPrinterName(stampante);
    if (pagina.isValid())
        scelta.setPageLayout(pagina);
    return NuovaStampante(scelta);
}

TAnteprima::TAnteprima(const Scheda& scheda, Dialoghi& dialoghi, const QPrinter* ultima,
                       QWidget* padre)
    : QDialog(padre), scheda_(scheda), dialoghi_(dialoghi)
{
    setObjectName(QStringLiteral("Anteprima"));
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    // F1 here: the page on the menu's commands, which tells of the preview.
    setProperty(ProprietaContestoAiuto, 30);

    if (ultima && ultima->outputFormat() == QPrinter::PdfFormat) {
        pagina_ = ultima->pageLayout();
    } else if (ultima && !ultima->printerName().isEmpty()) {
        stampante_ = ultima->printerName();
        pagina_ = ultima->pageLayout();
    } else {
        const QPrinterInfo predefinita = QPrinterInfo::defaultPrinter();
        if (!predefinita.isNull())
            stampante_ = predefinita.printerName();
    }

    auto* barra = new QHBoxLayout;
    auto* etichettaStampante = new QLabel(QStringLiteral("S&tampante:"), this);
    CBStampante = new QComboBox(this);
    CBStampante->setObjectName(QStringLiteral("CBStampante"));
    CBStampante->setAccessibleName(QStringLiteral("Stampante"));
    etichettaStampante->setBuddy(CBStampante);
    QStringList nomi = QPrinterInfo::availablePrinterNames();
    if (!stampante_.isEmpty() && !nomi.contains(stampante_))
        nomi.prepend(stampante_);
    for (const QString& n : nomi)
        CBStampante->addItem(n, n);
    CBStampante->addItem(QStringLiteral("Stampa su file (PDF)"), QString());
    CBStampante->setCurrentIndex(CBStampante->findData(stampante_));

    auto* etichettaCarta = new QLabel(QStringLiteral("&Carta:"), this);
    CBCarta = new QComboBox(this);
    CBCarta->setObjectName(QStringLiteral("CBCarta"));
    CBCarta->setAccessibleName(QStringLiteral("Carta"));
    etichettaCarta->setBuddy(CBCarta);

    auto pulsante = [&](QToolButton*& b, const char* nome, const QString& testo) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(testo);
        b->setAccessibleName(testo);
    };
    pulsante(Ingrandisci, "Ingrandisci", QStringLiteral("Ingrandisci"));
    pulsante(Riduci, "Riduci", QStringLiteral("Riduci"));
    pulsante(PaginaIntera, "PaginaIntera", QStringLiteral("Pagina intera"));
    LPagine = new QLabel(this);
    LPagine->setObjectName(QStringLiteral("LPagine"));

    barra->addWidget(etichettaStampante);
    barra->addWidget(CBStampante, 1);
    barra->addWidget(etichettaCarta);
    barra->addWidget(CBCarta);
    barra->addSpacing(12);
    barra->addWidget(Riduci);
    barra->addWidget(Ingrandisci);
    barra->addWidget(PaginaIntera);
    barra->addSpacing(12);
    barra->addWidget(LPagine);

    auto* pulsanti = new QDialogButtonBox(this);
    BStampa = pulsanti->addButton(QStringLiteral("&Stampa..."), QDialogButtonBox::AcceptRole);
    BStampa->setObjectName(QStringLiteral("BStampa"));
    BChiudi = pulsanti->addButton(QStringLiteral("C&hiudi"), QDialogButtonBox::RejectRole);
    BChiudi->setObjectName(QStringLiteral("BChiudi"));
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);

    colonna_ = new QVBoxLayout(this);
    colonna_->addLayout(barra);
    colonna_->addWidget(pulsanti);

    connect(Ingrandisci, &QToolButton::clicked, this, [this] { vista_->zoomIn(); });
    connect(Riduci, &QToolButton::clicked, this, [this] { vista_->zoomOut(); });
    connect(PaginaIntera, &QToolButton::clicked, this, [this] { vista_->fitInView(); });

    prepara();
    elencaCarte();
    connect(CBStampante, qOverload<int>(&QComboBox::activated), this, &TAnteprima::scegliStampante);
    connect(CBCarta, qOverload<int>(&QComboBox::activated), this, &TAnteprima::scegliCarta);

    QSize dimensione(760, 860);
    if (const QScreen* schermo = padre ? padre->screen() : QGuiApplication::primaryScreen())
        dimensione = dimensione.boundedTo(schermo->availableGeometry().size() * 9 / 10);
    resize(dimensione);
}

TAnteprima::~TAnteprima() = default;

void TAnteprima::applicaScelta(QPrinter& stampante) const
{
    if (stampante_.isEmpty()) {
        stampante.setOutputFormat(QPrinter::PdfFormat);
    } else {
        stampante.setOutputFormat(QPrinter::NativeFormat);
        stampante.setPrinterName(stampante_);
    }
    stampante.setPageLayout(dispositivo_->pageLayout());
}

int TAnteprima::pagine() const
{
    return impaginata_ ? impaginata_->Pagine() : 0;
}

void TAnteprima::mostraDispositivo(std::unique_ptr<QPrinter> dispositivo)
{
    impaginata_.reset();
    dispositivo_ = std::move(dispositivo);
    // The printer may have refused the paper, or given its own: the page is what the device
    // took.
    pagina_ = dispositivo_->pageLayout();
    auto* vista = new QPrintPreviewWidget(dispositivo_.get(), this);
    vista->setObjectName(QStringLiteral("vista"));
    vista->setZoomMode(QPrintPreviewWidget::FitInView);
    connect(vista, &QPrintPreviewWidget::paintRequested, this, &TAnteprima::disegna);
    connect(vista, &QPrintPreviewWidget::previewChanged, this, &TAnteprima::aggiornaPagine);
    if (vista_) {
        colonna_->replaceWidget(vista_, vista);
        delete vista_;
    } else {
        colonna_->insertWidget(1, vista, 1);
    }
    vista_ = vista;
    // A preview already on screen draws at once; a new one when the dialog shows.
    if (isVisible())
        vista_->updatePreview();
}

void TAnteprima::elencaCarte()
{
    QList<QPageSize> carte;
    if (stampante_.isEmpty()) {
        for (QPageSize::PageSizeId id : CartePdf)
            carte << QPageSize(id);
    } else {
        carte = QPrinterInfo::printerInfo(stampante_).supportedPageSizes();
    }
    const QPageSize attuale = pagina_.pageSize();
    int scelta = -1;
    for (int i = 0; i < carte.size() && scelta < 0; ++i) {
        if (carte[i].isEquivalentTo(attuale))
            scelta = i;
    }
    if (scelta < 0) {
        carte.prepend(attuale);
        scelta = 0;
    }
    CBCarta->clear();
    for (const QPageSize& c : carte)
        CBCarta->addItem(c.name(), QVariant::fromValue(c));
    CBCarta->setCurrentIndex(scelta);
}

void TAnteprima::scegliStampante()
{
    const QString nome = CBStampante->currentData().toString();
    if (nome == stampante_)
        return;
    stampante_ = nome;
    // Each printer on its own paper, as the print dialog takes it.
    pagina_ = QPageLayout();
    prepara();
    elencaCarte();
}

void TAnteprima::scegliCarta()
{
    const QPageSize carta = CBCarta->currentData().value<QPageSize>();
    if (!carta.isValid() || carta.isEquivalentTo(pagina_.pageSize()))
        return;
    if (stampante_.isEmpty()) {
        pagina_ = PaginaSenzaMargini(carta, pagina_.orientation());
    } else {
        // The printer's own margins for that paper.
        QPrinter p(QPrinter::HighResolution);
        p.setPrinterName(stampante_);
        p.setPageOrientation(pagina_.orientation());
        p.setPageSize(carta);
        pagina_ = p.pageLayout();
    }
    prepara();
}

void TAnteprima::disegna(QPrinter* dispositivo)
{
    // Exceptions must not leave through the preview's own code; they are reported once it has
    // finished.
    try {
        if (!impaginata_) {
            ++impaginazioni_;
            impaginata_ = std::make_unique<StampaImpaginata>(
                scheda_, *dispositivo, [this](const std::string& testo, const std::string& titolo) {
                    if (avvisoDato_)
                        return;
                    avvisoDato_ = true;
                    avviso_ = DaCp1252(testo);
                    titoloAvviso_ = DaCp1252(titolo);
                });
        }
        impaginata_->Disegna(*dispositivo);
    } catch (const std::exception& e) {
        errore_ = QString::fromUtf8(e.what());
    }
    if (!avviso_.isEmpty() || !errore_.isEmpty())
        QTimer::singleShot(0, this, &TAnteprima::mostraMessaggi);
}

void TAnteprima::aggiornaPagine()
{
    LPagine->setText(QStringLiteral("Pagine: %1").arg(vista_->pageCount()));
}

void TAnteprima::mostraMessaggi()
{
    // Taken before asking: the box's own loop may repaint the preview.
    const QString avviso = std::exchange(avviso_, QString());
    const QString titolo = std::exchange(titoloAvviso_, QString());
    const QString errore = std::exchange(errore_, QString());
    if (!avviso.isEmpty())
        dialoghi_.messaggio(this, avviso, titolo, Dialoghi::Pulsanti::Ok, Dialoghi::Icona::Nessuna);
    if (!errore.isEmpty())
        dialoghi_.errore(this, errore);
}

} // namespace vendrisa
