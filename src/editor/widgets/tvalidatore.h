#pragma once
// What typing, pasting and dropping may put into a plain line edit or an editable combo box:
// one line of what a card can store (each line break becomes a blank), within the typing limit.
// Text set by the program (setText, a picked list entry) is left as it is.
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

signals:
    // Characters were left out because a card cannot store them.
    void nonMemorizzabile();

private:
    int lunghezzaMassima_;
    // Length of the text last accepted; one validator serves one field.
    mutable int lunghezzaAccettata_ = 0;
};

} // namespace vendrisa
