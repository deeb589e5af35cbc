// vd4: batch tool for card files. Only pdf needs a (headless) QGuiApplication.
#include "comandi.h"

#include <QGuiApplication>
#include <QString>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <langinfo.h>
#include <memory>
#include <new>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace
{

// Qt's own chatter is not the tool's output; warnings and worse still reach stderr.
void MessaggiQt(QtMsgType tipo, const QMessageLogContext&, const QString& testo)
{
    if (tipo == QtDebugMsg || tipo == QtInfoMsg ||
        testo.startsWith(QLatin1String("QStandardPaths: "))) {
        return;
    }
    std::cerr << "vd4: " << testo.toStdString() << std::endl;
}

// Qt needs a UTF-8 character type: given another by the environment (LANG=C, LC_ALL=POSIX, an
// ISO-8859 locale) it switches by itself and says so on stderr, in words that differ between
// Qt versions. vd4 chooses C.UTF-8 itself before Qt starts, so that it behaves the same in
// every locale; the other categories stay as the environment sets them.
void CaratteriUtf8PrimaDiQt()
{
    const auto utf8 = [] {
        const char* codifica = nl_langinfo(CODESET);
        return codifica &&
               (strcasecmp(codifica, "UTF-8") == 0 || strcasecmp(codifica, "utf8") == 0);
    };
    const bool giaUtf8 = std::setlocale(LC_CTYPE, "") && utf8();
    std::setlocale(LC_CTYPE, "C");
    if (giaUtf8)
        return;
    if (const char* tutte = std::getenv("LC_ALL"); tutte && *tutte) {
        // LC_ALL outranks every category: each of the others takes its value first.
        const std::string valore = tutte;
        for (const char* categoria :
             {"LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_PAPER",
              "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
            ::setenv(categoria, valore.c_str(), 1);
        ::unsetenv("LC_ALL");
    }
    ::setenv("LC_CTYPE", "C.UTF-8", 1);
    // A category the system cannot load makes the whole environment's locale fail, and Qt
    // would be back at "C": then C.UTF-8 for everything.
    const bool caricabile = std::setlocale(LC_ALL, "") != nullptr;
    std::setlocale(LC_ALL, "C");
    if (!caricabile)
        ::setenv("LC_ALL", "C.UTF-8", 1);
}

} // namespace

int main(int argc, char** argv)
try {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> argomenti(argv + 1, argv + argc);

    std::unique_ptr<QGuiApplication> app;
    if (!argomenti.empty() && argomenti[0] == "pdf") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        CaratteriUtf8PrimaDiQt();
        qInstallMessageHandler(MessaggiQt);
        // Qt gets no arguments of ours, so that no file name is taken for a Qt option.
        static int argcQt = 1;
        static char* argvQt[] = {argv[0], nullptr};
        app = std::make_unique<QGuiApplication>(argcQt, argvQt);
    }
    return vendrisa::cli::Esegui(argomenti, std::cin, std::cout, std::cerr,
                                 ::isatty(STDERR_FILENO) == 1);
} catch (const std::bad_alloc&) {
    // Out of memory before or after a command (the arguments, Qt's start): no exit 134.
    std::fputs("vd4: memoria insufficiente\n", stderr);
    return vendrisa::cli::EsitoErrore;
}
