#pragma once
// A cupsd of the test's own: its configuration, spool, state, printcap and socket in a
// temporary folder, queues with a file: device, stopped by its PID when the test ends (and
// with the test, should the test die first). Nothing reaches the system's cupsd or its
// configuration: every client is pointed at the private socket through CUPS_SERVER.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vendrisa
{

class CupsPrivato
{
public:
    CupsPrivato() = default;
    CupsPrivato(const CupsPrivato&) = delete;
    CupsPrivato& operator=(const CupsPrivato&) = delete;
    ~CupsPrivato() { ferma(); }

    // Starts cupsd and waits until it answers; on failure says why in errore() and leaves
    // nothing running.
    bool avvia()
    {
        const QString cupsd = QStandardPaths::findExecutable(
            QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty())
            return fallito(QStringLiteral("cupsd non trovato"));
        if (QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty())
            return fallito(QStringLiteral("lpadmin non trovato"));
        if (!cartella_.isValid())
            return fallito(QStringLiteral("cartella temporanea non creata"));
        // cupsd hands the jobs to its filters under an account of its own when it runs as
        // root: the folders on their way must let that account through, and write where
        // they write.
        const QString base = cartella_.path();
        QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
        for (const char* c : {"conf", "spool", "tmp", "cache", "state", "log", "uscite"})
            QDir(base).mkpath(QString::fromLatin1(c));
        ::chmod(QFile::encodeName(percorso("tmp")).constData(), 01777);
        ::chmod(QFile::encodeName(percorso("uscite")).constData(), 0777);
        socket_ = percorso("cups.sock");
        scrivi(percorso("conf/cupsd.conf"),
               QStringLiteral("Listen %1\n"
                              "LogLevel warn\n"
                              // A stopped queue holding one job takes no other.
                              "MaxJobsPerPrinter 1\n"
                              "Browsing No\n"
                              "WebInterface No\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                              "  </Limit>\n</Policy>\n")
                   .arg(socket_));
        scrivi(percorso("conf/cups-files.conf"),
               QStringLiteral("ServerRoot %1\nRequestRoot %2\nTempDir %3\nCacheDir %4\n"
                              "StateDir %5\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                              "FileDevice Yes\nPrintcap %6\nErrorLog %7\nAccessLog %8\n"
                              "PageLog %9\n")
                   .arg(percorso("conf"), percorso("spool"), percorso("tmp"), percorso("cache"),
                        percorso("state"), percorso("printcap"), percorso("log/error_log"),
                        percorso("log/access_log"), percorso("log/page_log")));

        processo_ = std::make_unique<QProcess>();
        processo_->setProgram(cupsd);
        processo_->setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                                 percorso("conf/cupsd.conf"), QStringLiteral("-s"),
                                 percorso("conf/cups-files.conf")});
        processo_->setProcessChannelMode(QProcess::MergedChannels);
        // If the test dies without its destructor (a crash, ctest's timeout), cupsd goes too.
        processo_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        processo_->start();
        if (!processo_->waitForStarted(10000))
            return fallito(QStringLiteral("cupsd non si avvia: ") + processo_->errorString());
        pid_ = processo_->processId();
        const QDeadlineTimer scadenza(20000);
        while (!scadenza.hasExpired()) {
            if (processo_->state() != QProcess::Running)
                return fallito(QStringLiteral("cupsd è uscito: ") +
                               QString::fromLocal8Bit(processo_->readAll()));
            if (QFile::exists(socket_) && comando(QStringLiteral("lpstat"), {"-r"}).first == 0)
                return true;
            QThread::msleep(50);
        }
        return fallito(QStringLiteral("cupsd non risponde"));
    }

    void ferma()
    {
        if (!processo_)
            return;
        if (processo_->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(pid_), SIGTERM);
            if (!processo_->waitForFinished(10000)) {
                ::kill(static_cast<pid_t>(pid_), SIGKILL);
                processo_->waitForFinished(5000);
            }
        }
        processo_.reset();
    }

    const QString& errore() const { return errore_; }
    const QString& socket() const { return socket_; }
    QString percorso(const char* nome) const
    {
        return cartella_.filePath(QString::fromLatin1(nome));
    }
    QString uscita(const QString& coda) const
    {
        return cartella_.filePath(QStringLiteral("uscite/") + coda + QStringLiteral(".pdf"));
    }

    // A queue printing through the Generic PDF driver into uscita(coda).
    bool aggiungiCoda(const QString& coda)
    {
        const QString ppd = ppdPdf();
        if (ppd.isEmpty()) {
            errore_ = QStringLiteral("manca il PPD Generic-PDF di cups-filters");
            return false;
        }
        const auto [esito, testo] =
            comando(QStringLiteral("lpadmin"),
                    {"-p", coda, "-E", "-v", QStringLiteral("file:") + uscita(coda), "-P", ppd});
        errore_ = testo;
        return esito == 0;
    }

    // A client program (lpadmin, lpstat, cupsreject, ...) against the private cupsd: its
    // exit code and what it wrote.
    std::pair<int, QString> comando(const QString& programma, const QStringList& argomenti) const
    {
        QProcess p;
        p.setProcessEnvironment(ambiente());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(programma, argomenti);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return {-1, QStringLiteral("%1 non ha finito").arg(programma)};
        }
        const int codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return {codice, QString::fromLocal8Bit(p.readAll())};
    }

    // The jobs lpstat lists for coda, one a line ("coda-7  utente  1024  data").
    QStringList lavori(const QString& coda, const char* quali = "not-completed") const
    {
        const QString testo =
            comando(QStringLiteral("lpstat"), {"-W", QString::fromLatin1(quali), "-o", coda})
                .second;
        QStringList righe;
        for (const QString& r : testo.split(u'\n', Qt::SkipEmptyParts))
            if (r.startsWith(coda + u'-'))
                righe.append(r);
        return righe;
    }

    QProcessEnvironment ambiente() const
    {
        QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
        a.insert(QStringLiteral("CUPS_SERVER"), socket_);
        a.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        return a;
    }

private:
    bool fallito(const QString& perche)
    {
        errore_ = perche;
        ferma();
        return false;
    }

    static void scrivi(const QString& nome, const QString& testo)
    {
        QFile f(nome);
        if (f.open(QIODevice::WriteOnly))
            f.write(testo.toUtf8());
    }

    static QString ppdPdf()
    {
        for (const char* p : {"/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd",
                              "/usr/share/cups/model/Generic-PDF_Printer-PDF.ppd"})
            if (QFile::exists(QString::fromLatin1(p)))
                return QString::fromLatin1(p);
        return {};
    }

    QTemporaryDir cartella_;
    QString socket_;
    QString errore_;
    std::unique_ptr<QProcess> processo_;
    qint64 pid_ = 0;
};

} // namespace vendrisa
