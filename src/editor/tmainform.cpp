#include "tmainform.h"

#include "accessibilita.h"
#include "card/catalogo.h"
#include "card/qt/testo_qt.h"
#include "colori.h"
#include "editor/widgets/tgauge.h"
#include "editor/widgets/tmaskedit.h"
#include "editor/widgets/tmemo.h"
#include "editor/widgets/ttabbednotebook.h"
#include "immagini.h"
#include "impostazioni.h"
#include "posto_finestra.h"
#include "suggerimenti.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

// The editor's pictures live in a static library: register them before use.
static void CaricaRisorseEditor()
{
    Q_INIT_RESOURCE(editor);
}

namespace vendrisa
{

// The window's own surface behind the toolbar, the notebooks and the status bar. Its
// children paint opaquely, so a paint here means the window itself was exposed or resized.
class TMainForm::Superficie : public QWidget
{
public:
    explicit Superficie(TMainForm* finestra) : QWidget(finestra), finestra_(finestra) {}

protected:
    void paintEvent(QPaintEvent*) override { finestra_->DisableModifica(); }

private:
    TMainForm* finestra_;
};

namespace
{

QFont carattere(const char* famiglia, int pixel)
{
    QFont f(QString::fromLatin1(famiglia));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixel);
    return f;
}

// The caption of the notebook page that holds a field.
QString paginaDi(Campo c)
{
    return DaCp1252(VoceDi(c).pagina);
}

void contesto(QObject* o, int n)
{
    o->setProperty(ProprietaContestoAiuto, n);
}

// The notebooks' place between the toolbar and the status line. On a screen smaller than the
// window the pages scroll, and the focus is followed: a field reached in any way shows, from
// its left end, where the caret is, when it is wider than the view. Otherwise the area is the
// notebooks' own and shows no scroll bar.
class AreaPagine : public QScrollArea
{
public:
    AreaPagine()
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        // Opaque, like the window's other parts: a scroll bar's repaint is no paint of the
        // window.
        setAutoFillBackground(true);
        setWidgetResizable(true);
        segui_ = connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget*, QWidget* ora) { mostra(ora); });
    }
    // The pages give up the focus as they are destroyed, after this part of the area is gone:
    // nothing is followed then.
    ~AreaPagine() override { disconnect(segui_); }

    void mostra(QWidget* w)
    {
        QWidget* pagine = widget();
        if (!w || !pagine || !pagine->isAncestorOf(w))
            return;
        constexpr int margine = 8;
        const QSize vista = viewport()->size() - QSize(2 * margine, 2 * margine);
        const QRect r(w->mapTo(pagine, QPoint(0, 0)), w->size().boundedTo(vista));
        ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + margine,
                      r.height() / 2 + margine);
    }

    // Unless the pages keep the size of a window just opened (a screen smaller than the
    // window), they are exactly as wide as the view: a theme whose fonts ask for wider pages
    // must not widen them, since the memos' lines follow the width of the window alone.
    void adattaLarghezza()
    {
        QWidget* pagine = widget();
        if (!pagine)
            return;
        const int massima = pagine->minimumWidth() > 0 ? QWIDGETSIZE_MAX : viewport()->width();
        if (pagine->maximumWidth() != massima)
            pagine->setMaximumWidth(massima);
    }

protected:
    // Tab moves the focus, and mostra follows it: not QScrollArea's own following, which
    // shows the right end of a field wider than the view.
    bool focusNextPrevChild(bool avanti) override { return QWidget::focusNextPrevChild(avanti); }

    void resizeEvent(QResizeEvent* e) override
    {
        adattaLarghezza();
        QScrollArea::resizeEvent(e);
    }

private:
    QMetaObject::Connection segui_;
};

// Where the frame's top-left corner goes at the first start, as the window was designed.
constexpr QPoint PosizioneDiProgetto(251, 115);

} // namespace

