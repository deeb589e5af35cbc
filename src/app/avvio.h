#pragma once
// The program's start-up and end, apart from main() so that a test can watch the order.

#include <QWidget>

#include <functional>
#include <memory>

namespace vendrisa
{

class TAboutBox;
class TApplication;

struct FinestreProgramma {
    // The main window, hidden; its constructor runs its creation handler, unless
    // completaFinestraPrincipale does.
    std::function<std::unique_ptr<QWidget>()> creaFinestraPrincipale;
    // Optional: the rest of the main window, built once the about box has been painted (the
    // user sees neither before), or before the main window is shown if the box was never
    // painted. A failure is reported and ends the program, as one in creaFinestraPrincipale.
    std::function<void()> completaFinestraPrincipale;
    // The about box, not yet shown.
    std::function<std::unique_ptr<TAboutBox>()> creaInformazioni;
    // The main window's close query, asked when the desktop session ends.
    std::function<bool()> chiusuraConsentita;
    // Optional: runs once the main window is shown, before the loop (the card named on the
    // command line); a failure is reported and the start goes on.
    std::function<void()> dopoComparsa;
};

// Creates the main window, shows the about box modally (the main window is completed
// meanwhile), then shows the main window and runs the event loop until it closes; the about
// box is destroyed before the main window. A failure while the windows are being built is
// reported and ends the program. Returns 0 always.
int AvviaProgramma(TApplication& app, const FinestreProgramma& finestre);

// The session is ending: the main window's close query decides, and a refusal cancels the
// log-out. Works on QSessionManager and on any type with the same three calls.
template <class Sessione>
void RispondiFineSessione(Sessione& sessione, const std::function<bool()>& chiusuraConsentita)
{
    // Ask even when the manager denies interaction: a silent "yes" could lose the card.
    const bool interazione = sessione.allowsInteraction();
    const bool consentita = !chiusuraConsentita || chiusuraConsentita();
    if (!consentita)
        sessione.cancel();
    if (interazione)
        sessione.release();
}

} // namespace vendrisa
