#pragma once
// Typing limit for plain line edits and editable combo boxes. Validators see typing and paste
// only: setText and a picked list entry bypass them, so stored values stay whole.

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
};

} // namespace vendrisa