TMainForm::TMainForm(Dialoghi& dialoghi, Aiuto& aiuto, QWidget* parent, Costruzione costruzione)
    : QMainWindow(parent), dialoghi_(dialoghi), aiuto_(aiuto)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(documento_.didascalia());
    contesto(this, 1);
    connect(&documento_, &DocumentoScheda::didascaliaCambiata, this, &QWidget::setWindowTitle);
    if (costruzione == Costruzione::Intera)
        completa();
    resize(LarghezzaFinestra, AltezzaFinestra);
}

void TMainForm::completa()
{
    if (completata_)
        return;
    completata_ = true;
    CaricaRisorseEditor();
    InstallaAccessibilita();

    auto* superficie = new Superficie(this);
    superficie->setObjectName(QStringLiteral("Superficie"));
    setCentralWidget(superficie);
    auto* colonna = new QVBoxLayout(superficie);
    colonna->setContentsMargins(0, 0, 0, 0);
    // One pixel of the surface shows between its three parts: a paint of the whole window
    // reaches it, while the opaque parts keep their own repaints (typing) away from it.
    colonna->setSpacing(1);

    costruisciMenu();
    costruisciBarraStrumenti();
    costruisciTaccuini();
    costruisciBarraStato();
    auto* area = new AreaPagine;
    area->setObjectName(QStringLiteral("AreaPagine"));
    area->setWidget(TabbedNotebook1);
    areaPagine_ = area;
    colonna->addWidget(Panel1);
    colonna->addWidget(areaPagine_, 1);
    colonna->addWidget(Panel2);
    impostaOrdineTabulazione();

    // Every control carries a help context; 0 where none is given.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->property(ProprietaContestoAiuto).isValid())
            contesto(w, 0);
    }

    connect(&documento_, &DocumentoScheda::indicatoreCambiato, Status3, &QLabel::setText);
    Status3->setText(documento_.indicatore());

    FormCreate();
}

void TMainForm::setVisible(bool visibile)
{
    if (visibile)
        completa();
    QMainWindow::setVisible(visibile);
}

TMainForm::~TMainForm()
{
    aiuto_.esci();
}

void TMainForm::FormCreate()
{
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &TMainForm::aggiornaSuggerimento);
    SetMaxLen();
    DisableModifica();
    larghezzaMinima_ = LarghezzaFinestra;
    altezzaMinima_ = AltezzaFinestra;
    applicaDimensioneMinima();
}

// The minimum is for the outer size; Qt's is for the client area, so the frame (known only
// once the window manager has framed the window) is taken off. On a screen smaller than that
// the window may be as small as the screen: its pages then keep the size they have in a window
// just opened, and scroll; so the memos keep the width their lines are made at.
void TMainForm::applicaDimensioneMinima()
{
    const QMargins m = cornice();
    const QSize minima = QSize(larghezzaMinima_, altezzaMinima_).shrunkBy(m).expandedTo({0, 0});
    QSize spazio = minima;
    if (const QScreen* s = screen())
        spazio = s->availableGeometry().size().shrunkBy(m).expandedTo({0, 0});
    setMinimumSize(minima.boundedTo(spazio));
    // The rest of the window is measured once it is laid out, that is once it shows.
    if (!areaPagine_ || !isVisible())
        return;
    QSize pagine(0, 0);
    if (spazio.width() < minima.width() || spazio.height() < minima.height())
        pagine = QSize(LarghezzaFinestra, AltezzaFinestra - (height() - areaPagine_->height()));
    TabbedNotebook1->setMinimumSize(pagine.expandedTo({0, 0}));
    static_cast<AreaPagine*>(areaPagine_)->adattaLarghezza();
}

QMargins TMainForm::cornice() const
{
    const QRect interno = geometry();
    const QRect esterno = frameGeometry();
    return {interno.left() - esterno.left(), interno.top() - esterno.top(),
            esterno.right() - interno.right(), esterno.bottom() - interno.bottom()};
}

