#include "avvio.h"

#include "segnali.h"
#include "taboutbox.h"
#include "tapplication.h"

#include <QSessionManager>

#include <exception>

namespace vendrisa
{

int AvviaProgramma(TApplication& app, const FinestreProgramma& finestre)
{
    std::unique_ptr<QWidget> principale;
    std::unique_ptr<TAboutBox> informazioni;
    try {
        principale = finestre.creaFinestraPrincipale();
        informazioni = finestre.creaInformazioni();
    } catch (const std::exception& e) {
        app.MostraErrore(QString::fromUtf8(e.what()));
        return 0;
    } catch (...) {
        app.MostraErrore(QStringLiteral("Errore imprevisto"));
        return 0;
    }

    // Direct: the manager waits for the answer inside the signal.
    const auto collegamento = QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &app,
        [&finestre](QSessionManager& sessione) {
            RispondiFineSessione(sessione, finestre.chiusuraConsentita);
        },
        Qt::DirectConnection);

    // A termination request is a close of the main window once it is up; before, it ends
    // the about box and the start.
    TermineSuRichiesta termine;
    // The about box's creation handler: a failure there is reported and the start goes on.
    try {
        informazioni->FormCreate();
    } catch (const std::exception& e) {
        app.MostraErrore(QString::fromUtf8(e.what()));
    } catch (...) {
        app.MostraErrore(QStringLiteral("Errore imprevisto"));
    }

    if (!termine.richiestoPrimaDellAvvio()) {
        termine.impostaFinestra(principale.get());
        principale->show();
        if (finestre.dopoComparsa) {
            try {
                finestre.dopoComparsa();
            } catch (const std::exception& e) {
                app.MostraErrore(QString::fromUtf8(e.what()));
            }
        }
        app.exec();
    }

    QObject::disconnect(collegamento);
    informazioni.reset();
    principale.reset();
    return 0;
}

} // namespace vendrisa
