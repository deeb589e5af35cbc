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

// Our own words for what Qt 6 says and its Italian catalogue does not know: the print dialog's
// strings new in Qt 6.
struct Traduzione {
    const char* contesto;
    const char* testo;
    const char* italiano;
};

constexpr Traduzione Nostre[] = {
    {"QPrintSettingsOutput", "Pages", "Pagine"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers "
     "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Indica pagine o intervalli separati da virgole. Un intervallo è dato da due numeri "
     "separati da un trattino. Ad esempio 3,5-7,9 stampa le pagine 3, 5, 6, 7 e 9."},
    {"QPrintSettingsOutput", "Double Sided Printing", "Stampa fronte/retro"},
    {"QPrintSettingsOutput", "Off", "Disattivata"},
    {"QPrintSettingsOutput", "Long side binding", "Rilegatura sul lato lungo"},
    {"QPrintSettingsOutput", "Short side binding", "Rilegatura sul lato corto"},
    {"QPrintPropertiesWidget", "Advanced", "Avanzate"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Alcune opzioni sono in conflitto: correggile."},
    {"QPrintDialog", "Invalid Pages Definition", "Pagine indicate non valide"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' "
     "to define ranges and make sure ranges do not intersect with each other.",
     "%1 non è scritto correttamente. Separa pagine e intervalli con ',', indica gli "
     "intervalli con '-' e fa' in modo che gli intervalli non si sovrappongano."},
};

// Qt 6 asks for some strings that its Italian catalogue misses: the file icon provider's
// words under a context of their own (the catalogue still has them under the file dialog's),
// and the print dialog's new ones, which we translate ourselves.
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
        if (!contesto || !testo)
            return {};
        if (std::strcmp(contesto, "QAbstractFileIconProvider") == 0)
            return catalogo_.translate("QFileDialog", testo, variante, n);
        for (const Traduzione& t : Nostre)
            if (std::strcmp(contesto, t.contesto) == 0 && std::strcmp(testo, t.testo) == 0)
                return QString::fromUtf8(t.italiano);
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
