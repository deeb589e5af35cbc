#include "tvalidatore.h"

#include "ammissione.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace vendrisa
{

ValidatoreCampo::ValidatoreCampo(int lunghezzaMassima, QObject* parent)
    : QValidator(parent), lunghezzaMassima_(lunghezzaMassima)
{
}

namespace
{

// The line edit this validator serves, when it is the validator's parent (or its combo box).
const QLineEdit* CampoDi(const QObject* parent)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(parent))
        return e;
    if (const auto* c = qobject_cast<const QComboBox*>(parent))
        return c->lineEdit();
    return nullptr;
}

} // namespace

QValidator::State ValidatoreCampo::validate(QString& input, int& pos) const
{
    // setText (a value from a file, an entry picked from the list) clears the undo history,
    // typing, pasting, the X selection and drops add to it: only these are filtered and
    // limited, so a stored value stays as it is.
    const QLineEdit* campo = CampoDi(parent());
    const bool digitato = !campo || campo->isUndoAvailable();
    if (digitato) {
        const TestoInCampo ammesso = AmmettiInCampo(input, true);
        if (ammesso.testo != input) {
            pos = ammesso.posizioneDi(pos);
            input = ammesso.testo;
        }
        if (ammesso.rifiutati > 0) // validate() is const for Qt; the signal only reports
            emit const_cast<ValidatoreCampo*>(this)->nonMemorizzabile();
    }
    const int lunghezza = static_cast<int>(input.size());
    if (lunghezzaMassima_ <= 0 || lunghezza <= lunghezzaMassima_ || !digitato) {
        lunghezzaAccettata_ = lunghezza;
        return Acceptable;
    }
    // Drop the last characters just inserted (they end at the cursor): a paste is cut to fit,
    // a keystroke past the limit enters nothing, and a text set longer than the limit may
    // still be edited as long as it does not grow.
    const int tetto = std::max(lunghezzaMassima_, lunghezzaAccettata_);
    const int togli = std::clamp(lunghezza - tetto, 0, pos);
    input.remove(pos - togli, togli);
    pos -= togli;
    if (input.size() > tetto)
        return Invalid;
    lunghezzaAccettata_ = static_cast<int>(input.size());
    return Acceptable;
}

} // namespace vendrisa
