// Start-up and end: the about box comes first, the main window only after it has closed
// (however it closes), the about box goes first at the end; the session end asks the window.

#include "supporto.h"

#include "app/avvio.h"
#include "app/taboutbox.h"

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <stdexcept>

using namespace vendrisa;
using namespace vendrisa::test;

namespace
{

// Writes what happens to it into a shared log.
class FinestraFinta : public QWidget
{
public:
    FinestraFinta(QStringList& diario) : diario_(diario) { diario_ << "principale creata"; }
    ~FinestraFinta() override { diario_ << "principale distrutta"; }

protected:
    void showEvent(QShowEvent*) override
    {
        diario_ << "principale mostrata";
        // The loop is running: end it, as closing the window would.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(3); });
    }

private:
    QStringList& diario_;
};

class InformazioniFinte : public TAboutBox
{
public:
    InformazioniFinte(QStringList& diario, bool dipinge = true) : diario_(diario), dipinge_(dipinge)
    {
    }
    ~InformazioniFinte() override { diario_ << "informazioni distrutte"; }

protected:
    // A box that is never painted: hidden or covered before the server exposes it.
    void paintEvent(QPaintEvent* e) override
    {
        if (dipinge_)
            TAboutBox::paintEvent(e);
    }
    void showEvent(QShowEvent* e) override
    {
        TAboutBox::showEvent(e);
        diario_ << "informazioni mostrate";
    }
    void hideEvent(QHideEvent* e) override
    {
        diario_ << "informazioni chiuse";
        TAboutBox::hideEvent(e);
    }

private:
    QStringList& diario_;
    bool dipinge_;
};

// Calls azione from the event loop as soon as condizione holds, or after about five seconds.
// The chain's timers belong to contesto, which dies with the locals the two functions read.
void DopoCheOFinoA(QObject* contesto, std::function<bool()> condizione,
                   std::function<void()> azione, int tentativi = 500)
{
    QTimer::singleShot(10, contesto, [=] {
        if (condizione() || tentativi == 0)
            azione();
        else
            DopoCheOFinoA(contesto, condizione, azione, tentativi - 1);
    });
}

struct SessioneFinta {
    bool interazione = true;
    int richieste = 0, annullamenti = 0, rilasci = 0;
    bool allowsInteraction()
    {
        ++richieste;
        return interazione;
    }
    void cancel() { ++annullamenti; }
    void release() { ++rilasci; }
};

} // namespace

