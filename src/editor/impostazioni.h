#pragma once
// What the editor remembers between runs, none of it about the card: the folder a file dialog
// last chose a file in, and the window's place on the screen. A missing or unreadable settings
// file reads as nothing remembered.

#include <QHash>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace vendrisa
{

class Impostazioni
{
public:
    // Whether the platform gives a window's position (PosizioniDellaPiattaforma): where it
    // does not, none is remembered, and the one an earlier run left stays as it was.
    enum class Posizioni { Date, NonDate };
    static Posizioni PosizioniDiQuestaPiattaforma();

    explicit Impostazioni(QSettings& settings, Posizioni posizioni = PosizioniDiQuestaPiattaforma())
        : settings_(&settings), posizioni_(posizioni)
    {
    }
    // Nothing remembered from earlier runs, nothing written: what the run sets is kept in
    // memory for the rest of it.
    Impostazioni() : posizioni_(PosizioniDiQuestaPiattaforma()) {}
    bool inMemoria() const { return settings_ == nullptr; }
    bool posizioniDate() const { return posizioni_ == Posizioni::Date; }

    // The folder of the file last chosen in any file dialog, if it still is a folder.
    QString ultimaCartella() const;
    void ricordaFileScelto(const QString& percorso);

    struct Posto {
        std::optional<QPoint> posizione; // of the frame; none where the platform gives none
        QSize dimensione;                // of the client area
    };
    std::optional<Posto> postoFinestra() const;
    void ricordaPostoFinestra(const Posto& posto);

private:
    bool leggibili() const;
    QVariant valore(const QString& chiave) const;
    void imposta(const QString& chiave, const QVariant& valore);
    void scrivi();

    QSettings* settings_ = nullptr;
    Posizioni posizioni_;
    QHash<QString, QVariant> memoria_;
};

// The file the editor keeps its settings in: where QSettings puts those of the application
// (the configuration folder, then organisation/application.conf).
QString FileImpostazioni();
// Why the settings file at percorso must not go to QSettings, which opens it by name and
// blocks on a FIFO: "" when it is missing or a regular file of the user within its limit,
// and so is the lock file QSettings writes beside it.
QString ControllaFileImpostazioni(const QString& percorso);

// The settings of a run: on the file at percorso when ControllaFileImpostazioni finds nothing
// wrong, otherwise in memory, the file left as it is and why said on the terminal.
class ImpostazioniDelProgramma
{
public:
    explicit ImpostazioniDelProgramma(const QString& percorso = FileImpostazioni());
    ~ImpostazioniDelProgramma();
    ImpostazioniDelProgramma(const ImpostazioniDelProgramma&) = delete;
    ImpostazioniDelProgramma& operator=(const ImpostazioniDelProgramma&) = delete;

    Impostazioni& impostazioni() { return impostazioni_; }
    // "" when the settings are on the file.
    const QString& problema() const { return problema_; }

private:
    QString problema_;
    std::unique_ptr<QSettings> settings_;
    Impostazioni impostazioni_;
};

} // namespace vendrisa