void TMainForm::collocaConLaCornice()
{
    if (collocazione_ == Collocazione::Fatta || !isVisible())
        return;
    const QMargins m = cornice();
    // Not framed yet; with no window manager, never: then the place was right as it was.
    if (m.isNull())
        return;
    const Collocazione collocazione = std::exchange(collocazione_, Collocazione::Fatta);
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QSize minima = QSize(LarghezzaFinestra, AltezzaFinestra).shrunkBy(m);
    const QRect r = collocazione == Collocazione::Iniziale
                        ? PostoIniziale(size(), m, PosizioneDiProgetto, s->geometry(), area, minima)
                        : RettangoloNelloSchermo(frameGeometry(), m, area,
                                                 minima.boundedTo(area.size().shrunkBy(m)), false);
    if (r == frameGeometry())
        return;
    resize(r.size().shrunkBy(m));
    move(r.topLeft());
}

void TMainForm::showEvent(QShowEvent* evento)
{
    QMainWindow::showEvent(evento);
    applicaDimensioneMinima();
    collocaConLaCornice();
}

void TMainForm::moveEvent(QMoveEvent* evento)
{
    QMainWindow::moveEvent(evento);
    applicaDimensioneMinima();
    collocaConLaCornice();
}

void TMainForm::costruisciMenu()
{
    QMenuBar* barra = menuBar();
    barra->setObjectName(QStringLiteral("MainMenu1"));

    auto menu = [&](QMenu*& m, const char* nome, const QString& testo) {
        m = barra->addMenu(testo);
        m->setObjectName(QString::fromLatin1(nome));
        m->menuAction()->setObjectName(QString::fromLatin1(nome));
        contesto(m->menuAction(), 30);
        contesto(m, 30);
    };
    auto voce = [&](QMenu* m, QAction*& a, const char* nome, const QString& testo,
                    void (TMainForm::*gestore)()) {
        a = m->addAction(testo);
        a->setObjectName(QString::fromLatin1(nome));
        contesto(a, 0);
        connect(a, &QAction::triggered, this, gestore);
    };
    auto separatore = [&](QMenu* m, QAction*& a, const char* nome) {
        a = m->addSeparator();
        a->setObjectName(QString::fromLatin1(nome));
        contesto(a, 0);
    };

    menu(File1, "File1", QStringLiteral("&File"));
    voce(File1, Nuovo1, "Nuovo1", QStringLiteral("&Nuovo"), &TMainForm::Nuovo1Click);
    voce(File1, Apri1, "Apri1", QStringLiteral("&Apri..."), &TMainForm::Apri1Click);
    voce(File1, Salva1, "Salva1", QStringLiteral("Sal&va"), &TMainForm::Salva1Click);
    voce(File1, Salvacon1, "Salvacon1", QStringLiteral("Salva &con nome..."),
         &TMainForm::Salvacon1Click);
    separatore(File1, N1, "N1");
    voce(File1, Stampa1, "Stampa1", QStringLiteral("&Stampa..."), &TMainForm::Stampa1Click);
    voce(File1, Anteprima1, "Anteprima1", QStringLiteral("An&teprima di stampa..."),
         &TMainForm::Anteprima1Click);
    separatore(File1, N2, "N2");
    voce(File1, Esci1, "Esci1", QStringLiteral("&Esci"), &TMainForm::Esci1Click);
    // The keys every desktop editor has for these; the menu shows them beside the entries.
    Nuovo1->setShortcut(QKeySequence::New);
    Apri1->setShortcut(QKeySequence::Open);
    Salva1->setShortcut(QKeySequence::Save);
    Stampa1->setShortcut(QKeySequence::Print);

    menu(Modifica1, "Modifica1", QStringLiteral("&Modifica"));
    voce(Modifica1, Taglia1, "Taglia1", QStringLiteral("&Taglia"), &TMainForm::Taglia1Click);
    voce(Modifica1, Copia1, "Copia1", QStringLiteral("&Copia"), &TMainForm::Copia1Click);
    voce(Modifica1, Incolla1, "Incolla1", QStringLiteral("&Incolla"), &TMainForm::Incolla1Click);
    voce(Modifica1, Selezionatutto1, "Selezionatutto1", QStringLiteral("&Seleziona tutto"),
         &TMainForm::Selezionatutto1Click);

    menu(Visualizza1, "Visualizza1", QStringLiteral("&Visualizza"));
    voce(Visualizza1, Scuola1, "Scuola1", QStringLiteral("&Scuola"), &TMainForm::Scuola1Click);
    voce(Visualizza1, Autori1, "Autori1", QStringLiteral("&Autori"), &TMainForm::Autori1Click);
    voce(Visualizza1, Discipline1, "Discipline1", QStringLiteral("&Discipline"),
         &TMainForm::Discipline1Click);
    voce(Visualizza1, Descrizione1, "Descrizione1", QStringLiteral("Des&crizione"),
         &TMainForm::Descrizione1Click);
    voce(Visualizza1, HardSoft1, "HardSoft1", QStringLiteral("&Hard&&Soft"),
         &TMainForm::HardSoft1Click);
    voce(Visualizza1, Commenti1, "Commenti1", QStringLiteral("Co&mmenti"),
         &TMainForm::Commenti1Click);

    menu(Aiuto1, "Aiuto1", QStringLiteral("&Aiuto"));
    voce(Aiuto1, Aiuto2, "Aiuto2", QStringLiteral("&Aiuto..."), &TMainForm::Aiuto2Click);
    voce(Aiuto1, Informazioni1, "Informazioni1", QStringLiteral("&Informazioni..."),
         &TMainForm::Informazioni1Click);
}

