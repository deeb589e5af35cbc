// The card's fields: built from the catalogue, placed on their pages, read and set.

#include "tmainform.h"

#include "accessibilita.h"
#include "card/catalogo.h"
#include "editor/widgets/presenza.h"
#include "editor/widgets/tmaskedit.h"
#include "editor/widgets/tmemo.h"
#include "editor/widgets/ttabbednotebook.h"
#include "editor/widgets/tvalidatore.h"
#include "print/qt/testo_qt.h"
#include "suggerimenti.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <stdexcept>

namespace vendrisa
{

namespace
{

std::string Byte(const QString& testo)
{
    // The fields refuse what a card cannot hold, so this only guards against a slip.
    std::optional<std::string> b = ACp1252(testo);
    if (!b)
        throw std::runtime_error("Carattere non rappresentabile nella scheda");
    return *b;
}

QLabel* etichetta(const char* nome, const QString& testo, QWidget* campo = nullptr)
{
    auto* l = new QLabel(testo);
    l->setObjectName(QString::fromLatin1(nome));
    if (campo) {
        l->setBuddy(campo);
        campo->setAccessibleName(testo);
    }
    return l;
}

// The label of a field, with the caption the catalogue gives it; the field's accessible name
// says whose it is where the caption alone does not.
QLabel* etichettaCampo(const char* nome, Campo c, QWidget* campo)
{
    QLabel* l = etichetta(nome, DaCp1252(VoceDi(c).etichetta), campo);
    campo->setAccessibleName(DaCp1252(EtichettaVisibile(c)));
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

void TMainForm::costruisciCampi()
{
    for (const VoceCatalogo& voce : Catalogo()) {
        QWidget* w = nullptr;
        switch (voce.tipo) {
        case TipoCampo::Edit:
            w = new QLineEdit;
            break;
        case TipoCampo::MaskedEdit:
            w = new TMaskEdit(voce.maschera);
            break;
        case TipoCampo::Combo: {
            auto* cb = new QComboBox;
            SegnaComboConEtichetta(cb);
            cb->setEditable(true);
            cb->setInsertPolicy(QComboBox::NoInsert); // Return adds no entry
            cb->setCompleter(nullptr);                // typed text is taken as typed
            for (const std::string& valore : ValoriDi(voce.lista))
                cb->addItem(DaCp1252(valore));
            cb->setCurrentIndex(-1);
            w = cb;
            break;
        }
        case TipoCampo::Memo:
            w = new TMemo(voce.lunghezzaMassima);
            break;
        }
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
        QWidget* w = campo(voce.campo);
        const bool segnaModifiche = voce.campo != Campo::MECodice;
        switch (voce.tipo) {
        case TipoCampo::Edit: {
            auto* le = static_cast<QLineEdit*>(w);
            connect(le, &QLineEdit::textChanged, this, &TMainForm::OnModifiche);
            auto* sentinella = new SentinellaCampo(le);
            connect(sentinella, &SentinellaCampo::entrata, this, &TMainForm::EnableModifica);
            connect(sentinella, &SentinellaCampo::uscita, this, &TMainForm::DisableModifica);
            break;
        }
        case TipoCampo::MaskedEdit: {
            auto* me = static_cast<TMaskEdit*>(w);
            if (segnaModifiche)
                connect(me, &TMaskEdit::cambiato, this, &TMainForm::OnModifiche);
            else // not a modification, but a close allowed before it would drop it unasked
                connect(me, &TMaskEdit::cambiato, this, [this] { documento_.ritiraChiusura(); });
            connect(me, &TMaskEdit::entrata, this, &TMainForm::EnableModifica);
            connect(me, &TMaskEdit::uscita, this, &TMainForm::DisableModifica);
            // The refocus after a refused leave enables the commands again, once the field the
            // user clicked has disabled them.
            connect(me, &TMaskEdit::ripresa, this, &TMainForm::EnableModifica);
            connect(me, &TMaskEdit::erroreValidazione, this,
                    [this](const QString& messaggio) { dialoghi_.errore(this, messaggio); });
            connect(me, &TMaskEdit::nonMemorizzabile, this, &TMainForm::avvisoNonMemorizzabile);
            break;
        }
        case TipoCampo::Combo:
            connect(static_cast<QComboBox*>(w), &QComboBox::editTextChanged, this,
                    &TMainForm::OnModifiche);
            break;
        case TipoCampo::Memo:
            connect(static_cast<TMemo*>(w), &TMemo::nonMemorizzabile, this,
                    &TMainForm::avvisoNonMemorizzabile);
            break;
        }
    }
    connect(MDescriz, &TMemo::cambiato, this, &TMainForm::MDescrizChange);
    connect(MDescriz, &TMemo::entrata, this, &TMainForm::MDescrizEnter);
    connect(MDescriz, &TMemo::uscita, this, &TMainForm::MDescrizExit);
    connect(MHardware, &TMemo::cambiato, this, &TMainForm::MHardwareChange);
    connect(MHardware, &TMemo::entrata, this, &TMainForm::MHardwareEnter);
    connect(MHardware, &TMemo::uscita, this, &TMainForm::MHardwareExit);
    connect(MCommenti, &TMemo::cambiato, this, &TMainForm::MCommentiChange);
    connect(MCommenti, &TMemo::entrata, this, &TMainForm::MCommentiEnter);
    connect(MCommenti, &TMemo::uscita, this, &TMainForm::MCommentiExit);
}

void TMainForm::SetMaxLen()
{
    for (const VoceCatalogo& voce : Catalogo()) {
        QWidget* w = campo(voce.campo);
        switch (voce.tipo) {
        case TipoCampo::Edit: {
            auto* le = static_cast<QLineEdit*>(w);
            auto* v = new ValidatoreCampo(voce.lunghezzaMassima, le);
            connect(v, &ValidatoreCampo::nonMemorizzabile, this,
                    &TMainForm::avvisoNonMemorizzabile);
            le->setValidator(v);
            break;
        }
        case TipoCampo::Combo: {
            // 0 (CBTipo) sets no limit; the code page filter applies all the same.
            auto* cb = static_cast<QComboBox*>(w);
            auto* v = new ValidatoreCampo(voce.lunghezzaMassima, cb);
            connect(v, &ValidatoreCampo::nonMemorizzabile, this,
                    &TMainForm::avvisoNonMemorizzabile);
            cb->setValidator(v);
            break;
        }
        case TipoCampo::MaskedEdit:
            break; // a mask's length is its limit
        case TipoCampo::Memo:
            static_cast<TMemo*>(w)->setLunghezzaMassima(voce.lunghezzaMassima);
            break;
        }
    }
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
        cb->setAccessibleName(
            DaCp1252(EtichettaVisibile(campoDaIndice(indice(Campo::CBDisciplina1) + i))));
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
    for (const VoceCatalogo& voce : Catalogo()) {
        QWidget* w = campo(voce.campo);
        switch (voce.tipo) {
        case TipoCampo::Edit:
            s.valore(voce.campo) = Byte(static_cast<QLineEdit*>(w)->text());
            break;
        case TipoCampo::MaskedEdit:
            s.valore(voce.campo) = static_cast<TMaskEdit*>(w)->valore();
            break;
        case TipoCampo::Combo:
            s.valore(voce.campo) = Byte(static_cast<QComboBox*>(w)->currentText());
            break;
        case TipoCampo::Memo:
            s.righe(voce.campo) = static_cast<TMemo*>(w)->righe();
            break;
        }
    }
    return s;
}

void TMainForm::impostaValoreCampo(Campo c, const std::string& valore)
{
    QWidget* w = campo(c);
    switch (VoceDi(c).tipo) {
    case TipoCampo::Edit:
        static_cast<QLineEdit*>(w)->setText(DaCp1252(valore));
        break;
    case TipoCampo::MaskedEdit:
        static_cast<TMaskEdit*>(w)->impostaValore(valore);
        break;
    case TipoCampo::Combo:
        static_cast<QComboBox*>(w)->setEditText(DaCp1252(valore));
        break;
    case TipoCampo::Memo:
        break;
    }
}

void TMainForm::impostaDatiScuola(const DatiScuola& dati)
{
    for (int i = 0; i < NumeroCampiScuola; ++i)
        impostaValoreCampo(campoDaIndice(PrimoCampoScuola + i),
                           dati.valori[static_cast<size_t>(i)]);
}

void TMainForm::impostaScheda(const Scheda& scheda)
{
    for (const VoceCatalogo& voce : Catalogo()) {
        if (eMemo(voce.campo))
            static_cast<TMemo*>(campo(voce.campo))->impostaRighe(scheda.righe(voce.campo));
        else
            impostaValoreCampo(voce.campo, scheda.valore(voce.campo));
    }
}

void TMainForm::cancellaScheda()
{
    for (int i = 0; i < NumeroValori; ++i)
        impostaValoreCampo(campoDaIndice(i), std::string());
    MDescriz->cancella();
    MHardware->cancella();
    MCommenti->cancella();
}

} // namespace vendrisa
