#pragma once
// The card as a document: the file it belongs to, whether it changed since it was last read,
// written or cleared, what that file was then, and the decisions of the document commands
// (the offer to save, Save, Save as, New, Open, Copy from, the close query). The window shows
// its caption and "MOD" indicator and gives it a view of the fields; every question goes
// through Dialoghi.

#include "card/impronta.h"
#include "card/scheda.h"
#include "servizi.h"

#include <QObject>
#include <QString>

#include <exception>

class QWidget;

namespace vendrisa
{

class Impostazioni;

// The part of a path after its last "/", "\" or ":".
QString NomeSenzaCartella(const QString& percorso);
// The window caption for a card file name (empty: a card without a file).
QString DidascaliaPer(const QString& nomeFile);

// What the document needs of the fields.
class VistaScheda
{
public:
    virtual ~VistaScheda() = default;
    // The card as the fields hold it now.
    virtual Scheda schedaCorrente() const = 0;
    virtual void impostaScheda(const Scheda& scheda) = 0;
    virtual void cancellaScheda() = 0;
    // The school block only (Copy from).
    virtual void impostaDatiScuola(const DatiScuola& dati) = 0;
    // The parent of the questions (nullptr: none).
    virtual QWidget* padreDialoghi() = 0;
};

class DocumentoScheda : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString NomeFile READ NomeFile NOTIFY didascaliaCambiata)
    Q_PROPERTY(bool Modificato READ Modificato NOTIFY indicatoreCambiato)
    Q_PROPERTY(QString didascalia READ didascalia NOTIFY didascaliaCambiata)
    Q_PROPERTY(QString indicatore READ indicatore NOTIFY indicatoreCambiato)
public:
    DocumentoScheda(VistaScheda& vista, Dialoghi& dialoghi, QObject* parent = nullptr);

    const QString& NomeFile() const { return nomeFile_; }
    bool Modificato() const { return modificato_; }
    QString didascalia() const { return DidascaliaPer(nomeFile_); }
    QString indicatore() const; // "MOD" or empty

    // A change to the card; and the end of all changes (read, written or cleared).
    void OnModifiche();
    void ResetModifiche();
    // A change that does not mark the card modified still withdraws an allowed close, which
    // would otherwise drop it unasked.
    void ritiraChiusura() { chiusuraConsentita_ = false; }

    // The commands. Failures go to the error report.
    void Nuovo();
    void Apri();
    void Salva();
    void SalvaConNome(); // the command: its result is not needed
    void CopiaDa();
    // A recovery copy put back: the card as it was, modified, under its file name.
    void Recupera(const Scheda& scheda, const QString& nomeFile);
    Scheda schedaCorrente() const { return vista_.schedaCorrente(); }
    // Open without its dialog and without asking to save, with the same messages as Open.
    void ApriFile(const QString& nome);

    // Whether the window may close; asks to save a modified card. An allowed answer holds for
    // the next close of the window, unless the card changes first.
    bool FormCloseQuery();
    // The close of the window: takes an allowed answer, or asks.
    bool consentiChiusura();

    // Where the file dialogs start when they have no name yet: the folder last used by any of
    // them, in this run or an earlier one (nullptr: the current folder).
    void usaImpostazioni(Impostazioni* impostazioni) { impostazioni_ = impostazioni; }

signals:
    void didascaliaCambiata(const QString& didascalia);
    void indicatoreCambiato(const QString& indicatore);
    // Every change to the card; and a close allowed with the card modified (its changes
    // given up).
    void modificata();
    void modificheAbbandonate();

private:
    bool ChiediSalvataggio();
    bool salvaConNome();
    void impostaNomeFile(const QString& nomeFile);
    void impostaModificato(bool m);
    // Save on the named card: asks when another program changed its file since we last read
    // or wrote it.
    bool sovrascrivibile(const std::string& percorso);
    Dialoghi::OpzioniFile opzioniApri() const;
    Dialoghi::OpzioniFile opzioniFile(const QString& titolo, const QString& nome, bool salva) const;
    void ricordaScelto(const QString& nome);
    void mostraAvviso(const std::string& avviso);
    // Runs one command; a failure goes to the error report.
    template <class F> void protetto(F&& corpo);

    VistaScheda& vista_;
    Dialoghi& dialoghi_;
    QString nomeFile_;
    bool modificato_ = false;
    bool chiusuraConsentita_ = false; // FormCloseQuery allowed a close, card unchanged since
    ImprontaFile ultimoFile_;         // NomeFile as we last read or wrote it
    QString ultimoNomeApri_;          // shared by Open and Copy from
    QString ultimoNomeSalva_;         // Save as
    Impostazioni* impostazioni_ = nullptr;
};

template <class F> void DocumentoScheda::protetto(F&& corpo)
{
    try {
        corpo();
    } catch (const std::exception& e) {
        dialoghi_.errore(vista_.padreDialoghi(), QString::fromUtf8(e.what()));
    }
}

} // namespace vendrisa