void TMainForm::costruisciBarraStrumenti()
{
    Panel1 = new QFrame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setFixedHeight(36);
    Panel1->setAutoFillBackground(true);
    Panel1->setFont(carattere("System", 16));
    auto* riga = new QHBoxLayout(Panel1);
    riga->setContentsMargins(2, 2, 2, 2);
    riga->setSpacing(0);

    struct Pulsante {
        QToolButton*& membro;
        const char* nome;
        const char* icona; // resource name, or null for a caption face
        const char* testo; // caption face
        const char* hint;
        bool nuovoGruppo;
        void (TMainForm::*gestore)();
    };
    const Pulsante pulsanti[] = {
        {SpeedButton1, "SpeedButton1", "esci", nullptr, "Esci |", false, &TMainForm::Esci1Click},
        {SpeedButton2, "SpeedButton2", "apri", nullptr, "Apri |", true, &TMainForm::Apri1Click},
        {SpeedButton3, "SpeedButton3", "salva", nullptr, "Salva |", false, &TMainForm::Salva1Click},
        {SpeedButton4, "SpeedButton4", "stampa", nullptr, "Stampa |", true,
         &TMainForm::Stampa1Click},
        {SpeedButton8, "SpeedButton8", "taglia", nullptr, "Taglia |", true,
         &TMainForm::Taglia1Click},
        {SpeedButton9, "SpeedButton9", "copia", nullptr, "Copia |", false, &TMainForm::Copia1Click},
        {SpeedButton10, "SpeedButton10", "incolla", nullptr, "Incolla |", false,
         &TMainForm::Incolla1Click},
        {SpeedButton5, "SpeedButton5", nullptr, "<<", "Primo paragrafo | Vai al primo paragrafo",
         true, &TMainForm::PrimoParagrafo},
        {SpeedButton6, "SpeedButton6", nullptr, "<",
         "Paragrafo precedente | Vai al paragrafo precedente", false, &TMainForm::PrecParagrafo},
        {SpeedButton7, "SpeedButton7", nullptr, ">",
         "Prossimo paragrafo | Vai al prossimo paragrafo", false, &TMainForm::ProssimoParagrafo},
    };
    for (const Pulsante& p : pulsanti) {
        if (p.nuovoGruppo)
            riga->addSpacing(6);
        auto* b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(p.nome));
        b->setFixedSize(31, 31);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        if (p.icona) {
            b->setIcon(IconaPng(QStringLiteral(":/icone/%1.png").arg(QLatin1String(p.icona))));
            b->setIconSize(QSize(16, 16));
        } else {
            b->setText(QString::fromLatin1(p.testo));
        }
        ImpostaSuggerimento(b, QString::fromUtf8(p.hint), true);
        // A picture says nothing to a screen reader: the tooltip's words name the button.
        if (p.icona)
            b->setAccessibleName(DividiSuggerimento(QString::fromUtf8(p.hint)).breve.trimmed());
        connect(b, &QToolButton::clicked, this, p.gestore);
        riga->addWidget(b);
        p.membro = b;
    }
    riga->addStretch(1);
}

