#pragma once
// Every modal question the main window asks goes through Dialoghi, and every help request
// through Aiuto, so that tests answer them without a modal loop and the editor layer does not
// depend on the application frame.

#include <QString>

class QDialog;
class QWidget;
class QPrinter;

namespace vendrisa
{

class Dialoghi
{
public:
    enum class Risposta { Si, No, Annulla, Ok };
    enum class Pulsanti { Ok, OkAnnulla, SiNoAnnulla, SiNo };
    enum class Icona { Nessuna, Informazione, Avviso, Domanda, Errore };

    virtual ~Dialoghi() = default;

    virtual Risposta messaggio(QWidget* padre, const QString& testo, const QString& titolo,
                               Pulsanti pulsanti, Icona icona) = 0;

    struct OpzioniFile {
        QString titolo;           // "Apri scheda di documentazione"
        QString filtro;           // "Scheda docum. *.vd4 (*.vd4)"
        QString estensione;       // "vd4", added to a name typed without extension
        QString cartellaIniziale; // "." at first
        QString nomeIniziale;     // the name last chosen in this dialog
        bool salva = false;       // save dialog (no overwrite warning of its own)
    };
    // Returns the chosen full path, or an empty string when cancelled.
    virtual QString nomeFile(QWidget* padre, const OpzioniFile& opzioni) = 0;

    // The print dialog: the printer or a PDF file, the paper and the copies; no page range, no
    // selection. True when confirmed; stampante then carries the choices, and is kept for the
    // next print but never printed on. fileSuggerito (may be empty) is the PDF file offered
    // when the printer carries no file name of its own.
    virtual bool stampa(QWidget* padre, QPrinter& stampante, const QString& fileSuggerito) = 0;

    // Shows the print preview modally; true when the user asked to print from it.
    virtual bool anteprima(QDialog& anteprima) = 0;

    // Shows the about box modally; the result is ignored.
    virtual void informazioni(QWidget* padre) = 0;

    // The error report: TestoErrore(messaggio) titled "Documentazione esperienze", error icon, OK.
    virtual void errore(QWidget* padre, const QString& messaggio) = 0;
};

// The text the error report shows for a failure message: the message and a closing period.
inline QString TestoErrore(const QString& messaggio)
{
    return messaggio + QLatin1Char('.');
}

// The dynamic int property that carries a control's help context; 0 or missing means none.
inline constexpr const char* ProprietaContestoAiuto = "contestoAiuto";

class Aiuto
{
public:
    virtual ~Aiuto() = default;
    virtual void contenuto() = 0;             // contents page
    virtual void argomento(int contesto) = 0; // topic of a help context number
    virtual void esci() = 0;                  // close the help window, if open
};

} // namespace vendrisa
