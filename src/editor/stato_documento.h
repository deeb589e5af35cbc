#pragma once
// The editor state beside the card: the file the card belongs to and whether it changed
// since it was last read, written or cleared. The window shows it as caption and "MOD".

#include <QObject>
#include <QString>

namespace vendrisa
{

// The part of a path after its last "/", "\" or ":".
QString NomeSenzaCartella(const QString& percorso);
// The window caption for a card file name (empty: a card without a file).
QString DidascaliaPer(const QString& nomeFile);

class StatoDocumento : public QObject
{
    Q_OBJECT
public:
    explicit StatoDocumento(QObject* parent = nullptr);

    const QString& NomeFile() const { return nomeFile_; }
    bool Modificato() const { return modificato_; }
    QString didascalia() const { return DidascaliaPer(nomeFile_); }
    QString indicatore() const; // "MOD" or empty

    void impostaNomeFile(const QString& nomeFile);
    void OnModifiche() { impostaModificato(true); }
    void ResetModifiche() { impostaModificato(false); }

signals:
    void didascaliaCambiata(const QString& didascalia);
    void indicatoreCambiato(const QString& indicatore);

private:
    void impostaModificato(bool m);

    QString nomeFile_;
    bool modificato_ = false;
};

} // namespace vendrisa