void TMainForm::costruisciBarraStato()
{
    Panel2 = new QFrame;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setFixedHeight(36);
    // The cells' black text on their light face, and the bar around them in the same face.
    UsaColoriChiari(Panel2);
    auto* riga = new QHBoxLayout(Panel2);
    riga->setContentsMargins(2, 2, 2, 2);
    riga->setSpacing(0);

    const QFont arial = carattere("Arial", 15);

    Status1 = new QLabel(Panel2);
    Status1->setObjectName(QStringLiteral("Status1"));
    Status1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Status1->setLineWidth(1);
    Status1->setFont(arial);
    Status1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* dentro = new QHBoxLayout(Status1);
    dentro->setContentsMargins(0, 0, 0, 0);
    Gauge1 = new TGauge(Status1);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setFont(arial);
    Gauge1->setProgress(25);
    Gauge1->hide();
    dentro->addWidget(Gauge1);
    riga->addWidget(Status1, 1);

    Status2 = new QFrame(Panel2);
    Status2->setObjectName(QStringLiteral("Status2"));
    Status2->setFrameStyle(QFrame::NoFrame);
    Status2->setFixedWidth(174);
    Status2->setFont(arial);
    auto* destra = new QHBoxLayout(Status2);
    destra->setContentsMargins(0, 0, 0, 0);
    destra->setSpacing(0);
    Status3 = new QLabel(Status2);
    Status3->setObjectName(QStringLiteral("Status3"));
    Status3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Status3->setFixedWidth(70);
    Status3->setAlignment(Qt::AlignCenter);
    destra->addWidget(Status3);
    Status4 = new QFrame(Status2);
    Status4->setObjectName(QStringLiteral("Status4"));
    Status4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* logo = new QHBoxLayout(Status4);
    logo->setContentsMargins(0, 0, 0, 0);
    logo->addStretch(1);
    Image1 = new QLabel(Status4);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(100, 30);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(ImmaginePng(QStringLiteral(":/icone/logo.png")));
    logo->addWidget(Image1);
    destra->addWidget(Status4, 1);
    riga->addWidget(Status2);
}

void TMainForm::costruisciTaccuini()
{
    const QFont schede = carattere("MS Sans Serif", 11);
    auto taccuino = [&](TTabbedNotebook*& t, const char* nome) {
        t = new TTabbedNotebook;
        t->setObjectName(QString::fromLatin1(nome));
        t->setAutoFillBackground(true);
        return t;
    };
    taccuino(TabbedNotebook1, "TabbedNotebook1");
    QFont arial = carattere("Arial", 15);
    TabbedNotebook1->setFont(arial);
    // Black text, and with it the light faces and white fields it was designed on.
    UsaColoriChiari(TabbedNotebook1);
    contesto(TabbedNotebook1, 2);
    TabbedNotebook1->tabBar()->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    taccuino(TabbedNotebook2, "TabbedNotebook2");
    contesto(TabbedNotebook2, 2);
    taccuino(TabbedNotebook3, "TabbedNotebook3");

    costruisciCampi();

    auto paginaCon = [](QWidget* contenuto) {
        auto* pagina = new QWidget;
        auto* l = new QVBoxLayout(pagina);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(contenuto);
        return pagina;
    };
    QWidget* dati = paginaCon(TabbedNotebook2);
    contesto(dati, 2);
    QWidget* descrizione = paginaCon(TabbedNotebook3);
    TabbedNotebook1->addTab(dati, QStringLiteral("1 - Dati"));
    TabbedNotebook1->addTab(descrizione, QStringLiteral("2 - Descrizione"));
    TabbedNotebook1->addTab(costruisciPaginaMemo(Campo::MCommenti, "Panel5", "Label8"),
                            paginaDi(Campo::MCommenti));

    TabbedNotebook2->addTab(costruisciPaginaScuola(), paginaDi(Campo::CBTipo));
    TabbedNotebook2->addTab(costruisciPaginaAutori(), paginaDi(Campo::ETitolo));
    TabbedNotebook2->addTab(costruisciPaginaDiscipline(), paginaDi(Campo::CBDisciplina1));

    TabbedNotebook3->addTab(costruisciPaginaMemo(Campo::MDescriz, "Panel4", "Label7"),
                            paginaDi(Campo::MDescriz));
    TabbedNotebook3->addTab(costruisciPaginaMemo(Campo::MHardware, "Panel3", "Label6"),
                            paginaDi(Campo::MHardware));

    for (TTabbedNotebook* t : {TabbedNotebook1, TabbedNotebook2, TabbedNotebook3}) {
        t->tabBar()->setFont(schede);
        t->setCurrentIndex(0);
    }
}

