#pragma once
// vd4 sito run as a child of the tests: its standard error read back, HOME and the XDG folders
// in the test's own temporary folder, as user 65534 when asked (through setpriv); and a
// snapshot of a folder tree, to tell "nothing changed" from "something did".

#include "file_di_prova.h"
#include "prove_lunghe.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vendrisa::test
{

constexpr uid_t Nessuno = 65534; // the usual "nobody", and its group

// The sanitizer build looks for memory errors, not for long runs: its sites have a quarter
// of the cards, so that kills and races still land inside runs within the same time.
#ifdef VENDRISA_CON_SANITIZER
constexpr int QuotaSchede = 4;
#else
constexpr int QuotaSchede = 1;
#endif

struct Esecuzione {
    int codice = -1; // exit code, or 128 + the signal
    std::string errore;
};

// A child process, its standard error on a pipe (standard output discarded).
class Processo
{
public:
    // casa: HOME and the XDG folders; nuovoGruppo: the child leads a process group of its
    // own, so that it can be killed with everything it started; inPiu: more NAME=value.
    Processo(const std::vector<std::string>& argomenti, const std::string& casa,
             bool nuovoGruppo = false, const std::vector<std::string>& inPiu = {})
    {
        std::signal(SIGPIPE, SIG_IGN);
        std::vector<std::string> ambiente;
        std::vector<std::string> sostituite = {
            "HOME=" + casa, "XDG_CONFIG_HOME=" + casa + "/config",
            "XDG_CACHE_HOME=" + casa + "/cache", "XDG_DATA_HOME=" + casa + "/data",
            "XDG_STATE_HOME=" + casa + "/state"};
        sostituite.insert(sostituite.end(), inPiu.begin(), inPiu.end());
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            bool sostituita = false;
            for (const std::string& s : sostituite) {
                sostituita =
                    sostituita || v.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
            }
            if (!sostituita) {
                ambiente.push_back(v);
            }
        }
        ambiente.insert(ambiente.end(), sostituite.begin(), sostituite.end());
        std::vector<char*> argv, envp;
        for (const std::string& a : argomenti) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        for (const std::string& a : ambiente) {
            envp.push_back(const_cast<char*>(a.c_str()));
        }
        envp.push_back(nullptr);
        int tubo[2];
        if (::pipe2(tubo, O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        }
        const int nulla = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        const pid_t genitore = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) {
            throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
        }
        if (pid_ == 0) {
            // Only async-signal-safe calls until exec.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a test that failed half-way
            if (::getppid() != genitore) {
                ::_exit(127);
            }
            if (nuovoGruppo) {
                ::setpgid(0, 0);
            }
            ::dup2(nulla, STDIN_FILENO);
            ::dup2(nulla, STDOUT_FILENO);
            ::dup2(tubo[1], STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (nuovoGruppo) {
            ::setpgid(pid_, pid_); // either side may get there first
        }
        ::close(tubo[1]);
        ::close(nulla);
        errore_ = tubo[0];
    }
    ~Processo()
    {
        if (!finito_) {
            uccidi();
            attendi();
        }
        if (errore_ >= 0) {
            ::close(errore_);
        }
    }
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;

    pid_t pid() const { return pid_; }

    // Reads standard error until it holds testo or the child closes it or secondi pass.
    bool attendiMessaggio(const std::string& testo, double secondi)
    {
        const auto fine = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(secondi));
        while (letto_.find(testo) == std::string::npos) {
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
                fine - std::chrono::steady_clock::now());
            if (resta.count() <= 0 || !leggi(static_cast<int>(resta.count()))) {
                return letto_.find(testo) != std::string::npos;
            }
        }
        return true;
    }

    // Whether the child is still running (not reaped).
    bool vivo()
    {
        if (finito_) {
            return false;
        }
        const pid_t r = ::waitpid(pid_, &stato_, WNOHANG);
        if (r == pid_) {
            finito_ = true;
        }
        return !finito_;
    }

    void uccidi()
    {
        if (!finito_) {
            ::kill(pid_, SIGKILL);
        }
    }

    // To the end of standard error, then the exit.
    Esecuzione attendi()
    {
        while (leggi(-1)) {
        }
        while (!finito_) {
            if (::waitpid(pid_, &stato_, 0) == pid_) {
                finito_ = true;
            } else if (errno != EINTR) {
                throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
            }
        }
        Esecuzione e;
        e.codice = WIFEXITED(stato_) ? WEXITSTATUS(stato_) : 128 + WTERMSIG(stato_);
        e.errore = letto_;
        return e;
    }

private:
    // One read of standard error, waiting at most ms (-1: for ever); false at its end.
    bool leggi(int ms)
    {
        if (!aperto_) {
            return false;
        }
        pollfd p = {errore_, POLLIN, 0};
        const int r = ::poll(&p, 1, ms);
        if (r == 0) {
            return true; // the caller looks at the clock
        }
        if (r < 0) {
            return errno == EINTR;
        }
        char buf[4096];
        const ssize_t n = ::read(errore_, buf, sizeof buf);
        if (n > 0) {
            letto_.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) {
            return true;
        }
        aperto_ = false;
        return false;
    }

    pid_t pid_ = -1;
    int errore_ = -1;
    bool aperto_ = true;
    bool finito_ = false;
    int stato_ = 0;
    std::string letto_;
};

