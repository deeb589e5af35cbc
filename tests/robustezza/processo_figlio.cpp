#include "processo_figlio.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vendrisa::prova
{

ProcessoFiglio::ProcessoFiglio(const std::vector<std::string>& argomenti)
{
    // A test that writes to a child that already died must fail, not die of SIGPIPE.
    signal(SIGPIPE, SIG_IGN);

    std::vector<char*> argv;
    for (const auto& a : argomenti)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Close-on-exec everywhere, so that a second child does not hold the first one's pipes
    // open (its end of output would never come).
    int versoFiglio[2], dalFiglio[2];
    if (pipe2(versoFiglio, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    if (pipe2(dalFiglio, O_CLOEXEC) != 0) {
        close(versoFiglio[0]);
        close(versoFiglio[1]);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    const pid_t genitore = getpid();
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a test that failed half-way
        if (getppid() != genitore)
            _exit(127);
        dup2(versoFiglio[0], STDIN_FILENO);
        dup2(dalFiglio[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(versoFiglio[0]);
    close(dalFiglio[1]);
    ingresso_ = versoFiglio[1];
    uscita_ = dalFiglio[0];
}

ProcessoFiglio::~ProcessoFiglio()
{
    if (!finito_) {
        uccidi();
        attendi();
    }
    if (uscita_ >= 0)
        close(uscita_);
    if (ingresso_ >= 0)
        close(ingresso_);
}

int ProcessoFiglio::leggiByte()
{
    unsigned char c;
    for (;;) {
        const ssize_t n = read(uscita_, &c, 1);
        if (n == 1)
            return c;
        if (n == 0 || errno != EINTR)
            return -1;
    }
}

std::string ProcessoFiglio::leggiTutto()
{
    std::string dati;
    char blocco[4096];
    for (;;) {
        const ssize_t n = read(uscita_, blocco, sizeof blocco);
        if (n > 0)
            dati.append(blocco, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            return dati;
    }
}

void ProcessoFiglio::scrivi(const std::string& dati)
{
    size_t fatto = 0;
    while (fatto < dati.size()) {
        const ssize_t n = write(ingresso_, dati.data() + fatto, dati.size() - fatto);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        fatto += static_cast<size_t>(n);
    }
}

void ProcessoFiglio::uccidi()
{
    if (!finito_)
        kill(pid_, SIGKILL);
}

int ProcessoFiglio::attendi()
{
    if (finito_)
        return stato_;
    while (waitpid(pid_, &stato_, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    }
    finito_ = true;
    return stato_;
}

EsitoProgramma EseguiProgramma(const std::vector<std::string>& argomenti)
{
    ProcessoFiglio p(argomenti);
    EsitoProgramma esito;
    esito.uscita = p.leggiTutto();
    const int stato = p.attendi();
    esito.codice = WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato);
    return esito;
}

} // namespace vendrisa::prova
