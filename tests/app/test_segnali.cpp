// A termination request (SIGTERM) runs the main window's close query, as the session's log-off
// does: an unchanged card closes at once, Sì saves and closes, No closes; Annulla, a cancelled
// save dialog or a failing save keep the program running with the card modified.

#include "finestre_vere.h"
#include "supporto.h"

#include "app/avvio.h"
#include "app/segnali.h"
#include "app/taboutbox.h"
#include "card/formato.h"
#include "editor/tmainform.h"

#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

using namespace vendrisa;
using namespace vendrisa::test;

using Risposta = Dialoghi::Risposta;

class TestSegnali : public QObject
{
    Q_OBJECT
private slots:
    void richiestaLettaDalCiclo();
    void chiusuraSuRichiesta_data();
    void chiusuraSuRichiesta();
    void durantePresentazione();
    void attendeLaDomandaAperta();
    void chiudeLeInformazioniDalMenu();
};

// The handler only writes to the pipe: the work happens in the event loop, and the previous
// disposition comes back afterwards.
void TestSegnali::richiestaLettaDalCiclo()
{
    struct sigaction prima = {};
    ::sigaction(SIGTERM, nullptr, &prima);
    {
        TermineSuRichiesta termine;
        QSignalSpy richieste(&termine, &TermineSuRichiesta::richiesta);
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        QCOMPARE(richieste.count(), 0); // nothing inside the handler
        QTRY_VERIFY(richieste.count() >= 1);
        QVERIFY(termine.richiestoPrimaDellAvvio());
        ::raise(SIGTERM);
        QTRY_VERIFY(richieste.count() >= 2);
    }
    struct sigaction dopo = {};
    ::sigaction(SIGTERM, nullptr, &dopo);
    QVERIFY(dopo.sa_handler == prima.sa_handler);
}

void TestSegnali::chiusuraSuRichiesta_data()
{
    QTest::addColumn<bool>("modificata");
    QTest::addColumn<QList<Risposta>>("risposte");
    QTest::addColumn<QString>("nome"); // answer of the save dialog; "-" none, "rotto" unwritable
    QTest::addColumn<bool>("chiude");
    QTest::addColumn<bool>("salvata");

    QTest::newRow("unchanged card: closes, nothing asked")
        << false << QList<Risposta>{} << "-" << true << false;
    QTest::newRow("changed, No: closes without saving")
        << true << QList<Risposta>{Risposta::No} << "-" << true << false;
    QTest::newRow("changed, Si: saves, then closes")
        << true << QList<Risposta>{Risposta::Si} << "scheda.vd4" << true << true;
    QTest::newRow("changed, Annulla: keeps running")
        << true << QList<Risposta>{Risposta::Annulla} << "-" << false << false;
    QTest::newRow("changed, Si, save dialog cancelled: keeps running")
        << true << QList<Risposta>{Risposta::Si} << "" << false << false;
    QTest::newRow("changed, Si, the save fails: keeps running")
        << true << QList<Risposta>{Risposta::Si} << "rotto" << false << false;
}

void TestSegnali::chiusuraSuRichiesta()
{
    QFETCH(bool, modificata);
    QFETCH(QList<Risposta>, risposte);
    QFETCH(QString, nome);
    QFETCH(bool, chiude);
    QFETCH(bool, salvata);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString percorso =
        nome == "rotto" ? dir.filePath(QStringLiteral("manca/scheda.vd4")) : dir.filePath(nome);
    FakeDialoghi d;
    FakeAiuto a;
    TMainForm* form = nullptr;
    FinestreProgramma f = FinestreVere(d, a, form, [](TAboutBox* b) { b->reject(); });

    QObject contesto; // the steps' timers die with the test
    bool richiestaInviata = false;
    bool restataAperta = false;
    bool restataModificata = false;
    std::function<void()> passo = [&]() {
        if (!form || !form->isVisible()) {
            QTimer::singleShot(10, &contesto, passo);
            return;
        }
        if (!richiestaInviata) {
            if (modificata)
                form->ENomes->setText(QStringLiteral("Liceo"));
            d.risposte = risposte;
            if (nome != "-")
                d.nomi << (nome.isEmpty() ? QString() : percorso);
            richiestaInviata = true;
            ::raise(SIGTERM);
            QTimer::singleShot(10, &contesto, passo);
            return;
        }
        // Still up: wait until the close query has had its answers, then see what it left.
        if (!d.risposte.isEmpty() || (modificata && d.domande.isEmpty())) {
            QTimer::singleShot(10, &contesto, passo);
            return;
        }
        restataAperta = true;
        restataModificata = form->documento().Modificato();
        // A second request, answered No, ends the program.
        d.risposte = {Risposta::No};
        ::raise(SIGTERM);
    };
    QTimer::singleShot(0, &contesto, passo);
    QCOMPARE(AvviaProgramma(*app(), f), 0);

    QVERIFY(richiestaInviata);
    QCOMPARE(restataAperta, !chiude);
    if (!chiude)
        QVERIFY2(restataModificata, "the card lost its modified mark");
    QCOMPARE(d.domande.isEmpty(), !modificata);
    if (modificata)
        QCOMPARE(d.domande.first().titolo, QStringLiteral("Dati modificati"));
    QCOMPARE(QFile::exists(percorso) && !nome.isEmpty() && nome != "-", salvata);
    if (salvata) {
        const RisultatoLettura r = LeggiScheda(percorso.toStdString());
        QVERIFY(r.ok());
        QCOMPARE(r.scheda.valore(Campo::ENomes), std::string("Liceo"));
    }
    QCOMPARE(d.errori.isEmpty(), nome != "rotto");
}

