#pragma once
// The recovery copy of a modified card: written through the safe save to the user's state
// folder a little after typing stops (and never later than a few seconds after the first
// unsaved change), removed once the card is saved or its changes are given up; a copy left by
// a process that died is offered back at the next start.
//
// Each process writes its own copy, "recupero-PID-XXXXXXXX.vd4" (a valid card file), beside
// a ".nome" file holding the card's file name and a ".blocco" file it keeps locked: a copy
// whose lock is free was left by a process that is gone.
//
// Only what the writer itself would have written is offered: copies in the folder itself (not
// a link to one) owned by the user, each a regular file of the user, and its lock too; a name
// file that is not one (a FIFO, another's, longer than a path) leaves the copy without a name.

#include "documento_scheda.h"
#include "servizi.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <string>

class QWidget;

namespace vendrisa
{

// $XDG_STATE_HOME/vendrisa, or $HOME/.local/state/vendrisa; "" when neither is set to an
// absolute path.
std::string CartellaRecupero();

class Recupero : public QObject
{
    Q_OBJECT
public:
    // quieteMs after the last change, at most massimoMs after the first unsaved one.
    Recupero(DocumentoScheda& documento, Dialoghi& dialoghi, QWidget* padreDialoghi,
             QObject* parent = nullptr, int quieteMs = 2000, int massimoMs = 5000);
    ~Recupero() override;

    // At start: one question about the newest copy left by a dead process, which also says
    // how many older ones there are. Yes recovers it (the older ones stay for the next start),
    // No removes it and the older ones, any other answer keeps them all. A copy that cannot
    // be read after a yes is reported and kept, and the next newest is asked about.
    void offriRecupero();

    // This process's copy (it may not exist).
    QString percorsoCopia() const;

signals:
    void copiaScritta();
    // The first copy that could not be written after the last one that was (or since the
    // start): "Copia di recupero non scritta: " and why. A main window given as the parent of
    // the dialogs shows it on its status line.
    void copiaNonScritta(const QString& messaggio);

private:
    void cambiamento();
    void scrivi();
    void rimuovi();
    // "" when this process holds its lock; otherwise why it cannot.
    std::string prendiBlocco();
    void nonScritta(const std::string& causa);
    std::string percorso(const std::string& base, const char* estensione) const;

    DocumentoScheda& documento_;
    Dialoghi& dialoghi_;
    QWidget* padre_;
    QTimer quiete_;
    QTimer massimo_;
    std::string cartella_;
    std::string base_;
    int fdBlocco_ = -1;
    QString nomeScritto_;
    bool nomePresente_ = false;
    bool nonScrittaDetto_ = false;
};

} // namespace vendrisa
