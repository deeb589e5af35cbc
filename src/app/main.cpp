// The editor's entry point: an optional card to open; ends with 0 once the window has shown.

#include "avvio.h"
#include "dialoghi_qt.h"
#include "finestra_aiuto.h"
#include "lingua.h"
#include "riga_comando.h"
#include "taboutbox.h"
#include "tapplication.h"

#include "editor/suggerimenti.h"
#include "editor/tmainform.h"

#include <QIcon>

using namespace vendrisa;

int main(int argc, char** argv)
{
    if (const auto uscita = RigaComandoPrimaDiQt(argc, argv))
        return *uscita;
    ImpostaLinguaItaliana();
    TApplication app(argc, argv);
    QString scheda;
    if (const auto uscita = RigaComandoDopoQt(app.arguments(), scheda))
        return *uscita;
    app.caricaTraduzioneQt();
    InstallaTraduzioniMancanti(app);
    InstallaStileSuggerimenti(app);

    QIcon icona;
    icona.addFile(QStringLiteral(":/icone/vendrisa-32.png"), QSize(32, 32));
    icona.addFile(QStringLiteral(":/icone/vendrisa-48.png"), QSize(48, 48));
    app.setWindowIcon(icona);

    DialoghiQt dialoghi;
    FinestraAiuto aiuto;
    app.impostaDialoghi(&dialoghi);
    app.impostaAiuto(&aiuto);

    TMainForm* finestra = nullptr;
    FinestreProgramma finestre;
    finestre.creaFinestraPrincipale = [&]() -> std::unique_ptr<QWidget> {
        auto f = std::make_unique<TMainForm>(dialoghi, aiuto);
        finestra = f.get();
        return f;
    };
    finestre.creaInformazioni = [&] {
        auto box = std::make_unique<TAboutBox>();
        dialoghi.impostaInformazioni(box.get());
        return box;
    };
    finestre.chiusuraConsentita = [&] { return finestra ? finestra->FormCloseQuery() : true; };
    if (!scheda.isEmpty())
        finestre.dopoComparsa = [&] { finestra->ApriFile(scheda); };

    AvviaProgramma(app, finestre);
    dialoghi.impostaInformazioni(nullptr);
    return 0;
}
