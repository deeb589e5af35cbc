#pragma once
// A termination request (SIGTERM: what a session or service manager sends at log-off) is a
// close of the main window, so the close query decides as for any other close: the card is
// offered for saving, and a cancel keeps the program running. The signal handler only writes
// one byte to a pipe; the event loop reads it and does the work.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

namespace vendrisa
{

class TermineSuRichiesta : public QObject
{
    Q_OBJECT
public:
    // Catches SIGTERM until destroyed, then puts back what was there. One at a time.
    explicit TermineSuRichiesta(QObject* parent = nullptr);
    ~TermineSuRichiesta() override;

    // From now on a request closes principale, once no modal window or nested event loop is
    // running (a question already open is answered first). Before, a request closes the
    // modal window up (the about box at start) and is remembered.
    void impostaFinestra(QWidget* principale);
    // A modal window that a request closes, with the cancel result, instead of waiting for
    // it: the about box, which holds nothing to answer. The close query follows once it is
    // gone, as at start-up.
    void impostaChiudibile(QWidget* finestra);
    bool richiestoPrimaDellAvvio() const { return primaDellAvvio_; }

signals:
    // A request has been read from the pipe, before it is acted on.
    void richiesta();

private:
    void leggi();
    void chiudi();

    QSocketNotifier* notifica_ = nullptr;
    QPointer<QWidget> principale_;
    QPointer<QWidget> chiudibile_;
    bool primaDellAvvio_ = false;
    bool inAttesa_ = false; // a close waits for the modal window to go
    bool inCorso_ = false;  // the close query is running
};

} // namespace vendrisa
