#pragma once
// What a reader of a PDF gets from it: every word of every page with its box, through
// poppler's pdftotext -bbox, and the verdict of qpdf --check.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace vendrisa::test
{

struct ParolaPdf {
    std::string testo;                     // UTF-8
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // points, from the top-left corner
};
using ParolePagine = std::vector<std::vector<ParolaPdf>>;

inline bool ScriviTemporaneo(const QTemporaryDir& dir, const std::string& pdf, QString& file)
{
    file = dir.filePath(QStringLiteral("documento.pdf"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(pdf.data(), static_cast<qint64>(pdf.size())) == static_cast<qint64>(pdf.size());
}

inline std::optional<std::string> Esegui(const QString& programma, const QStringList& argomenti,
                                         int* esito = nullptr)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(120000))
        return std::nullopt;
    if (esito)
        *esito = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

inline std::string SenzaEntita(std::string s)
{
    static const std::pair<const char*, const char*> entita[] = {{"&lt;", "<"},    {"&gt;", ">"},
                                                                 {"&quot;", "\""}, {"&apos;", "'"},
                                                                 {"&#39;", "'"},   {"&amp;", "&"}};
    for (const auto& [da, a] : entita) {
        for (size_t p = s.find(da); p != std::string::npos; p = s.find(da, p + 1))
            s.replace(p, std::string(da).size(), a);
    }
    return s;
}

inline double Attributo(const std::string& tag, const char* nome)
{
    const std::string chiave = std::string(nome) + "=\"";
    const size_t p = tag.find(chiave);
    return p == std::string::npos ? -1 : std::stod(tag.substr(p + chiave.size()));
}

// nullopt when pdftotext is missing or fails.
inline std::optional<ParolePagine> ParoleDelPdf(const std::string& pdf)
{
    QTemporaryDir dir;
    QString file;
    if (!ScriviTemporaneo(dir, pdf, file))
        return std::nullopt;
    int esito = -1;
    const auto html = Esegui(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), file, QStringLiteral("-")}, &esito);
    if (!html || esito != 0)
        return std::nullopt;
    ParolePagine pagine;
    for (size_t p = html->find('<'); p != std::string::npos; p = html->find('<', p + 1)) {
        if (html->compare(p, 6, "<page ") == 0) {
            pagine.emplace_back();
        } else if (html->compare(p, 6, "<word ") == 0 && !pagine.empty()) {
            const size_t fineTag = html->find('>', p);
            const size_t chiusura = html->find("</word>", fineTag);
            const std::string tag = html->substr(p, fineTag - p);
            pagine.back().push_back({SenzaEntita(html->substr(fineTag + 1, chiusura - fineTag - 1)),
                                     Attributo(tag, "xMin"), Attributo(tag, "yMin"),
                                     Attributo(tag, "xMax"), Attributo(tag, "yMax")});
            p = chiusura;
        }
    }
    return pagine;
}

// qpdf --check: its output, and whether it found the file clean (nullopt without qpdf).
inline std::optional<std::pair<bool, std::string>> ControlloQpdf(const std::string& pdf)
{
    QTemporaryDir dir;
    QString file;
    if (!ScriviTemporaneo(dir, pdf, file))
        return std::nullopt;
    int esito = -1;
    const auto uscita = Esegui(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &esito);
    if (!uscita)
        return std::nullopt;
    if (esito != 0 && esito != 2 && esito != 3)
        return std::nullopt; // not run
    const bool pulito = esito == 0 && uscita->find("No syntax or stream encoding errors found") !=
                                          std::string::npos;
    return std::make_pair(pulito, *uscita);
}

} // namespace vendrisa::test