QWidget* TMainForm::costruisciPaginaMemo(Campo c, const char* nomePannello,
                                         const char* nomeEtichetta)
{
    auto* memo = static_cast<TMemo*>(campo(c));
    const QString testo = DaCp1252(VoceDi(c).etichetta);
    auto* pagina = new QWidget;
    auto* colonna = new QVBoxLayout(pagina);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    auto* pannello = new QFrame(pagina);
    pannello->setObjectName(QString::fromLatin1(nomePannello));
    pannello->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pannello->setFixedHeight(31);
    auto* riga = new QHBoxLayout(pannello);
    riga->setContentsMargins(6, 0, 6, 0);
    auto* etichetta = new QLabel(testo, pannello);
    etichetta->setObjectName(QString::fromLatin1(nomeEtichetta));
    riga->addWidget(etichetta);
    colonna->addWidget(pannello);
    colonna->addWidget(memo, 1);
    memo->setAccessibleName(testo);
    return pagina;
}

bool TMainForm::FormCloseQuery()
{
    return documento_.FormCloseQuery();
}

void TMainForm::closeEvent(QCloseEvent* evento)
{
    evento->setAccepted(documento_.consentiChiusura());
    if (evento->isAccepted() && impostazioni_ && !isMaximized() && !isFullScreen())
        impostazioni_->ricordaPostoFinestra({pos(), size()});
}

void TMainForm::usaImpostazioni(Impostazioni* impostazioni)
{
    impostazioni_ = impostazioni;
    documento_.usaImpostazioni(impostazioni);
    if (!impostazioni_)
        return;
    const auto posto = impostazioni_->postoFinestra();
    const QSize dimensione = posto ? posto->dimensione : size();
    const QSize minima(LarghezzaFinestra, AltezzaFinestra);
    QScreen* schermo = QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    QMargins m = cornice();
    if (!impostazioni_->posizioniDate()) {
        // The platform places the window, on an output that keeps no room for panels; a title
        // bar it draws itself is not known before, but it is there.
        if (m.isNull())
            m.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
        const auto d = DimensioneSullUscita(dimensione, schermo->geometry().size(), m, minima);
        resize(d.dimensione);
        if (d.massimizzata)
            setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // Before the window manager has framed the window its frame is not known: the place is
    // chosen without it now and again with it once the window shows.
    QRect r;
    if (posto && posto->posizione) {
        QList<QRect> schermi;
        for (const QScreen* s : QGuiApplication::screens())
            schermi.append(s->availableGeometry());
        r = PostoSulloSchermo(QRect(*posto->posizione, dimensione), m, minima.shrunkBy(m), schermi);
        collocazione_ = Collocazione::Ricordata;
    } else {
        r = PostoIniziale(dimensione, m, PosizioneDiProgetto, schermo->geometry(),
                          schermo->availableGeometry(), minima.shrunkBy(m));
        collocazione_ = Collocazione::Iniziale;
    }
    resize(r.size().shrunkBy(m));
    move(r.topLeft());
}

void TMainForm::Aiuto2Click()
{
    aiuto_.contenuto();
}
void TMainForm::Informazioni1Click()
{
    dialoghi_.informazioni(this);
}

} // namespace vendrisa
