// Document commands.

#include "tmainform.h"

#include "card/formato.h"
#include "print/qt/testo_qt.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <stdexcept>

namespace vendrisa
{

namespace
{

// Qt names files in UTF-8 only: the bytes of a name that are not valid UTF-8 reach us as
// U+FFFD and can never be given back, so such a name would open or create another file.
std::string PercorsoLocale(const QString& nomeFile)
{
    const std::string percorso = QFile::encodeName(nomeFile).toStdString();
    struct stat st {
    };
    if (nomeFile.contains(QChar::ReplacementCharacter) && ::lstat(percorso.c_str(), &st) != 0)
        throw ErroreIO(3, "Invalid filename: il nome del file non \xC3\xA8 UTF-8 valido");
    return percorso;
}

// The card layer's notice that a torn card was put back before it was read or saved.
void MostraAvviso(Dialoghi& dialoghi, QWidget* padre, const std::string& avviso)
{
    if (!avviso.empty())
        dialoghi.messaggio(padre, QString::fromStdString(avviso), QStringLiteral("AVVERTENZA"),
                           Dialoghi::Pulsanti::Ok, Dialoghi::Icona::Avviso);
}

Dialoghi::OpzioniFile opzioniScheda(const QString& titolo, const QString& nome, bool salva)
{
    Dialoghi::OpzioniFile o;
    o.titolo = titolo;
    o.filtro = QStringLiteral("Scheda docum. *.vd4 (*.vd4)");
    o.estensione = QStringLiteral("vd4");
    o.cartellaIniziale = QStringLiteral(".");
    o.nomeIniziale = nome;
    o.salva = salva;
    return o;
}

} // namespace

Dialoghi::OpzioniFile TMainForm::opzioniApri() const
{
    return opzioniScheda(QStringLiteral("Apri scheda di documentazione"), ultimoNomeApri_, false);
}

void TMainForm::OnModifiche()
{
    chiusuraConsentita_ = false;
    stato_.OnModifiche();
}
void TMainForm::ResetModifiche()
{
    chiusuraConsentita_ = false;
    stato_.ResetModifiche();
}

bool TMainForm::ChiediSalvataggio()
{
    if (!stato_.Modificato())
        return true;
    switch (dialoghi_.messaggio(this, QStringLiteral("Vuoi salvare i dati prima di procedere?"),
                                QStringLiteral("Dati modificati"), Dialoghi::Pulsanti::SiNoAnnulla,
                                Dialoghi::Icona::Nessuna)) {
    case Dialoghi::Risposta::Si:
        return SalvaConNome(); // a failure propagates and ends the command that asked
    case Dialoghi::Risposta::No:
        return true;
    default:
        return false;
    }
}

bool TMainForm::SalvaConNome()
{
    const QString nome =
        dialoghi_.nomeFile(this, opzioniScheda(QStringLiteral("Salva scheda di documentazione"),
                                               ultimoNomeSalva_, true));
    if (nome.isEmpty())
        return false;
    ultimoNomeSalva_ = nome;
    const std::string percorso = PercorsoLocale(nome);
    if (QFileInfo::exists(nome)) {
        const QString domanda = QStringLiteral("Il file ") + NomeSenzaCartella(nome) +
                                QStringLiteral(" esiste già, procedo comunque?");
        if (dialoghi_.messaggio(this, domanda, QStringLiteral("AVVISO - salva con nome"),
                                Dialoghi::Pulsanti::OkAnnulla,
                                Dialoghi::Icona::Nessuna) != Dialoghi::Risposta::Ok)
            return false;
    }
    stato_.impostaNomeFile(nome);
    // A failed write leaves the card modified under the name just chosen.
    const std::string avviso = ScriviScheda(percorso, schedaCorrente());
    ResetModifiche();
    MostraAvviso(dialoghi_, this, avviso);
    return true;
}

void TMainForm::Salva1Click()
{
    protetto([&] {
        if (stato_.NomeFile().isEmpty()) {
            SalvaConNome();
            return;
        }
        const std::string avviso =
            ScriviScheda(PercorsoLocale(stato_.NomeFile()), schedaCorrente());
        ResetModifiche();
        MostraAvviso(dialoghi_, this, avviso);
    });
}

void TMainForm::Salvacon1Click()
{
    protetto([&] { SalvaConNome(); });
}

void TMainForm::Nuovo1Click()
{
    protetto([&] {
        if (!ChiediSalvataggio())
            return;
        cancellaScheda();
        ResetModifiche();
        stato_.impostaNomeFile(QString());
    });
}

void TMainForm::Apri1Click()
{
    protetto([&] {
        if (!ChiediSalvataggio())
            return;
        const QString nome = dialoghi_.nomeFile(this, opzioniApri());
        if (!nome.isEmpty())
            ApriFile(nome);
    });
}

void TMainForm::ApriFile(const QString& nome)
{
    protetto([&] {
        ultimoNomeApri_ = nome;
        stato_.impostaNomeFile(nome);
        RisultatoLettura letto;
        try {
            letto = LeggiScheda(PercorsoLocale(nome));
        } catch (const std::exception& e) {
            // The name already shows the unread file while the fields hold the old card, so
            // a later Save would overwrite it: once reported, end as after a format error.
            dialoghi_.errore(this, QString::fromUtf8(e.what()));
            ResetModifiche();
            Nuovo1Click();
            return;
        }
        MostraAvviso(dialoghi_, this, letto.avviso);
        if (letto.ok()) {
            impostaScheda(letto.scheda);
            ResetModifiche();
            return;
        }
        dialoghi_.messaggio(
            this, QStringLiteral("Errore nel formato del file letto, lettura annullata"),
            QStringLiteral("ERRORE in Apri"), Dialoghi::Pulsanti::Ok, Dialoghi::Icona::Nessuna);
        ResetModifiche();
        Nuovo1Click();
    });
}

void TMainForm::BCopiaClick()
{
    protetto([&] {
        const QString nome = dialoghi_.nomeFile(this, opzioniApri());
        if (nome.isEmpty())
            return;
        ultimoNomeApri_ = nome;
        std::string avviso;
        const DatiScuola dati = LeggiDatiScuola(PercorsoLocale(nome), &avviso);
        MostraAvviso(dialoghi_, this, avviso);
        for (int i = 0; i < NumeroCampiScuola; ++i)
            impostaValoreCampo(campoDaIndice(PrimoCampoScuola + i),
                               dati.valori[static_cast<size_t>(i)]);
        OnModifiche();
        if (!dati.inizioCorretto)
            dialoghi_.messaggio(this, QStringLiteral("Errore nel formato del file letto"),
                                QStringLiteral("AVVERTENZA"), Dialoghi::Pulsanti::Ok,
                                Dialoghi::Icona::Nessuna);
    });
}

void TMainForm::Esci1Click()
{
    close();
}

} // namespace vendrisa