class TestAvvio : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        dialoghi_.errori.clear();
        app()->impostaDialoghi(&dialoghi_);
    }
    void cleanup() { app()->impostaDialoghi(nullptr); }

    void ordine_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::newRow("OK button") << "click";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Escape ignored, then close box") << "escape";
        QTest::newRow("close box") << "close";
    }
    void ordine()
    {
        QFETCH(QString, modo);
        QStringList diario;
        FinestraFinta* principale = nullptr;
        QStringList testiInformazioni;
        bool principaleNascostaDurante = false;

        FinestreProgramma f;
        f.creaFinestraPrincipale = [&]() -> std::unique_ptr<QWidget> {
            auto w = std::make_unique<FinestraFinta>(diario);
            principale = w.get();
            return w;
        };
        f.creaInformazioni = [&]() -> std::unique_ptr<TAboutBox> {
            diario << "informazioni create";
            auto box = std::make_unique<InformazioniFinte>(diario);
            TAboutBox* b = box.get();
            QuandoModale([&, b](QWidget* w) {
                if (w != b)
                    return;
                principaleNascostaDurante = principale && !principale->isVisible();
                testiInformazioni << b->Product2->text();
                if (modo == "click")
                    QTest::mouseClick(b->OKButton, Qt::LeftButton);
                else if (modo == "enter")
                    QTest::keyClick(b, Qt::Key_Return);
                else if (modo == "escape") {
                    QTest::keyClick(b, Qt::Key_Escape);
                    if (!b->isVisible())
                        diario << "Escape ha chiuso le informazioni";
                    b->close();
                } else
                    b->close();
            });
            return box;
        };
        f.chiusuraConsentita = [] { return true; };

        QCOMPARE(AvviaProgramma(*app(), f), 0);
        QCOMPARE(diario,
                 (QStringList{"principale creata", "informazioni create", "informazioni mostrate",
                              "informazioni chiuse", "principale mostrata",
                              "informazioni distrutte", "principale distrutta"}));
        QVERIFY(principaleNascostaDurante);
        QCOMPARE(testiInformazioni, QStringList{"VENDRISA 4.0"});
        QVERIFY(dialoghi_.errori.isEmpty());
    }

    // The rest of the main window is built once the about box has been painted, while the box
    // is still up; a box closed unpainted leaves it to just before the main window shows. A
    // failure there is reported as one in the creation: the box closes, nothing else shows.
    void completamento_data()
    {
        QTest::addColumn<bool>("dipinge");
        QTest::addColumn<bool>("fallisce");
        QTest::addColumn<QStringList>("atteso");
        const QStringList inizio{"principale creata", "informazioni create",
                                 "informazioni mostrate"};
        const QStringList fine{"informazioni distrutte", "principale distrutta"};
        QTest::newRow("painted box")
            << true << false
            << inizio +
                   QStringList{"principale completata", "informazioni chiuse",
                               "principale mostrata"} +
                   fine;
        QTest::newRow("box never painted")
            << false << false
            << inizio +
                   QStringList{"informazioni chiuse", "principale completata",
                               "principale mostrata"} +
                   fine;
        QTest::newRow("failure while the box is up")
            << true << true
            << inizio + QStringList{"principale completata", "informazioni chiuse"} + fine;
        QTest::newRow("failure after an unpainted box")
            << false << true
            << inizio + QStringList{"informazioni chiuse", "principale completata"} + fine;
    }
    void completamento()
    {
        QFETCH(bool, dipinge);
        QFETCH(bool, fallisce);
        QFETCH(QStringList, atteso);
        QStringList diario;
        int completamenti = 0;
        bool boxApertaAlCompletamento = false;
        TAboutBox* box = nullptr;
        // Declared after what the timers read, so destroyed first: it takes them along.
        QObject riga;

        FinestreProgramma f;
        f.creaFinestraPrincipale = [&]() -> std::unique_ptr<QWidget> {
            return std::make_unique<FinestraFinta>(diario);
        };
        f.completaFinestraPrincipale = [&] {
            ++completamenti;
            diario << "principale completata";
            boxApertaAlCompletamento = box->isVisible();
            if (fallisce)
                throw std::runtime_error("Cannot allocate memory");
        };
        f.creaInformazioni = [&]() -> std::unique_ptr<TAboutBox> {
            diario << "informazioni create";
            auto b = std::make_unique<InformazioniFinte>(diario, dipinge);
            box = b.get();
            QuandoModale(
                [&](QWidget* w) {
                    if (w != box)
                        return;
                    // The box's own loop must go on meanwhile: the completion waits for it to
                    // be idle. A failure closes the box by itself; without a completion the
                    // click comes after a while, and the log shows what is missing.
                    DopoCheOFinoA(
                        &riga, [&] { return !dipinge || completamenti > 0; },
                        [&] {
                            if (!fallisce || completamenti == 0)
                                QTest::mouseClick(box->OKButton, Qt::LeftButton);
                        });
                },
                500, &riga);
            return b;
        };
        f.chiusuraConsentita = [] { return true; };

        QCOMPARE(AvviaProgramma(*app(), f), 0);
        QCOMPARE(diario, atteso);
        QCOMPARE(completamenti, 1);
        QCOMPARE(boxApertaAlCompletamento, dipinge);
        QCOMPARE(dialoghi_.errori,
                 fallisce ? QStringList{"Cannot allocate memory"} : QStringList{});
    }

    // A failure while the windows are built is reported; nothing is shown and the result is 0.
    void erroreNellaCreazione()
    {
        QStringList diario;
        FinestreProgramma f;
        f.creaFinestraPrincipale = [&]() -> std::unique_ptr<QWidget> {
            throw std::runtime_error("Too many open files");
        };
        f.creaInformazioni = [&]() -> std::unique_ptr<TAboutBox> {
            diario << "informazioni create";
            return std::make_unique<TAboutBox>();
        };
        QCOMPARE(AvviaProgramma(*app(), f), 0);
        QCOMPARE(dialoghi_.errori, QStringList{"Too many open files"});
        QVERIFY(diario.isEmpty());
    }

    void fineSessione_data()
    {
        QTest::addColumn<bool>("consentita");
        QTest::addColumn<bool>("interazione");
        QTest::addColumn<int>("annullamenti");
        QTest::addColumn<int>("rilasci");
        QTest::newRow("close query allows") << true << true << 0 << 1;
        QTest::newRow("close query refuses: log-out cancelled") << false << true << 1 << 1;
        QTest::newRow("no interaction granted, refused all the same") << false << false << 1 << 0;
    }
    void fineSessione()
    {
        QFETCH(bool, consentita);
        QFETCH(bool, interazione);
        QFETCH(int, annullamenti);
        QFETCH(int, rilasci);
        SessioneFinta s;
        s.interazione = interazione;
        int domande = 0;
        RispondiFineSessione(s, std::function<bool()>([&] {
                                 ++domande;
                                 return consentita;
                             }));
        QCOMPARE(domande, 1);
        QCOMPARE(s.richieste, 1);
        QCOMPARE(s.annullamenti, annullamenti);
        QCOMPARE(s.rilasci, rilasci);
    }

private:
    DialoghiFinti dialoghi_;
};

VENDRISA_TEST_MAIN(TestAvvio)
#include "test_avvio.moc"
