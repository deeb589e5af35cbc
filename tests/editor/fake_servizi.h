#pragma once
// Dialoghi and Aiuto for tests: every question is answered from a queue and recorded.

#include "editor/servizi.h"

#include <QList>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <functional>

namespace vendrisa
{

struct Domanda {
    QString testo;
    QString titolo;
    Dialoghi::Pulsanti pulsanti;
    Dialoghi::Icona icona;
};

class FakeDialoghi : public Dialoghi
{
public:
    QList<Risposta> risposte; // answers to messaggio, in order
    QList<Domanda> domande;   // what messaggio was asked
    QStringList nomi;         // answers to nomeFile ("" = cancelled)
    QList<OpzioniFile> richiesteFile;
    QStringList errori; // texts the error report would show
    std::function<bool(QPrinter&)> suStampa;
    int stampe = 0;
    QStringList fileSuggeriti; // the PDF file each print dialog was offered
    // Answers the print preview, which the test may show and drive; none: closed at once.
    std::function<bool(QDialog&)> suAnteprima;
    int anteprime = 0;
    int informazioniMostrate = 0;
    int domandeSenzaRisposta = 0; // questions asked with an empty queue

    Risposta messaggio(QWidget*, const QString& testo, const QString& titolo, Pulsanti pulsanti,
                       Icona icona) override
    {
        domande.append({testo, titolo, pulsanti, icona});
        if (risposte.isEmpty()) {
            ++domandeSenzaRisposta;
            return Risposta::Annulla;
        }
        return risposte.takeFirst();
    }

    QString nomeFile(QWidget*, const OpzioniFile& opzioni) override
    {
        richiesteFile.append(opzioni);
        return nomi.isEmpty() ? QString() : nomi.takeFirst();
    }

    bool stampa(QWidget*, QPrinter& stampante, const QString& fileSuggerito) override
    {
        ++stampe;
        fileSuggeriti.append(fileSuggerito);
        return suStampa ? suStampa(stampante) : false;
    }

    bool anteprima(QDialog& anteprima) override
    {
        ++anteprime;
        return suAnteprima ? suAnteprima(anteprima) : false;
    }

    void informazioni(QWidget*) override { ++informazioniMostrate; }

    void errore(QWidget*, const QString& messaggio) override
    {
        errori.append(TestoErrore(messaggio));
    }

    QStringList titoliDomande() const
    {
        QStringList t;
        for (const Domanda& d : domande)
            t.append(d.titolo);
        return t;
    }
};

class FakeAiuto : public Aiuto
{
public:
    int contenuti = 0;
    QList<int> argomenti;
    int uscite = 0;

    void contenuto() override { ++contenuti; }
    void argomento(int contesto) override { argomenti.append(contesto); }
    void esci() override { ++uscite; }
};

} // namespace vendrisa
