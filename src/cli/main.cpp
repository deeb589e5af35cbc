// vd4: batch tool for card files. Only pdf needs a (headless) QGuiApplication.
#include "comandi.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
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
