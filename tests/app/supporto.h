#pragma once
// A stand-in for the dialogs that answers OK to everything, and a way to answer a modal window
// from inside its own loop. The help's stand-in is the editor tests' FakeAiuto.

#include "app/tapplication.h"
#include "editor/servizi.h"
#include "fake_servizi.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vendrisa::test
{

class DialoghiFinti : public Dialoghi
{
public:
    Risposta messaggio(QWidget*, const QString&, const QString&, Pulsanti, Icona) override
    {
        return Risposta::Ok;
    }
    QString nomeFile(QWidget*, const OpzioniFile&) override { return {}; }
    bool stampa(QWidget*, QPrinter&, const QString&) override { return false; }
    bool anteprima(QDialog&) override { return false; }
    void informazioni(QWidget*) override { ++informazioni_; }
    void errore(QWidget*, const QString& messaggio) override
    {
        errori.append(messaggio);
        // What the box would show, so that tests read the text the user sees.
        testiMostrati.append(TestoErrore(messaggio));
    }

    QStringList errori;
    QStringList testiMostrati;
    int informazioni_ = 0;
};

// Calls azione with the modal window as soon as one is up (polled from the event loop, so a
// test can answer a dialog that exec() is about to show).
// The timers belong to contesto: a test that hands its action locals of its own passes an object
// that dies with them, so that no timer outlives the frame it reads.
inline void QuandoModale(std::function<void(QWidget*)> azione, int tentativi = 500,
                         QObject* contesto = qApp)
{
    QTimer::singleShot(0, contesto, [azione, tentativi, contesto]() {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible())
            azione(w);
        else if (tentativi > 0)
            QTimer::singleShot(10, contesto, [azione, tentativi, contesto]() {
                QuandoModale(azione, tentativi - 1, contesto);
            });
    });
}

inline TApplication* app()
{
    return static_cast<TApplication*>(QCoreApplication::instance());
}

} // namespace vendrisa::test

// A QtTest main over our application object, so that its notify() and F1 rule are in force.
#define VENDRISA_TEST_MAIN(Classe)                                                                 \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        vendrisa::TApplication app(argc, argv);                                                    \
        Classe t;                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&t, argc, argv);                                                       \
    }
