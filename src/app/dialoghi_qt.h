#pragma once
// The real modal questions: message boxes, file dialogs, the print dialog, the about box and the
// error box.

#include "editor/servizi.h"

class QPrintDialog;
class QFileDialog;

namespace vendrisa
{

class TAboutBox;

class DialoghiQt : public Dialoghi
{
public:
    // The about box is created after the main window, which already needs the dialogs.
    void impostaInformazioni(TAboutBox* box) { informazioni_ = box; }

    Risposta messaggio(QWidget* padre, const QString& testo, const QString& titolo,
                       Pulsanti pulsanti, Icona icona) override;
    QString nomeFile(QWidget* padre, const OpzioniFile& opzioni) override;
    bool stampa(QWidget* padre, QPrinter& stampante, const QString& fileSuggerito) override;
    bool anteprima(QDialog& anteprima) override;
    void informazioni(QWidget* padre) override;
    void errore(QWidget* padre, const QString& messaggio) override;

    // The settings the dialogs are shown with, apart so that they can be checked.
    static void ConfiguraDialogoFile(QFileDialog& dialogo, const OpzioniFile& opzioni);
    static void ConfiguraDialogoStampa(QPrintDialog& dialogo,
                                       const QString& fileSuggerito = QString());

private:
    TAboutBox* informazioni_ = nullptr;
};

// The print-to-file name the user typed, made whole: a relative one is taken in the folder of
// the name the field proposed (the card's), as it reads in the dialog.
QString NomeFileStampaIntero(const QString& scritto, const QString& proposto);

// The error box: TestoErrore(messaggio), the application title, the error icon, OK; modal to
// the whole program.
void MostraBoxErrore(QWidget* padre, const QString& messaggio);

} // namespace vendrisa
