#include "avvio.h"

#include "segnali.h"
#include "taboutbox.h"
#include "tapplication.h"

#include <QAbstractEventDispatcher>
#include <QSessionManager>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace vendrisa
{

namespace
{

// The message of a failure while the windows are being built, or nullopt.
template <class F> std::optional<QString> Errore(F&& costruzione)
{
    try {
        costruzione();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Errore imprevisto");
    }
    return std::nullopt;
}

} // namespace

int AvviaProgramma(TApplication& app, const FinestreProgramma& finestre)
{
    std::unique_ptr<QWidget> principale;
    std::unique_ptr<TAboutBox> informazioni;
    if (const auto errore = Errore([&] {
            principale = finestre.creaFinestraPrincipale();
            informazioni = finestre.creaInformazioni();
        })) {
        app.MostraErrore(*errore);
        return 0;
    }

    // What the about box does not need is built once it is on the screen, from the loop: the
    // main window stays hidden until the box has closed, so no one sees the difference.
    bool daCompletare = static_cast<bool>(finestre.completaFinestraPrincipale);
    std::optional<QString> erroreCompletamento;
    const auto completa = [&] {
        if (!std::exchange(daCompletare, false))
            return;
        erroreCompletamento = Errore(finestre.completaFinestraPrincipale);
    };
    TAboutBox* box = informazioni.get();
    const auto completaDaBox = [&completa, &erroreCompletamento, box] {
        completa();
        if (erroreCompletamento)
            box->reject();
    };
    // The painted box reaches the display when the loop is next about to wait (the platform
    // sends its requests then): the completion starts after that, not before.
    auto attesa = std::make_shared<QMetaObject::Connection>();
    QObject::connect(box, &TAboutBox::dipinta, box, [attesa, box, completaDaBox] {
        *attesa = QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, box,
            [attesa, box, completaDaBox] {
                QObject::disconnect(*attesa);
                QMetaObject::invokeMethod(box, completaDaBox, Qt::QueuedConnection);
            });
    });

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

    // The box closed before it was painted, or it could not be shown.
    if (!termine.richiestoPrimaDellAvvio())
        completa();
    if (erroreCompletamento) {
        app.MostraErrore(*erroreCompletamento);
    } else if (!termine.richiestoPrimaDellAvvio()) {
        termine.impostaFinestra(principale.get());
        termine.impostaChiudibile(box);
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
