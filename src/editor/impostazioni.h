#pragma once
// What the editor remembers between runs, none of it about the card: the folder a file dialog
// last chose a file in, and the window's place on the screen. A missing or unreadable settings
// file reads as nothing remembered.

#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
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
    explicit Impostazioni(QSettings& settings) : settings_(&settings) {}
    // Nothing remembered from earlier runs, nothing written: what the run sets is kept in
    // memory for the rest of it.
    Impostazioni() = default;
    bool inMemoria() const { return settings_ == nullptr; }

    // The folder of the file last chosen in any file dialog, if it still is a folder.
    QString ultimaCartella() const;
    void ricordaFileScelto(const QString& percorso);

    struct Posto {
        QPoint posizione; // of the frame
        QSize dimensione; // of the client area
    };
    std::optional<Posto> postoFinestra() const;
    void ricordaPostoFinestra(const Posto& posto);

private:
    bool leggibili() const;
    QVariant valore(const QString& chiave) const;
    void imposta(const QString& chiave, const QVariant& valore);
    void scrivi();

    QSettings* settings_ = nullptr;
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

// Where a window remembered at `salvato` goes now: on the available area of the screen it
// overlaps most (the first one when it overlaps none), no larger than that area and never
// smaller than `minima`.
QRect PostoSulloSchermo(const QRect& salvato, const QSize& minima, const QList<QRect>& disponibili);

} // namespace vendrisa
