// Start-up and end: the about box comes first, the main window only after it has closed
// (however it closes), the about box goes first at the end; the session end asks the window.

#include "supporto.h"

#include "app/avvio.h"
#include "app/taboutbox.h"

#include <QLabel>
#include <QPushButton>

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
    InformazioniFinte(QStringList& diario) : diario_(diario) {}
    ~InformazioniFinte() override { diario_ << "informazioni distrutte"; }

protected:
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
};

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
