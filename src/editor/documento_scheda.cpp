#include "documento_scheda.h"

#include "card/formato.h"
#include "impostazioni.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <utility>

namespace vendrisa
{

QString NomeSenzaCartella(const QString& percorso)
{
    int i = percorso.size() - 1;
    while (i >= 0 && percorso[i] != u'/' && percorso[i] != u'\\' && percorso[i] != u':')
        --i;
    return percorso.mid(i + 1);
}

QString DidascaliaPer(const QString& nomeFile)
{
    if (nomeFile.isEmpty())
        return QStringLiteral("Vendrisa 4.0 - Documentazione esperienze");
    return QStringLiteral("Vendrisa 4.0  - ") + NomeSenzaCartella(nomeFile);
}

namespace
{

// Qt names files in UTF-8 only: the bytes of a name that are not valid UTF-8 reach us as
// U+FFFD and can never be given back, so such a name would open or create another file.
std::string PercorsoLocale(const QString& nomeFile)
{
    const std::string percorso = QFile::encodeName(nomeFile).toStdString();
    struct stat st = {};
    if (nomeFile.contains(QChar::ReplacementCharacter) && ::lstat(percorso.c_str(), &st) != 0)
        throw ErroreIO(3, "Invalid filename: il nome del file non \xC3\xA8 UTF-8 valido");
    return percorso;
}

} // namespace

Dialoghi::OpzioniFile DocumentoScheda::opzioniFile(const QString& titolo, const QString& nome,
                                                   bool salva) const
{
    Dialoghi::OpzioniFile o;
    o.titolo = titolo;
    o.filtro = QStringLiteral("Scheda docum. *.vd4 (*.vd4)");
    o.estensione = QStringLiteral("vd4");
    const QString cartella = impostazioni_ ? impostazioni_->ultimaCartella() : QString();
    o.cartellaIniziale = cartella.isEmpty() ? QStringLiteral(".") : cartella;
    o.nomeIniziale = nome;
    o.salva = salva;
    return o;
}

void DocumentoScheda::ricordaScelto(const QString& nome)
{
    if (impostazioni_)
        impostazioni_->ricordaFileScelto(nome);
}

DocumentoScheda::DocumentoScheda(VistaScheda& vista, Dialoghi& dialoghi, QObject* parent)
    : QObject(parent), vista_(vista), dialoghi_(dialoghi)
{
}

QString DocumentoScheda::indicatore() const
{
    return modificato_ ? QStringLiteral("MOD") : QString();
}

void DocumentoScheda::impostaNomeFile(const QString& nomeFile)
{
    nomeFile_ = nomeFile;
    emit didascaliaCambiata(didascalia());
}

void DocumentoScheda::impostaModificato(bool m)
{
    if (m == modificato_)
        return;
    modificato_ = m;
    emit indicatoreCambiato(indicatore());
}

void DocumentoScheda::OnModifiche()
{
    chiusuraConsentita_ = false;
    impostaModificato(true);
    emit modificata();
}

void DocumentoScheda::ResetModifiche()
{
    chiusuraConsentita_ = false;
    impostaModificato(false);
}

Dialoghi::OpzioniFile DocumentoScheda::opzioniApri() const
{
    return opzioniFile(QStringLiteral("Apri scheda di documentazione"), ultimoNomeApri_, false);
}

// The card layer's notice that a torn card was put back before it was read or saved.
void DocumentoScheda::mostraAvviso(const std::string& avviso)
{
    if (!avviso.empty())
        dialoghi_.messaggio(vista_.padreDialoghi(), QString::fromStdString(avviso),
                            QStringLiteral("AVVERTENZA"), Dialoghi::Pulsanti::Ok,
                            Dialoghi::Icona::Avviso);
}

bool DocumentoScheda::ChiediSalvataggio()
{
    if (!modificato_)
        return true;
    switch (dialoghi_.messaggio(vista_.padreDialoghi(),
                                QStringLiteral("Vuoi salvare i dati prima di procedere?"),
                                QStringLiteral("Dati modificati"), Dialoghi::Pulsanti::SiNoAnnulla,
                                Dialoghi::Icona::Nessuna)) {
    case Dialoghi::Risposta::Si:
        return salvaConNome(); // a failure propagates and ends the command that asked
    case Dialoghi::Risposta::No:
        return true;
    default:
        return false;
    }
}

bool DocumentoScheda::salvaConNome()
{
    const QString nome = dialoghi_.nomeFile(
        vista_.padreDialoghi(),
        opzioniFile(QStringLiteral("Salva scheda di documentazione"), ultimoNomeSalva_, true));
    if (nome.isEmpty())
        return false;
    ultimoNomeSalva_ = nome;
    ricordaScelto(nome);
    const std::string percorso = PercorsoLocale(nome);
    if (QFileInfo::exists(nome)) {
        const QString domanda = QStringLiteral("Il file ") + NomeSenzaCartella(nome) +
                                QStringLiteral(" esiste già, procedo comunque?");
        if (dialoghi_.messaggio(
                vista_.padreDialoghi(), domanda, QStringLiteral("AVVISO - salva con nome"),
                Dialoghi::Pulsanti::OkAnnulla, Dialoghi::Icona::Nessuna) != Dialoghi::Risposta::Ok)
            return false;
    }
    impostaNomeFile(nome);
    // The user gave this file up to the card: a failed write leaves the card modified under
    // that name, and a later Save of it has nothing to ask.
    ultimoFile_ = ImprontaAttuale(percorso);
    ImprontaFile scritto;
    const std::string avviso = ScriviScheda(percorso, vista_.schedaCorrente(), &scritto);
    ultimoFile_ = scritto;
    ResetModifiche();
    mostraAvviso(avviso);
    return true;
}

bool DocumentoScheda::sovrascrivibile(const std::string& percorso)
{
    if (!CambiatoDa(ultimoFile_, ImprontaAttuale(percorso)))
        return true;
    const QString domanda =
        QStringLiteral("Il file ") + NomeSenzaCartella(nomeFile_) +
        QStringLiteral(" è stato modificato da un altro programma, procedo comunque?");
    return dialoghi_.messaggio(vista_.padreDialoghi(), domanda, QStringLiteral("AVVISO - salva"),
                               Dialoghi::Pulsanti::OkAnnulla,
                               Dialoghi::Icona::Nessuna) == Dialoghi::Risposta::Ok;
}

void DocumentoScheda::Salva()
{
    protetto([&] {
        if (nomeFile_.isEmpty()) {
            salvaConNome();
            return;
        }
        const std::string percorso = PercorsoLocale(nomeFile_);
        if (!sovrascrivibile(percorso))
            return; // the card stays modified
        ImprontaFile scritto;
        const std::string avviso = ScriviScheda(percorso, vista_.schedaCorrente(), &scritto);
        ultimoFile_ = scritto;
        ResetModifiche();
        mostraAvviso(avviso);
    });
}

void DocumentoScheda::SalvaConNome()
{
    protetto([&] { salvaConNome(); });
}

void DocumentoScheda::Nuovo()
{
    protetto([&] {
        if (!ChiediSalvataggio())
            return;
        vista_.cancellaScheda();
        ResetModifiche();
        impostaNomeFile(QString());
        ultimoFile_ = ImprontaFile{};
    });
}

void DocumentoScheda::Apri()
{
    protetto([&] {
        if (!ChiediSalvataggio())
            return;
        const QString nome = dialoghi_.nomeFile(vista_.padreDialoghi(), opzioniApri());
        if (nome.isEmpty())
            return;
        ricordaScelto(nome);
        ApriFile(nome);
    });
}

void DocumentoScheda::ApriFile(const QString& nome)
{
    protetto([&] {
        ultimoNomeApri_ = nome;
        impostaNomeFile(nome);
        RisultatoLettura letto;
        try {
            letto = LeggiScheda(PercorsoLocale(nome));
        } catch (const std::exception& e) {
            // The name already shows the unread file while the fields hold the old card, so
            // a later Save would overwrite it: once reported, end as after a format error.
            dialoghi_.errore(vista_.padreDialoghi(), QString::fromUtf8(e.what()));
            ResetModifiche();
            Nuovo();
            return;
        }
        mostraAvviso(letto.avviso);
        if (letto.ok()) {
            vista_.impostaScheda(letto.scheda);
            ultimoFile_ = letto.impronta;
            ResetModifiche();
            return;
        }
        dialoghi_.messaggio(vista_.padreDialoghi(),
                            QStringLiteral("Errore nel formato del file letto, lettura annullata"),
                            QStringLiteral("ERRORE in Apri"), Dialoghi::Pulsanti::Ok,
                            Dialoghi::Icona::Nessuna);
        ResetModifiche();
        Nuovo();
    });
}

void DocumentoScheda::Recupera(const Scheda& scheda, const QString& nomeFile)
{
    // The file as it is now: the card was recovered knowingly over it. A name that cannot
    // be used any more keeps the card all the same; its Save reports why.
    ImprontaFile impronta;
    try {
        if (!nomeFile.isEmpty())
            impronta = ImprontaAttuale(PercorsoLocale(nomeFile));
    } catch (const std::exception&) {
    }
    vista_.impostaScheda(scheda);
    impostaNomeFile(nomeFile);
    ultimoFile_ = impronta;
    OnModifiche();
}

void DocumentoScheda::CopiaDa()
{
    protetto([&] {
        const QString nome = dialoghi_.nomeFile(vista_.padreDialoghi(), opzioniApri());
        if (nome.isEmpty())
            return;
        ultimoNomeApri_ = nome;
        ricordaScelto(nome);
        std::string avviso;
        const DatiScuola dati = LeggiDatiScuola(PercorsoLocale(nome), &avviso);
        mostraAvviso(avviso);
        vista_.impostaDatiScuola(dati);
        OnModifiche();
        if (!dati.inizioCorretto)
            dialoghi_.messaggio(
                vista_.padreDialoghi(), QStringLiteral("Errore nel formato del file letto"),
                QStringLiteral("AVVERTENZA"), Dialoghi::Pulsanti::Ok, Dialoghi::Icona::Nessuna);
    });
}

bool DocumentoScheda::FormCloseQuery()
{
    bool chiudi = false;
    protetto([&] { chiudi = ChiediSalvataggio(); });
    // Allowed with the card still modified: the user answered No. The close that follows (the
    // session closing the window after its own question) must not ask again; any later change
    // to the card withdraws the answer.
    chiusuraConsentita_ = chiudi && modificato_;
    if (chiusuraConsentita_)
        emit modificheAbbandonate();
    return chiudi;
}

bool DocumentoScheda::consentiChiusura()
{
    const bool giaConsentita = std::exchange(chiusuraConsentita_, false);
    const bool chiudi = giaConsentita || FormCloseQuery();
    chiusuraConsentita_ = false;
    return chiudi;
}

} // namespace vendrisa
