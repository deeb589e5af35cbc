#pragma once
// What the editor remembers between runs, none of it about the card: the folder a file dialog
// last chose a file in, and the window's place on the screen. A missing or unreadable settings
// file reads as nothing remembered.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QSettings;

namespace vendrisa
{

class Impostazioni
{
public:
    explicit Impostazioni(QSettings& settings) : settings_(settings) {}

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
    QSettings& settings_;
};

// Where a window remembered at `salvato` goes now: on the available area of the screen it
// overlaps most (the first one when it overlaps none), no larger than that area and never
// smaller than `minima`.
QRect PostoSulloSchermo(const QRect& salvato, const QSize& minima, const QList<QRect>& disponibili);

} // namespace vendrisa