// The argument vector of vd4 sito -o uscita file..., run as user 65534 when comeNessuno.
inline std::vector<std::string> ComandoSito(const std::string& uscita,
                                            const std::vector<std::string>& file,
                                            bool comeNessuno = false)
{
    std::vector<std::string> a;
    if (comeNessuno) {
        a = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    a.insert(a.end(), {VD4_BINARIO, "sito", "-o", uscita});
    a.insert(a.end(), file.begin(), file.end());
    return a;
}

inline Esecuzione EseguiSito(const std::string& uscita, const std::vector<std::string>& file,
                             const std::string& casa, bool comeNessuno = false)
{
    Processo p(ComandoSito(uscita, file, comeNessuno), casa);
    return p.attendi();
}

// Every entry under radice (radice itself as ""), not followed: kind and permission bits,
// owner and group, and the content of regular files or the target of links.
inline std::map<std::string, std::string> Istantanea(const std::string& radice)
{
    std::map<std::string, std::string> voci;
    std::vector<std::string> daVedere = {""};
    while (!daVedere.empty()) {
        const std::string rel = daVedere.back();
        daVedere.pop_back();
        const std::string p = rel.empty() ? radice : radice + "/" + rel;
        struct stat st = {};
        if (::lstat(p.c_str(), &st) != 0) {
            continue;
        }
        std::string v = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
                        std::to_string(st.st_gid);
        if (S_ISREG(st.st_mode)) {
            const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            char buf[65536];
            ssize_t n;
            v += " ";
            while (fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0) {
                v.append(buf, static_cast<std::size_t>(n));
            }
            if (fd >= 0) {
                ::close(fd);
            }
        } else if (S_ISLNK(st.st_mode)) {
            char buf[4096];
            const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
            v += " -> " + std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        } else if (S_ISDIR(st.st_mode)) {
            if (DIR* d = ::opendir(p.c_str())) {
                while (const dirent* e = ::readdir(d)) {
                    const std::string n = e->d_name;
                    if (n != "." && n != "..") {
                        daVedere.push_back(rel.empty() ? n : rel + "/" + n);
                    }
                }
                ::closedir(d);
            }
        }
        voci[rel] = v;
    }
    return voci;
}

// The names in cartella that start with prefisso.
inline std::set<std::string> VociCon(const std::string& cartella, const std::string& prefisso)
{
    std::set<std::string> r;
    for (const std::string& v : VociDi(cartella)) {
        if (v.rfind(prefisso, 0) == 0) {
            r.insert(v);
        }
    }
    return r;
}

} // namespace vendrisa::test
