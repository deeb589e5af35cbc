#include "pdf_testo.h"

#include <QProcess>
#include <QString>

namespace vendrisa::test
{

bool PdftotextDisponibile()
{
    return std::string(VD4_PDFTOTEXT) != "";
}

std::vector<std::string> PagineDelPdf(const std::string& pdf)
{
    QProcess p;
    p.start(QString::fromUtf8(VD4_PDFTOTEXT),
            {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return {};
    }
    const std::string testo = p.readAllStandardOutput().toStdString();
    std::vector<std::string> pagine;
    std::string::size_type inizio = 0;
    for (;;) {
        const auto ff = testo.find('\f', inizio);
        if (ff == std::string::npos) {
            break;
        }
        pagine.push_back(testo.substr(inizio, ff - inizio));
        inizio = ff + 1;
    }
    return pagine;
}

} // namespace vendrisa::test
