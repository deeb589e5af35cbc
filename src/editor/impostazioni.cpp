#include "impostazioni.h"

#include "card/file_di_stato.h"
#include "posto_finestra.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace vendrisa
{

namespace
{

const QString ChiaveCartella = QStringLiteral("dialoghi/ultimaCartella");
const QString ChiaveX = QStringLiteral("finestra/x");
const QString ChiaveY = QStringLiteral("finestra/y");
const QString ChiaveLarghezza = QStringLiteral("finestra/larghezza");
const QString ChiaveAltezza = QStringLiteral("finestra/altezza");

// Five keys, the longest a folder's path: PATH_MAX bytes, which QSettings may write escaped
// at up to six bytes a character (\xNNNN), stay well below this. A larger file is none of
// the editor's.
constexpr size_t LimiteImpostazioni = size_t{64} << 10;

// An integer value, or nothing when it is missing or not a number.
std::optional<int> intero(const QVariant& v)
{
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

bool Impostazioni::leggibili() const
{
    return !settings_ || settings_->status() == QSettings::NoError;
}

QVariant Impostazioni::valore(const QString& chiave) const
{
    return settings_ ? settings_->value(chiave) : memoria_.value(chiave);
}

void Impostazioni::imposta(const QString& chiave, const QVariant& v)
{
    if (settings_)
        settings_->setValue(chiave, v);
    else
        memoria_.insert(chiave, v);
}

void Impostazioni::scrivi()
{
    if (settings_)
        settings_->sync();
}

QString Impostazioni::ultimaCartella() const
{
    if (!leggibili())
        return {};
    const QString cartella = valore(ChiaveCartella).toString();
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir())
        return {};
    return cartella;
}

void Impostazioni::ricordaFileScelto(const QString& percorso)
{
    if (percorso.isEmpty())
        return;
    imposta(ChiaveCartella, QFileInfo(percorso).absolutePath());
    scrivi();
}

Impostazioni::Posizioni Impostazioni::PosizioniDiQuestaPiattaforma()
{
    return PosizioniDellaPiattaforma() ? Posizioni::Date : Posizioni::NonDate;
}

std::optional<Impostazioni::Posto> Impostazioni::postoFinestra() const
{
    if (!leggibili())
        return std::nullopt;
    const auto l = intero(valore(ChiaveLarghezza));
    const auto a = intero(valore(ChiaveAltezza));
    if (!l || !a || *l <= 0 || *a <= 0)
        return std::nullopt;
    Posto posto{std::nullopt, QSize(*l, *a)};
    const auto x = intero(valore(ChiaveX));
    const auto y = intero(valore(ChiaveY));
    if (x && y && posizioniDate())
        posto.posizione = QPoint(*x, *y);
    return posto;
}

void Impostazioni::ricordaPostoFinestra(const Posto& posto)
{
    if (posto.posizione && posizioniDate()) {
        imposta(ChiaveX, posto.posizione->x());
        imposta(ChiaveY, posto.posizione->y());
    }
    imposta(ChiaveLarghezza, posto.dimensione.width());
    imposta(ChiaveAltezza, posto.dimensione.height());
    scrivi();
}

QString FileImpostazioni()
{
    const QString cartella =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (cartella.isEmpty())
        return {};
    return cartella + u'/' + QCoreApplication::organizationName() + u'/' +
           QCoreApplication::applicationName() + QStringLiteral(".conf");
}

QString ControllaFileImpostazioni(const QString& percorso)
{
    if (percorso.isEmpty())
        return QStringLiteral("nessuna cartella di configurazione");
    // QSettings reads the lock file of another writer to see whether it is stale.
    for (const QString& file : {percorso, percorso + QStringLiteral(".lock")}) {
        const FileDiStato f = ControllaFileDiStato(QFile::encodeName(file).toStdString(),
                                                   LimiteImpostazioni, Collegamenti::Seguiti);
        if (!f.letto() && f.esito != EsitoStato::Mancante)
            return file + u' ' + QString::fromUtf8(f.descrizione(LimiteImpostazioni).c_str());
    }
    return {};
}

ImpostazioniDelProgramma::ImpostazioniDelProgramma(const QString& percorso)
    : problema_(ControllaFileImpostazioni(percorso))
{
    // Kept in memory rather than written over a file that may be the user's on purpose (a
    // link gone wrong, a copy being made): the next run tries the file again.
    if (!problema_.isEmpty()) {
        std::fprintf(stderr,
                     "vendrisa: impostazioni non lette: %s; per questa volta restano in "
                     "memoria\n",
                     problema_.toUtf8().constData());
        return;
    }
    settings_ = std::make_unique<QSettings>(percorso, QSettings::IniFormat);
    impostazioni_ = Impostazioni(*settings_);
}

ImpostazioniDelProgramma::~ImpostazioniDelProgramma() = default;

} // namespace vendrisa
