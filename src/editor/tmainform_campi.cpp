// The card's fields: built from the catalogue, placed on their pages, read and set.

#include "tmainform.h"

#include "accessibilita.h"
#include "card/catalogo.h"
#include "card/qt/testo_qt.h"
#include "editor/widgets/menu_contestuale.h"
#include "editor/widgets/presenza.h"
#include "editor/widgets/tmaskedit.h"
#include "editor/widgets/tmemo.h"
#include "editor/widgets/ttabbednotebook.h"
#include "editor/widgets/tvalidatore.h"
#include "suggerimenti.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace vendrisa
{

namespace
{

// f runs when the text the signal brings differs from the one last seen. A keystroke or a
// paste the field refuses whole still comes with a change signal carrying the old text, and
// that is no change of the card.
template <typename Widget>
void CollegaSeCambia(Widget* w, void (Widget::*segnale)(const QString&), const QString& iniziale,
                     QObject* contesto, const std::function<void()>& f)
{
    auto ultimo = std::make_shared<QString>(iniziale);
    QObject::connect(w, segnale, contesto, [ultimo, f](const QString& testo) {
        if (testo == *ultimo)
            return;
        *ultimo = testo;
        f();
    });
}

std::string Byte(const QString& testo)
{
    // The fields refuse what a card cannot hold, so this only guards against a slip.
    std::optional<std::string> b = ACp1252(testo);
    if (!b)
        throw std::runtime_error("Carattere non rappresentabile nella scheda");
    return *b;
}

// A combo box gives its name to the line edit inside it too, which is what takes the focus: a
// screen reader would otherwise announce only the text in it.
void nomeAccessibile(QWidget* campo, const QString& nome)
{
    campo->setAccessibleName(nome);
    if (auto* cb = qobject_cast<QComboBox*>(campo); cb && cb->lineEdit())
        cb->lineEdit()->setAccessibleName(nome);
}

QLabel* etichetta(const char* nome, const QString& testo, QWidget* campo = nullptr)
{
    auto* l = new QLabel(testo);
    l->setObjectName(QString::fromLatin1(nome));
    if (campo) {
        l->setBuddy(campo);
        nomeAccessibile(campo, testo);
    }
    return l;
}

// The label of a field, with the caption the catalogue gives it; the field's accessible name
// says whose it is where the caption alone does not.
QLabel* etichettaCampo(const char* nome, Campo c, QWidget* campo)
{
    QLabel* l = etichetta(nome, DaCp1252(VoceDi(c).etichetta), campo);
    nomeAccessibile(campo, DaCp1252(EtichettaVisibile(c)));
    return l;
}

// One row of a page: the widgets left to right, each with its stretch factor.
void riga(QVBoxLayout* colonna, std::initializer_list<std::pair<QWidget*, int>> elementi)
{
    auto* r = new QHBoxLayout;
    r->setSpacing(6);
    for (const auto& [w, allungamento] : elementi)
        r->addWidget(w, allungamento);
    colonna->addLayout(r);
}

QVBoxLayout* colonnaPagina(QWidget* pagina)
{
    auto* c = new QVBoxLayout(pagina);
    c->setContentsMargins(8, 8, 8, 8);
    c->setSpacing(8);
    return c;
}

void ordineTabulazione(std::initializer_list<QWidget*> ordine)
{
    QWidget* prima = nullptr;
    for (QWidget* w : ordine) {
        if (prima)
            QWidget::setTabOrder(prima, w);
        prima = w;
    }
}

} // namespace

// What the window does with a field of one kind: build it, read it into the card, set it
// from the card, clear it, connect it, limit it. The catalogue says which kind each field is
// and gives the values (limit, mask, list, whether a change marks the card modified).
struct TMainForm::Adattatore {
    QWidget* (*crea)(const VoceCatalogo& voce);
    void (*leggi)(const QWidget* w, Campo c, Scheda& s);
    void (*imposta)(QWidget* w, Campo c, const Scheda& s);
    void (*cancella)(QWidget* w);
    // The signal a change of the content comes with.
    void (*collegaCambio)(QWidget* w, QObject* contesto, const std::function<void()>& f);
    // Entry, leave and the field's own warnings.
    void (*collega)(TMainForm& finestra, QWidget* w, const VoceCatalogo& voce);
    // The catalogue's typing limit.
    void (*limita)(TMainForm& finestra, QWidget* w, const VoceCatalogo& voce);
};

const TMainForm::Adattatore& TMainForm::adattatore(TipoCampo tipo)
{
    // Entry and leave of a field that tells neither itself.
    static const auto sentinella = [](TMainForm& f, QWidget* w) {
        auto* s = new SentinellaCampo(w);
        connect(s, &SentinellaCampo::entrata, &f, &TMainForm::EnableModifica);
        connect(s, &SentinellaCampo::uscita, &f, &TMainForm::DisableModifica);
    };
    // The length and code page filter of a single-line field (0, CBTipo: no length limit).
    static const auto validatore = [](TMainForm& f, QWidget* w, const VoceCatalogo& voce) {
        auto* v = new ValidatoreCampo(voce.lunghezzaMassima, w);
        connect(v, &ValidatoreCampo::nonMemorizzabile, &f, &TMainForm::avvisoNonMemorizzabile);
        return v;
    };
    static const Adattatore edit{
        [](const VoceCatalogo&) -> QWidget* { return new QLineEdit; },
        [](const QWidget* w, Campo c, Scheda& s) {
            s.valore(c) = Byte(static_cast<const QLineEdit*>(w)->text());
        },
        [](QWidget* w, Campo c, const Scheda& s) {
            static_cast<QLineEdit*>(w)->setText(DaCp1252(s.valore(c)));
        },
        [](QWidget* w) { static_cast<QLineEdit*>(w)->setText(QString()); },
        [](QWidget* w, QObject* contesto, const std::function<void()>& f) {
            auto* e = static_cast<QLineEdit*>(w);
            CollegaSeCambia(e, &QLineEdit::textChanged, e->text(), contesto, f);
        },
        [](TMainForm& f, QWidget* w, const VoceCatalogo&) { sentinella(f, w); },
        [](TMainForm& f, QWidget* w, const VoceCatalogo& voce) {
            static_cast<QLineEdit*>(w)->setValidator(validatore(f, w, voce));
        },
    };
    static const Adattatore maschera{
        [](const VoceCatalogo& voce) -> QWidget* { return new TMaskEdit(voce.maschera); },
        [](const QWidget* w, Campo c, Scheda& s) {
            s.valore(c) = static_cast<const TMaskEdit*>(w)->valore();
        },
        [](QWidget* w, Campo c, const Scheda& s) {
            static_cast<TMaskEdit*>(w)->impostaValore(s.valore(c));
        },
        [](QWidget* w) { static_cast<TMaskEdit*>(w)->impostaValore(std::string()); },
        [](QWidget* w, QObject* contesto, const std::function<void()>& f) {
            connect(static_cast<TMaskEdit*>(w), &TMaskEdit::cambiato, contesto, f);
        },
        [](TMainForm& f, QWidget* w, const VoceCatalogo&) {
            auto* me = static_cast<TMaskEdit*>(w);
            connect(me, &TMaskEdit::entrata, &f, &TMainForm::EnableModifica);
            connect(me, &TMaskEdit::uscita, &f, &TMainForm::DisableModifica);
            // The refocus after a refused leave enables the commands again, once the field
            // the user clicked has disabled them.
            connect(me, &TMaskEdit::ripresa, &f, &TMainForm::EnableModifica);
            connect(me, &TMaskEdit::erroreValidazione, &f,
                    [&f](const QString& messaggio) { f.dialoghi_.errore(&f, messaggio); });
            connect(me, &TMaskEdit::nonMemorizzabile, &f, &TMainForm::avvisoNonMemorizzabile);
        },
        [](TMainForm&, QWidget*, const VoceCatalogo&) {}, // a mask's length is its limit
    };
    static const Adattatore combo{
        [](const VoceCatalogo& voce) -> QWidget* {
            auto* cb = new QComboBox;
            SegnaComboConEtichetta(cb);
            cb->setEditable(true);
            cb->setInsertPolicy(QComboBox::NoInsert); // Return adds no entry
            cb->setCompleter(nullptr);                // typed text is taken as typed
            for (const std::string& valore : ValoriDi(voce.lista))
                cb->addItem(DaCp1252(valore));
            cb->setCurrentIndex(-1);
            return cb;
        },
        [](const QWidget* w, Campo c, Scheda& s) {
            s.valore(c) = Byte(static_cast<const QComboBox*>(w)->currentText());
        },
        [](QWidget* w, Campo c, const Scheda& s) {
            static_cast<QComboBox*>(w)->setEditText(DaCp1252(s.valore(c)));
        },
        [](QWidget* w) { static_cast<QComboBox*>(w)->setEditText(QString()); },
        [](QWidget* w, QObject* contesto, const std::function<void()>& f) {
            auto* c = static_cast<QComboBox*>(w);
            CollegaSeCambia(c, &QComboBox::editTextChanged, c->currentText(), contesto, f);
        },
        [](TMainForm&, QWidget*, const VoceCatalogo&) {},
        [](TMainForm& f, QWidget* w, const VoceCatalogo& voce) {
            static_cast<QComboBox*>(w)->setValidator(validatore(f, w, voce));
        },
    };
    static const Adattatore memo{
        [](const VoceCatalogo& voce) -> QWidget* { return new TMemo(voce.lunghezzaMassima); },
        [](const QWidget* w, Campo c, Scheda& s) {
            s.righe(c) = static_cast<const TMemo*>(w)->righe();
        },
        [](QWidget* w, Campo c, const Scheda& s) {
            static_cast<TMemo*>(w)->impostaRighe(s.righe(c));
        },
        [](QWidget* w) { static_cast<TMemo*>(w)->cancella(); },
        [](QWidget* w, QObject* contesto, const std::function<void()>& f) {
            connect(static_cast<TMemo*>(w), &TMemo::cambiato, contesto, f);
        },
        [](TMainForm& f, QWidget* w, const VoceCatalogo& voce) {
            // Each memo has handlers of its own: the gauge follows the memo being edited.
            struct Gestori {
                Campo campo;
                void (TMainForm::*cambio)();
                void (TMainForm::*entrata)();
                void (TMainForm::*uscita)();
            };
            static const Gestori gestori[] = {
                {Campo::MDescriz, &TMainForm::MDescrizChange, &TMainForm::MDescrizEnter,
                 &TMainForm::MDescrizExit},
                {Campo::MHardware, &TMainForm::MHardwareChange, &TMainForm::MHardwareEnter,
                 &TMainForm::MHardwareExit},
                {Campo::MCommenti, &TMainForm::MCommentiChange, &TMainForm::MCommentiEnter,
                 &TMainForm::MCommentiExit},
            };
            auto* m = static_cast<TMemo*>(w);
            for (const Gestori& g : gestori) {
                if (g.campo != voce.campo)
                    continue;
                connect(m, &TMemo::cambiato, &f, g.cambio);
                connect(m, &TMemo::entrata, &f, g.entrata);
                connect(m, &TMemo::uscita, &f, g.uscita);
            }
            connect(m, &TMemo::nonMemorizzabile, &f, &TMainForm::avvisoNonMemorizzabile);
        },
        [](TMainForm&, QWidget* w, const VoceCatalogo& voce) {
            static_cast<TMemo*>(w)->setLunghezzaMassima(voce.lunghezzaMassima);
        },
    };
    switch (tipo) {
    case TipoCampo::Edit:
        return edit;
    case TipoCampo::MaskedEdit:
        return maschera;
    case TipoCampo::Combo:
        return combo;
    case TipoCampo::Memo:
        break;
    }
    return memo;
}

void TMainForm::costruisciCampi()
{
    for (const VoceCatalogo& voce : Catalogo()) {
        QWidget* w = adattatore(voce.tipo).crea(voce);
        w->setObjectName(QString::fromLatin1(voce.nome));
        w->setProperty(ProprietaContestoAiuto, voce.contestoAiuto);
        if (voce.hint && *voce.hint)
            ImpostaSuggerimento(w, DaCp1252(voce.hint), true);
        campi_[static_cast<size_t>(indice(voce.campo))] = w;
    }

    auto edit = [this](Campo c) { return static_cast<QLineEdit*>(campo(c)); };
    auto maschera = [this](Campo c) { return static_cast<TMaskEdit*>(campo(c)); };
    auto combo = [this](Campo c) { return static_cast<QComboBox*>(campo(c)); };
    auto memo = [this](Campo c) { return static_cast<TMemo*>(campo(c)); };
    ETitolo = edit(Campo::ETitolo);
    MECodice = maschera(Campo::MECodice);
    CBTipo = combo(Campo::CBTipo);
    ENomes = edit(Campo::ENomes);
    EIndirizzo = edit(Campo::EIndirizzo);
    MECap = maschera(Campo::MECap);
    EComune = edit(Campo::EComune);
    MEProv = maschera(Campo::MEProv);
    METel = maschera(Campo::METel);
    EEmails = edit(Campo::EEmails);
    EUrls = edit(Campo::EUrls);
    EUrle = edit(Campo::EUrle);
    ENomec = edit(Campo::ENomec);
    ECognomec = edit(Campo::ECognomec);
    EEmailc = edit(Campo::EEmailc);
    EAltri = edit(Campo::EAltri);
    EClassi = edit(Campo::EClassi);
    ECollaboraz = edit(Campo::ECollaboraz);
    CBDisciplina1 = combo(Campo::CBDisciplina1);
    CBDisciplina2 = combo(Campo::CBDisciplina2);
    CBDisciplina3 = combo(Campo::CBDisciplina3);
    CBDIsciplina4 = combo(Campo::CBDIsciplina4);
    CBDisciplina5 = combo(Campo::CBDisciplina5);
    CBDisciplina6 = combo(Campo::CBDisciplina6);
    MDescriz = memo(Campo::MDescriz);
    MHardware = memo(Campo::MHardware);
    MCommenti = memo(Campo::MCommenti);

    collegaCampi();
}

void TMainForm::collegaCampi()
{
    for (const VoceCatalogo& voce : Catalogo()) {
        const Adattatore& a = adattatore(voce.tipo);
        QWidget* w = campo(voce.campo);
        // A memo's own change handler marks the card; a change that marks nothing still
        // withdraws a close allowed before it, which would drop it unasked.
        if (!voce.segnaModifiche)
            a.collegaCambio(w, this, [this] { documento_.ritiraChiusura(); });
        else if (voce.tipo != TipoCampo::Memo)
            a.collegaCambio(w, this, [this] { OnModifiche(); });
        a.collega(*this, w, voce);
        MenuContestuale::installa(w);
    }
}

void TMainForm::SetMaxLen()
{
    for (const VoceCatalogo& voce : Catalogo())
        adattatore(voce.tipo).limita(*this, campo(voce.campo), voce);
}

QWidget* TMainForm::costruisciPaginaScuola()
{
    auto* pagina = new QWidget;
    QVBoxLayout* c = colonnaPagina(pagina);
    BCopia = new QPushButton(QStringLiteral("Copia da..."));
    BCopia->setObjectName(QStringLiteral("BCopia"));
    BCopia->setFixedSize(71, 28);
    // At the page's 15 px the caption is wider than the button's inside.
    QFont piccolo = BCopia->font();
    piccolo.setPixelSize(13);
    BCopia->setFont(piccolo);
    BCopia->setAutoDefault(false);
    BCopia->setProperty(ProprietaContestoAiuto, 32);
    ImpostaSuggerimento(BCopia,
                        QStringLiteral("Copia i dati di scuola da file | I dati della scuola "
                                       "possono essere presi da un altro file..."),
                        true);
    connect(BCopia, &QPushButton::clicked, this, &TMainForm::BCopiaClick);

    riga(c, {{BCopia, 0},
             {etichettaCampo("Label1", Campo::CBTipo, CBTipo), 0},
             {CBTipo, 1},
             {etichettaCampo("Nome", Campo::ENomes, ENomes), 0},
             {ENomes, 4}});
    riga(c, {{etichettaCampo("Indirizzo", Campo::EIndirizzo, EIndirizzo), 0}, {EIndirizzo, 1}});
    riga(c, {{etichettaCampo("CAP", Campo::MECap, MECap), 0},
             {MECap, 1},
             {etichettaCampo("Comune", Campo::EComune, EComune), 0},
             {EComune, 3},
             {etichettaCampo("Prov", Campo::MEProv, MEProv), 0},
             {MEProv, 0},
             {etichettaCampo("Tel", Campo::METel, METel), 0},
             {METel, 2}});
    riga(c, {{etichettaCampo("emails", Campo::EEmails, EEmails), 0}, {EEmails, 1}});
    riga(c, {{etichettaCampo("urls", Campo::EUrls, EUrls), 0},
             {etichetta("Label9", QStringLiteral("http://")), 0},
             {EUrls, 1}});
    c->addStretch(1);
    MEProv->setFixedWidth(MEProv->fontMetrics().horizontalAdvance(QStringLiteral("MMM")) + 12);
    return pagina;
}

QWidget* TMainForm::costruisciPaginaAutori()
{
    auto* pagina = new QWidget;
    QVBoxLayout* c = colonnaPagina(pagina);
    riga(c, {{etichettaCampo("Label3", Campo::ETitolo, ETitolo), 0},
             {ETitolo, 1},
             {etichettaCampo("Label5", Campo::MECodice, MECodice), 0},
             {MECodice, 0}});
    riga(c, {{etichettaCampo("urle", Campo::EUrle, EUrle), 0},
             {etichetta("Label10", QStringLiteral("http://")), 0},
             {EUrle, 1}});
    riga(c, {{etichetta("Coordinatore", QStringLiteral("Coordinatore")), 1}});
    riga(c, {{etichettaCampo("Nomec", Campo::ENomec, ENomec), 0},
             {ENomec, 1},
             {etichettaCampo("Cognomec", Campo::ECognomec, ECognomec), 0},
             {ECognomec, 1},
             {etichettaCampo("emailc", Campo::EEmailc, EEmailc), 0},
             {EEmailc, 2}});
    riga(c, {{etichettaCampo("Label2", Campo::EAltri, EAltri), 0}, {EAltri, 1}});
    riga(c, {{etichettaCampo("classi", Campo::EClassi, EClassi), 0}, {EClassi, 1}});
    riga(c, {{etichettaCampo("Collab", Campo::ECollaboraz, ECollaboraz), 0}, {ECollaboraz, 1}});
    c->addStretch(1);
    MECodice->setFixedWidth(MECodice->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")) +
                            12);
    return pagina;
}

QWidget* TMainForm::costruisciPaginaDiscipline()
{
    auto* pagina = new QWidget;
    QVBoxLayout* c = colonnaPagina(pagina);
    const QString titolo = DaCp1252(VoceDi(Campo::CBDisciplina1).etichetta);
    c->addWidget(etichetta("Label4", titolo));
    auto* griglia = new QGridLayout;
    griglia->setHorizontalSpacing(12);
    const std::array<QComboBox*, 6> discipline = {CBDisciplina1, CBDisciplina2, CBDisciplina3,
                                                  CBDIsciplina4, CBDisciplina5, CBDisciplina6};
    for (int i = 0; i < 6; ++i) {
        QComboBox* cb = discipline[static_cast<size_t>(i)];
        nomeAccessibile(
            cb, DaCp1252(EtichettaVisibile(campoDaIndice(indice(Campo::CBDisciplina1) + i))));
        griglia->addWidget(cb, i / 2, i % 2);
    }
    c->addLayout(griglia);
    c->addStretch(1);
    return pagina;
}

// Once every page sits in the window: the focus chain is per window.
void TMainForm::impostaOrdineTabulazione()
{
    ordineTabulazione(
        {CBTipo, ENomes, EIndirizzo, MECap, EComune, MEProv, METel, EEmails, EUrls, BCopia});
    ordineTabulazione(
        {ETitolo, MECodice, EUrle, ENomec, ECognomec, EEmailc, EAltri, EClassi, ECollaboraz});
    ordineTabulazione(
        {CBDisciplina1, CBDisciplina2, CBDisciplina3, CBDIsciplina4, CBDisciplina5, CBDisciplina6});
}

Scheda TMainForm::schedaCorrente() const
{
    Scheda s;
    for (const VoceCatalogo& voce : Catalogo())
        adattatore(voce.tipo).leggi(campo(voce.campo), voce.campo, s);
    return s;
}

void TMainForm::impostaDatiScuola(const DatiScuola& dati)
{
    Scheda s;
    for (int i = 0; i < NumeroCampiScuola; ++i)
        s.valore(campoDaIndice(PrimoCampoScuola + i)) = dati.valori[static_cast<size_t>(i)];
    for (int i = 0; i < NumeroCampiScuola; ++i) {
        const Campo c = campoDaIndice(PrimoCampoScuola + i);
        adattatore(VoceDi(c).tipo).imposta(campo(c), c, s);
    }
}

void TMainForm::impostaScheda(const Scheda& scheda)
{
    for (const VoceCatalogo& voce : Catalogo())
        adattatore(voce.tipo).imposta(campo(voce.campo), voce.campo, scheda);
}

void TMainForm::cancellaScheda()
{
    // Catalogue order: the single-line fields, then the three memos.
    for (const VoceCatalogo& voce : Catalogo())
        adattatore(voce.tipo).cancella(campo(voce.campo));
}

} // namespace vendrisa
