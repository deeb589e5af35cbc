#include "tvalidatore.h"

#include "print/qt/testo_qt.h"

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
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
        if (!RappresentabileCp1252(input.at(i))) {
            input.remove(i, 1);
            if (pos > i)
                --pos;
        }
    }
    const int lunghezza = static_cast<int>(input.size());
    // setText (a value from a file, an entry picked from the list) clears the undo history,
    // typing and pasting add to it: only these are limited.
    const QLineEdit* campo = CampoDi(parent());
    const bool digitato = !campo || campo->isUndoAvailable();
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
