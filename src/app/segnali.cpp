#include "segnali.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace vendrisa
{

namespace
{

int fdScrittura = -1;
int fdLettura = -1;
struct sigaction precedente;

extern "C" void SuTermine(int)
{
    const int salvato = errno;
    const char c = 'T';
    // A full pipe already holds a request: nothing is lost.
    [[maybe_unused]] const ssize_t n = ::write(fdScrittura, &c, 1);
    errno = salvato;
}

} // namespace

TermineSuRichiesta::TermineSuRichiesta(QObject* parent) : QObject(parent)
{
    if (fdLettura >= 0)
        throw std::logic_error("TermineSuRichiesta: one at a time");
    int fd[2];
    if (::pipe2(fd, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the program then ends on SIGTERM as before
    fdLettura = fd[0];
    fdScrittura = fd[1];
    notifica_ = new QSocketNotifier(fdLettura, QSocketNotifier::Read, this);
    connect(notifica_, &QSocketNotifier::activated, this, &TermineSuRichiesta::leggi);

    struct sigaction sa = {};
    sa.sa_handler = SuTermine;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &precedente);
}

TermineSuRichiesta::~TermineSuRichiesta()
{
    if (fdLettura < 0)
        return;
    ::sigaction(SIGTERM, &precedente, nullptr);
    delete notifica_;
    ::close(fdLettura);
    ::close(fdScrittura);
    fdLettura = fdScrittura = -1;
}

void TermineSuRichiesta::impostaFinestra(QWidget* principale)
{
    principale_ = principale;
}

void TermineSuRichiesta::impostaChiudibile(QWidget* finestra)
{
    chiudibile_ = finestra;
}

void TermineSuRichiesta::leggi()
{
    char buf[64];
    while (::read(fdLettura, buf, sizeof buf) > 0) {
    }
    emit richiesta();
    if (!principale_) {
        primaDellAvvio_ = true;
        if (QWidget* modale = QApplication::activeModalWidget())
            modale->close();
        return;
    }
    // Requests that come while one is waiting or being answered are the same request.
    if (inCorso_ || inAttesa_)
        return;
    chiudi();
}

void TermineSuRichiesta::chiudi()
{
    inAttesa_ = false;
    if (!principale_)
        return;
    QWidget* modale = QApplication::activeModalWidget();
    if (modale && modale == chiudibile_ && modale->isVisible())
        modale->close();
    // Inside a dialog's own loop the close would stack a question on top of it: wait until
    // the user has answered that one, or until the window just closed has ended its loop.
    if (modale || QApplication::activePopupWidget() || QThread::currentThread()->loopLevel() > 1) {
        inAttesa_ = true;
        QTimer::singleShot(100, this, &TermineSuRichiesta::chiudi);
        return;
    }
    inCorso_ = true;
    principale_->close();
    inCorso_ = false;
}

} // namespace vendrisa
