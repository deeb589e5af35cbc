// The editor's entry point: an optional card to open; ends with 0 once the window has shown.

#include "avvio.h"
#include "dialoghi_qt.h"
#include "finestra_aiuto.h"
#include "lingua.h"
#include "riga_comando.h"
#include "taboutbox.h"
#include "tapplication.h"

#include "editor/immagini.h"
#include "editor/impostazioni.h"
#include "editor/recupero.h"
#include "editor/suggerimenti.h"
#include "editor/tmainform.h"

#include <QIcon>

#include <memory>

using namespace vendrisa;

namespace
{

// The help window is built the first time help is asked for, not on the way to the first
// window.
class AiutoDifferito : public Aiuto
{
public:
    void contenuto() override { finestra().contenuto(); }
    void argomento(int contesto) override { finestra().argomento(contesto); }
    void esci() override
    {
        if (finestra_)
            finestra_->esci();
    }

private:
    FinestraAiuto& finestra()
    {
        if (!finestra_)
            finestra_ = std::make_unique<FinestraAiuto>();
        return *finestra_;
    }
    std::unique_ptr<FinestraAiuto> finestra_;
};

} // namespace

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
    icona.addPixmap(ImmaginePng(QStringLiteral(":/icone/vendrisa-32.png")));
    icona.addPixmap(ImmaginePng(QStringLiteral(":/icone/vendrisa-48.png")));
    app.setWindowIcon(icona);

    DialoghiQt dialoghi;
    AiutoDifferito aiuto;
    app.impostaDialoghi(&dialoghi);
    app.impostaAiuto(&aiuto);

    // Under the user's configuration folder, by the organisation and application names; in
    // memory for this run when that file is no settings file of the user's.
    ImpostazioniDelProgramma settings;
    Impostazioni& impostazioni = settings.impostazioni();

    TMainForm* finestra = nullptr;
    Recupero* recupero = nullptr; // lives as long as the window's document
    FinestreProgramma finestre;
    finestre.creaFinestraPrincipale = [&]() -> std::unique_ptr<QWidget> {
        auto f = std::make_unique<TMainForm>(dialoghi, aiuto, nullptr,
                                             TMainForm::Costruzione::Differita);
        finestra = f.get();
        finestra->usaImpostazioni(&impostazioni);
        recupero = new Recupero(f->documento(), dialoghi, f.get(), &f->documento());
        return f;
    };
    finestre.completaFinestraPrincipale = [&] { finestra->completa(); };
    finestre.creaInformazioni = [&] {
        auto box = std::make_unique<TAboutBox>();
        dialoghi.impostaInformazioni(box.get());
        return box;
    };
    finestre.chiusuraConsentita = [&] { return finestra ? finestra->FormCloseQuery() : true; };
    // The card named on the command line first: a recovered card then takes its place
    // unsaved, whereas opening it after a recovery would drop the recovered card unasked.
    finestre.dopoComparsa = [&] {
        if (!scheda.isEmpty())
            finestra->ApriFile(scheda);
        recupero->offriRecupero();
    };

    AvviaProgramma(app, finestre);
    dialoghi.impostaInformazioni(nullptr);
    return 0;
}
