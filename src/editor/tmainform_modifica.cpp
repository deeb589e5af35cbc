// Editing aids: the edit commands on the active control, their availability, the fill gauge.

#include "tmainform.h"

#include "editor/widgets/presenza.h"
#include "editor/widgets/tgauge.h"
#include "editor/widgets/tmaskedit.h"
#include "editor/widgets/tmemo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <stdexcept>

namespace vendrisa
{

// QLineEdit and QPlainTextEdit name their edit commands alike.
template <class Controllo>
void TMainForm::applicaModifica(Controllo& controllo, OperazioneModifica op)
{
    switch (op) {
    case OperazioneModifica::Taglia:
        controllo.cut();
        break;
    case OperazioneModifica::Copia:
        controllo.copy();
        break;
    case OperazioneModifica::Incolla:
        controllo.paste();
        break;
    case OperazioneModifica::SelezionaTutto:
        controllo.selectAll();
        break;
    }
}

void TMainForm::EnableModifica()
{
    SpeedButton8->setEnabled(true);
    SpeedButton9->setEnabled(true);
    SpeedButton10->setEnabled(true);
    Modifica1->menuAction()->setEnabled(true);
}

void TMainForm::DisableModifica()
{
    SpeedButton8->setEnabled(false);
    SpeedButton9->setEnabled(false);
    SpeedButton10->setEnabled(false);
    Modifica1->menuAction()->setEnabled(false);
}

void TMainForm::eseguiModifica(OperazioneModifica op)
{
    protetto([&] {
        // The field the user is in, or else the control that has, or last had, the focus in
        // this window. Toolbar buttons never take the focus; the menu bar does while an access
        // key is used, without the user leaving the field.
        QWidget* attivo = CampoCorrente(this);
        if (!attivo)
            attivo = focusWidget();
        if (!attivo)
            return;
        if (auto* me = qobject_cast<TMaskEdit*>(attivo)) {
            switch (op) {
            case OperazioneModifica::Taglia:
                me->taglia();
                break;
            case OperazioneModifica::Copia:
                me->copia();
                break;
            case OperazioneModifica::Incolla:
                me->incolla();
                break;
            case OperazioneModifica::SelezionaTutto:
                me->selezionaTutto();
                break;
            }
            return;
        }
        auto* le = qobject_cast<QLineEdit*>(attivo);
        if (le && !qobject_cast<QComboBox*>(le->parentWidget())) {
            applicaModifica(*le, op);
            return;
        }
        QPlainTextEdit* testo = qobject_cast<QPlainTextEdit*>(attivo);
        if (!testo && attivo->parentWidget())
            testo = qobject_cast<QPlainTextEdit*>(attivo->parentWidget()); // its viewport
        if (testo) {
            applicaModifica(*testo, op);
            return;
        }
        throw std::runtime_error("Invalid class typecast");
    });
}

void TMainForm::Taglia1Click()
{
    eseguiModifica(OperazioneModifica::Taglia);
}
void TMainForm::Copia1Click()
{
    eseguiModifica(OperazioneModifica::Copia);
}
void TMainForm::Incolla1Click()
{
    eseguiModifica(OperazioneModifica::Incolla);
}
void TMainForm::Selezionatutto1Click()
{
    eseguiModifica(OperazioneModifica::SelezionaTutto);
}

void TMainForm::aggiornaIndicatore(TMemo* memo)
{
    // Out-of-range percentages are ignored by the gauge itself; a memo whose text alone is
    // already past 100 % (a long card being opened) is not laid out just to find that.
    const long long massimo = memo->lunghezzaMassima();
    if (massimo > 0 && memo->conteggioMinimo() * 100 >= 101 * massimo)
        return;
    Gauge1->setProgress(PercentualeMemo(*memo));
    if (memo->hasFocus())
        riprendiIndicatore();
}

void TMainForm::memoEntrata(TMemo* memo)
{
    EnableModifica();
    indicatoreSospeso_ = false;
    aggiornaIndicatore(memo);
    Gauge1->show();
}

void TMainForm::memoUscita()
{
    DisableModifica();
    indicatoreSospeso_ = false;
    Gauge1->hide();
}

void TMainForm::MDescrizChange()
{
    OnModifiche();
    aggiornaIndicatore(MDescriz);
}
void TMainForm::MDescrizEnter()
{
    memoEntrata(MDescriz);
}
void TMainForm::MDescrizExit()
{
    memoUscita();
}

void TMainForm::MHardwareChange()
{
    OnModifiche();
    aggiornaIndicatore(MHardware);
}
void TMainForm::MHardwareEnter()
{
    memoEntrata(MHardware);
}
void TMainForm::MHardwareExit()
{
    memoUscita();
}

void TMainForm::MCommentiChange()
{
    OnModifiche();
    aggiornaIndicatore(MCommenti);
}
void TMainForm::MCommentiEnter()
{
    memoEntrata(MCommenti);
}
void TMainForm::MCommentiExit()
{
    memoUscita();
}

} // namespace vendrisa