// Before the main window is up, a request ends the about box and the start.
void TestSegnali::durantePresentazione()
{
    FakeDialoghi d;
    FakeAiuto a;
    bool mostrata = false;
    bool chiusaLaPresentazione = false;
    FinestreProgramma f;
    f.creaFinestraPrincipale = [&]() -> std::unique_ptr<QWidget> {
        return std::make_unique<TMainForm>(d, a);
    };
    f.creaInformazioni = [&]() -> std::unique_ptr<TAboutBox> {
        auto box = std::make_unique<TAboutBox>();
        QuandoModale([&, b = box.get()](QWidget* w) {
            if (w != b)
                return;
            ::raise(SIGTERM);
            QTimer::singleShot(2000, b, [&, b] {
                // Not closed by the request: end the test's wait all the same.
                b->reject();
            });
            connect(b, &QDialog::finished, qApp, [&] { chiusaLaPresentazione = true; });
        });
        return box;
    };
    f.chiusuraConsentita = [] { return true; };
    // Should the main window's loop run after all, end it.
    QObject contesto;
    QTimer::singleShot(3000, &contesto, [&] {
        mostrata = true;
        QCoreApplication::exit(1);
    });
    QElapsedTimer tempo;
    tempo.start();
    QCOMPARE(AvviaProgramma(*app(), f), 0);
    QVERIFY(chiusaLaPresentazione);
    QVERIFY2(tempo.elapsed() < 2000, "the request did not close the about box");
    QVERIFY(!mostrata);
}

// A request that comes while a question is open waits for its answer, then asks its own.
void TestSegnali::attendeLaDomandaAperta()
{
    FakeDialoghi d;
    FakeAiuto a;
    TMainForm* form = nullptr;
    FinestreProgramma f = FinestreVere(d, a, form, [](TAboutBox* b) { b->reject(); });

    QObject contesto;
    bool domandaChiusa = false;
    bool nullaSopra = false;
    std::function<void()> passo = [&]() {
        if (!form || !form->isVisible()) {
            QTimer::singleShot(10, &contesto, passo);
            return;
        }
        form->ENomes->setText(QStringLiteral("Liceo"));
        // A modal window of the program is up when the request comes.
        auto* domanda = new QDialog(form);
        domanda->setModal(true);
        QTimer::singleShot(0, domanda, [domanda] { ::raise(SIGTERM); });
        QTimer::singleShot(300, domanda, [&, domanda] {
            nullaSopra = d.domande.isEmpty(); // nothing stacked on top of it
            domandaChiusa = true;
            domanda->reject();
        });
        d.risposte = {Risposta::No};
        domanda->exec();
        delete domanda;
    };
    QTimer::singleShot(0, &contesto, passo);
    QCOMPARE(AvviaProgramma(*app(), f), 0);
    QVERIFY(domandaChiusa);
    QVERIFY2(nullaSopra, "the close query was asked on top of an open question");
    QCOMPARE(d.domande.size(), 1);
}

// The about box opened from the menu asks nothing: a request closes it, then the close query
// runs, as at start-up.
void TestSegnali::chiudeLeInformazioniDalMenu()
{
    FakeDialoghi d;
    FakeAiuto a;
    TMainForm* form = nullptr;
    TAboutBox* box = nullptr;
    FinestreProgramma f = FinestreVere(d, a, form, [&box](TAboutBox* b) {
        box = b;
        b->reject();
    });

    QObject contesto;
    bool aperta = false;
    bool chiusaDallaRichiesta = false;
    bool domandaSopra = false;
    std::function<void()> passo = [&]() {
        if (!form || !form->isVisible() || !box) {
            QTimer::singleShot(10, &contesto, passo);
            return;
        }
        form->ENomes->setText(QStringLiteral("Liceo"));
        d.risposte = {Risposta::No};
        QTimer::singleShot(0, box, [&] {
            aperta = box->isVisible();
            ::raise(SIGTERM);
        });
        // Not closed by the request: end the wait all the same.
        QTimer::singleShot(2000, box, [&] { box->reject(); });
        QElapsedTimer tempo;
        tempo.start();
        box->exec();
        chiusaDallaRichiesta = tempo.elapsed() < 2000;
        domandaSopra = !d.domande.isEmpty(); // asked while the box was still up
    };
    QTimer::singleShot(0, &contesto, passo);
    QCOMPARE(AvviaProgramma(*app(), f), 0);
    QVERIFY(aperta);
    QVERIFY2(chiusaDallaRichiesta, "the request waited for the about box's OK");
    QVERIFY2(!domandaSopra, "the close query was asked on top of the about box");
    QCOMPARE(d.domande.size(), 1);
    QCOMPARE(d.domande.first().titolo, QStringLiteral("Dati modificati"));
}

VENDRISA_TEST_MAIN(TestSegnali)
#include "test_segnali.moc"
