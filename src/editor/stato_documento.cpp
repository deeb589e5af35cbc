#include "stato_documento.h"

namespace vendrisa
{

QString NomeSenzaCartella(const QString& percorso)
{
    int i = percorso.size() - 1;
    while (i >= 0 && percorso[i] != u'/' && percorso[i] != u'\\' && percorso[i] != u':')
        --i;
    return percorso.mid(i + 1);
}

QString DidascaliaPer(const QString& nomeFile)
{
    if (nomeFile.isEmpty())
        return QStringLiteral("Vendrisa 4.0 - Documentazione esperienze");
    return QStringLiteral("Vendrisa 4.0  - ") + NomeSenzaCartella(nomeFile);
}

StatoDocumento::StatoDocumento(QObject* parent) : QObject(parent) {}

QString StatoDocumento::indicatore() const
{
    return modificato_ ? QStringLiteral("MOD") : QString();
}

void StatoDocumento::impostaNomeFile(const QString& nomeFile)
{
    nomeFile_ = nomeFile;
    emit didascaliaCambiata(didascalia());
}

void StatoDocumento::impostaModificato(bool m)
{
    if (m == modificato_)
        return;
    modificato_ = m;
    emit indicatoreCambiato(indicatore());
}

} // namespace vendrisa
