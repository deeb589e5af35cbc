// Document commands: the decisions are the document's, the window only passes them on.

#include "tmainform.h"

namespace vendrisa
{

void TMainForm::OnModifiche()
{
    documento_.OnModifiche();
}
void TMainForm::ResetModifiche()
{
    documento_.ResetModifiche();
}
void TMainForm::Salva1Click()
{
    documento_.Salva();
}
void TMainForm::Salvacon1Click()
{
    documento_.SalvaConNome();
}
void TMainForm::Nuovo1Click()
{
    documento_.Nuovo();
}
void TMainForm::Apri1Click()
{
    documento_.Apri();
}
void TMainForm::ApriFile(const QString& nome)
{
    documento_.ApriFile(nome);
}
void TMainForm::BCopiaClick()
{
    documento_.CopiaDa();
}
void TMainForm::Esci1Click()
{
    close();
}

} // namespace vendrisa
