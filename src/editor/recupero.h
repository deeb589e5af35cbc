#pragma once
// The recovery copy of a modified card: written through the safe save to the user's state
// folder a little after typing stops (and never later than a few seconds after the first
// unsaved change), removed once the card is saved or its changes are given up; a copy left by
// a process that died is offered back at the next start.
//
// Each process writes its own copy, "recupero-PID-XXXXXXXX.vd4" (a valid card file), beside
// a ".nome" file holding the card's file name and a ".blocco" file it keeps locked: a copy
// whose lock is free was left by a process that is gone.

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

    // At start: asks about each copy left by a dead process until one is recovered.
    void offriRecupero();

    // This process's copy (it may not exist).
    QString percorsoCopia() const;

signals:
    void copiaScritta();

private:
    void cambiamento();
    void scrivi();
    void rimuovi();
    bool prendiBlocco();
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
};

} // namespace vendrisa
