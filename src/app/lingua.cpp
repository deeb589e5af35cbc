#include "lingua.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <cstring>

namespace vendrisa
{

namespace
{

const QLocale Italiano(QLocale::Italian, QLocale::Italy);

// Qt 6 moved the file icon provider's words to a context of their own; the Italian catalogue
// still has them under the file dialog's.
class TraduzioniMancanti : public QTranslator
{
public:
    explicit TraduzioniMancanti(QObject* padre) : QTranslator(padre)
    {
        // Not installed: isEmpty() says so and nothing is installed.
        (void)catalogo_.load(Italiano, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }

    QString translate(const char* contesto, const char* testo, const char* variante,
                      int n) const override
    {
        if (contesto && std::strcmp(contesto, "QAbstractFileIconProvider") == 0)
            return catalogo_.translate("QFileDialog", testo, variante, n);
        return {};
    }
    bool isEmpty() const override { return catalogo_.isEmpty(); }

private:
    QTranslator catalogo_;
};

} // namespace

void ImpostaLinguaItaliana()
{
    // Qt reads the system locale from these variables the first time it is asked, and keeps
    // it: asked here under an Italian environment, it stays Italian for the whole run. The
    // variables are then put back before the application object sets the C library's locale.
    constexpr std::array<const char*, 2> nomi{"LC_ALL", "LANGUAGE"};
    std::array<QByteArray, 2> valori;
    std::array<bool, 2> presenti{};
    for (size_t i = 0; i < nomi.size(); ++i) {
        presenti[i] = qEnvironmentVariableIsSet(nomi[i]);
        valori[i] = qgetenv(nomi[i]);
    }
    qputenv("LC_ALL", "it_IT.UTF-8");
    qputenv("LANGUAGE", "it_IT:it");
    (void)QLocale::system();
    for (size_t i = 0; i < nomi.size(); ++i) {
        if (presenti[i])
            qputenv(nomi[i], valori[i]);
        else
            qunsetenv(nomi[i]);
    }
    QLocale::setDefault(Italiano);
}

void InstallaTraduzioniMancanti(QCoreApplication& app)
{
    auto* t = new TraduzioniMancanti(&app);
    if (t->isEmpty()) {
        delete t;
        return;
    }
    app.installTranslator(t);
}

} // namespace vendrisa
