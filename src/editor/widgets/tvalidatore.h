#pragma once
// Typing limit for plain line edits and editable combo boxes. Validators see typing and paste
// only: setText and a picked list entry bypass them, so stored values stay whole.
// Give each field its own validator, parented to the QLineEdit or QComboBox it serves.

#include <QValidator>

namespace vendrisa
{

class ValidatoreCampo : public QValidator
{
    Q_OBJECT
public:
    ValidatoreCampo(int lunghezzaMassima /* 0 = none */, QObject* parent = nullptr);

    int lunghezzaMassima() const { return lunghezzaMassima_; }
    State validate(QString& input, int& pos) const override;

private:
    int lunghezzaMassima_;
    // Length of the text last accepted; one validator serves one field.
    mutable int lunghezzaAccettata_ = 0;
};

} // namespace vendrisa
