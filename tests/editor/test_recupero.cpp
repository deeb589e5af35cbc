// The recovery copy: when it is written (after typing stops, or at the latest a while after
// the first unsaved change), what removes it, and the question at the next start, on a fake
// view of the fields and the fake dialogs, with the state folder in a temporary folder.

#include "card/formato.h"
#include "editor/documento_scheda.h"
#include "editor/recupero.h"
#include "fake_servizi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <memory>

using namespace vendrisa;

using R = Dialoghi::Risposta;

namespace
{

class VistaFinta : public VistaScheda
{
public:
    Scheda scheda;
    DocumentoScheda* documento = nullptr;

    Scheda schedaCorrente() const override { return scheda; }
    void impostaScheda(const Scheda& s) override
    {
        scheda = s;
        segna();
    }
    void cancellaScheda() override
    {
        scheda = Scheda{};
        segna();
    }
    void impostaDatiScuola(const DatiScuola&) override { segna(); }
    QWidget* padreDialoghi() override { return nullptr; }

    void scrivi(const std::string& indirizzo)
    {
        scheda.valore(Campo::EIndirizzo) = indirizzo;
        segna();
    }

private:
    void segna()
    {
        if (documento)
            documento->OnModifiche();
    }
};

// One editor: the document, its fields and its recovery copy.
struct Editor {
    FakeDialoghi dialoghi;
    VistaFinta vista;
    DocumentoScheda d{vista, dialoghi};
    Recupero recupero;
    explicit Editor(int quieteMs = 50, int massimoMs = 200)
        : recupero(d, dialoghi, nullptr, nullptr, quieteMs, massimoMs)
    {
        vista.documento = &d;
    }
};

QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int modo(const QString& percorso)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(percorso).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

} // namespace

class TestRecupero : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void scrittaQuandoSiSmetteDiScrivere();
    void scrittaAlPiuTardiDuranteLaScrittura();
    void nonScrittaSenzaModifiche();
    void rimossa_data();
    void rimossa();
    void annullaLaTiene();

    void domandaAllAvvio_data();
    void domandaAllAvvio();
    void copiaDiUnProcessoVivoNonChiesta();
    void senzaNomeFile();
    void dueCopieRimaste();
    void cartellaInutilizzabile_data();
    void cartellaInutilizzabile();

private:
    QTemporaryDir cartella_;
    QString stato() const { return cartella_.path() + QStringLiteral("/stato/vendrisa"); }
    QString scheda() const { return cartella_.path() + QStringLiteral("/scheda.vd4"); }
    QStringList copie() const
    {
        return QDir(stato()).entryList({QStringLiteral("recupero-*")}, QDir::Files);
    }
    // A card file opened in the editor, then changed and its copy written.
    void copiaScritta(Editor& e, const std::string& indirizzo);
};

void TestRecupero::init()
{
    QVERIFY(cartella_.isValid());
    QDir(cartella_.path()).removeRecursively();
    QVERIFY(QDir().mkpath(cartella_.path()));
    qputenv("XDG_STATE_HOME", (cartella_.path() + QStringLiteral("/stato")).toUtf8());
    Scheda s;
    s.valore(Campo::ETitolo) = "Il giornalino";
    s.valore(Campo::EIndirizzo) = "Via Roma 1";
    ScriviScheda(QFile::encodeName(scheda()).toStdString(), s);
}

void TestRecupero::copiaScritta(Editor& e, const std::string& indirizzo)
{
    e.d.ApriFile(scheda());
    QVERIFY(!e.d.Modificato());
    QSignalSpy scritta(&e.recupero, &Recupero::copiaScritta);
    e.vista.scrivi(indirizzo);
    QTRY_COMPARE(scritta.count(), 1);
    QVERIFY(QFileInfo::exists(e.recupero.percorsoCopia()));
}

void TestRecupero::scrittaQuandoSiSmetteDiScrivere()
{
    Editor e(100, 60000);
    e.d.ApriFile(scheda());
    const QByteArray originale = leggi(scheda());
    QSignalSpy scritta(&e.recupero, &Recupero::copiaScritta);
    e.vista.scrivi("Via Po");
    e.vista.scrivi("Via Po 12");
    QCOMPARE(scritta.count(), 0); // not at each keystroke
    QVERIFY(!QFileInfo::exists(e.recupero.percorsoCopia()));
    QTRY_COMPARE(scritta.count(), 1);

    const QString copia = e.recupero.percorsoCopia();
    QVERIFY(copia.startsWith(stato() + QStringLiteral("/recupero-")));
    const RisultatoLettura letto = LeggiScheda(QFile::encodeName(copia).toStdString());
    QVERIFY(letto.ok()); // a card file like any other
    QCOMPARE(letto.scheda.valore(Campo::EIndirizzo), std::string("Via Po 12"));
    QCOMPARE(letto.scheda.valore(Campo::ETitolo), std::string("Il giornalino"));
    QCOMPARE(modo(copia), 0600);
    QCOMPARE(modo(stato()), 0700);
    QCOMPARE(leggi(scheda()), originale); // never the card itself
    QVERIFY(e.d.Modificato());
    // Quiet since: nothing more is written.
    QTest::qWait(300);
    QCOMPARE(scritta.count(), 1);
}

void TestRecupero::scrittaAlPiuTardiDuranteLaScrittura()
{
    // Typing never stops for the quiet time: only the longest delay can write.
    Editor e(60000, 200);
    e.d.ApriFile(scheda());
    QSignalSpy scritta(&e.recupero, &Recupero::copiaScritta);
    int tasti = 0;
    QTimer battitura;
    connect(&battitura, &QTimer::timeout, this,
            [&] { e.vista.scrivi("Via Po " + std::to_string(++tasti)); });
    battitura.start(10);
    QTRY_VERIFY(scritta.count() >= 1);
    const int allaPrima = tasti;
    QVERIFY(allaPrima > 1);
    // Still typing: the next copy comes the same way, with what was typed by then.
    QTRY_VERIFY(scritta.count() >= 2);
    battitura.stop();
    const RisultatoLettura letto =
        LeggiScheda(QFile::encodeName(e.recupero.percorsoCopia()).toStdString());
    QVERIFY(letto.ok());
    QVERIFY(letto.scheda.valore(Campo::EIndirizzo) != "Via Po " + std::to_string(allaPrima - 1));
}

void TestRecupero::nonScrittaSenzaModifiche()
{
    Editor e;
    QSignalSpy scritta(&e.recupero, &Recupero::copiaScritta);
    e.d.ApriFile(scheda()); // the fields change, the card is not modified
    QTest::qWait(400);
    QCOMPARE(scritta.count(), 0);
    QVERIFY(copie().isEmpty());
}

void TestRecupero::rimossa_data()
{
    QTest::addColumn<QString>("comando");
    QTest::newRow("salva") << "salva";
    QTest::newRow("salva con nome") << "salva-con-nome";
    QTest::newRow("nuovo, No") << "nuovo";
    QTest::newRow("apri un'altra, No") << "apri";
    QTest::newRow("chiusura, No") << "chiusura";
}

void TestRecupero::rimossa()
{
    QFETCH(QString, comando);
    Editor e;
    copiaScritta(e, "Via Po 12");
    QVERIFY(!copie().isEmpty());
    const QString altra = cartella_.path() + QStringLiteral("/altra.vd4");
    if (comando == QStringLiteral("salva")) {
        e.d.Salva();
    } else if (comando == QStringLiteral("salva-con-nome")) {
        e.dialoghi.nomi = {altra};
        e.d.SalvaConNome();
    } else if (comando == QStringLiteral("nuovo")) {
        e.dialoghi.risposte = {R::No};
        e.d.Nuovo();
    } else if (comando == QStringLiteral("apri")) {
        QVERIFY(QFile::copy(scheda(), altra));
        e.dialoghi.risposte = {R::No};
        e.dialoghi.nomi = {altra};
        e.d.Apri();
    } else {
        e.dialoghi.risposte = {R::No};
        QVERIFY(e.d.FormCloseQuery());
    }
    QVERIFY(e.dialoghi.errori.isEmpty());
    QCOMPARE(copie(), QStringList());
    // A later change writes it again.
    QSignalSpy scritta(&e.recupero, &Recupero::copiaScritta);
    e.vista.scrivi("Via Po 14");
    QTRY_COMPARE(scritta.count(), 1);
    QVERIFY(QFileInfo::exists(e.recupero.percorsoCopia()));
}

void TestRecupero::annullaLaTiene()
{
    Editor e;
    copiaScritta(e, "Via Po 12");
    const QStringList prima = copie();
    e.dialoghi.risposte = {R::Annulla};
    QVERIFY(!e.d.FormCloseQuery());
    e.dialoghi.risposte = {R::Annulla};
    e.d.Nuovo();
    QCOMPARE(copie(), prima);
    // No to saving, then the open dialog cancelled: the card stays modified, and so its copy.
    e.dialoghi.risposte = {R::No};
    e.dialoghi.nomi = {QString()};
    e.d.Apri();
    QVERIFY(e.d.Modificato());
    QCOMPARE(copie(), prima);
}

void TestRecupero::domandaAllAvvio_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("Sì") << static_cast<int>(R::Si);
    QTest::newRow("No") << static_cast<int>(R::No);
    QTest::newRow("chiusa altrimenti") << static_cast<int>(R::Annulla);
}

void TestRecupero::domandaAllAvvio()
{
    QFETCH(int, risposta);
    const QByteArray originale = leggi(scheda());
    QStringList lasciate;
    {
        // The editor that dies: its copy stays, its lock goes with it.
        Editor morto;
        copiaScritta(morto, "Via Po 12");
        lasciate = copie();
    }
    QCOMPARE(lasciate.size(), 3); // the card, its name, its lock

    Editor e;
    e.dialoghi.risposte = {static_cast<R>(risposta)};
    QSignalSpy scritta(&e.recupero, &Recupero::copiaScritta);
    e.recupero.offriRecupero();
    QCOMPARE(e.dialoghi.domande.size(), 1);
    const Domanda& d = e.dialoghi.domande.first();
    QCOMPARE(d.titolo, QStringLiteral("Recupero"));
    QCOMPARE(d.testo, QStringLiteral("È rimasta una copia di recupero della scheda scheda.vd4, "
                                     "non salvata. Vuoi recuperarla?"));
    QCOMPARE(d.pulsanti, Dialoghi::Pulsanti::SiNo);
    QVERIFY(e.dialoghi.errori.isEmpty());

    QStringList rimaste = copie();
    switch (static_cast<R>(risposta)) {
    case R::Si:
        QCOMPARE(e.d.NomeFile(), scheda());
        QCOMPARE(e.d.didascalia(), QStringLiteral("Vendrisa 4.0  - scheda.vd4"));
        QVERIFY(e.d.Modificato());
        QCOMPARE(e.d.indicatore(), QStringLiteral("MOD"));
        QCOMPARE(e.vista.scheda.valore(Campo::EIndirizzo), std::string("Via Po 12"));
        QCOMPARE(e.vista.scheda.valore(Campo::ETitolo), std::string("Il giornalino"));
        // The old copy is gone; this process holds the card's copy now.
        QCOMPARE(scritta.count(), 1);
        for (const QString& c : lasciate)
            QVERIFY2(!rimaste.contains(c), qPrintable(c));
        QVERIFY(QFileInfo::exists(e.recupero.percorsoCopia()));
        QCOMPARE(leggi(scheda()), originale);
        // Saving it asks nothing: the file was taken as it is.
        e.d.Salva();
        QCOMPARE(e.dialoghi.domande.size(), 1);
        QVERIFY(!e.d.Modificato());
        QCOMPARE(
            LeggiScheda(QFile::encodeName(scheda()).toStdString()).scheda.valore(Campo::EIndirizzo),
            std::string("Via Po 12"));
        QCOMPARE(copie(), QStringList());
        break;
    case R::No:
        QCOMPARE(rimaste, QStringList());
        QVERIFY(!e.d.Modificato());
        QVERIFY(e.d.NomeFile().isEmpty());
        break;
    default:
        // Neither answer: it stays for the next start.
        QCOMPARE(rimaste, lasciate);
        QVERIFY(!e.d.Modificato());
        break;
    }
}

void TestRecupero::copiaDiUnProcessoVivoNonChiesta()
{
    Editor vivo;
    copiaScritta(vivo, "Via Po 12");
    const QStringList prima = copie();
    Editor e;
    e.recupero.offriRecupero();
    QCOMPARE(e.dialoghi.domande.size(), 0);
    QCOMPARE(copie(), prima);
    // Two editors at once: each writes its own copy.
    QSignalSpy scritta(&e.recupero, &Recupero::copiaScritta);
    e.vista.scrivi("Via Garibaldi 3");
    QTRY_COMPARE(scritta.count(), 1);
    QVERIFY(e.recupero.percorsoCopia() != vivo.recupero.percorsoCopia());
    QCOMPARE(LeggiScheda(QFile::encodeName(vivo.recupero.percorsoCopia()).toStdString())
                 .scheda.valore(Campo::EIndirizzo),
             std::string("Via Po 12"));
}

void TestRecupero::senzaNomeFile()
{
    {
        Editor morto;
        QSignalSpy scritta(&morto.recupero, &Recupero::copiaScritta);
        morto.vista.scrivi("Via Po 12");
        QTRY_COMPARE(scritta.count(), 1);
    }
    Editor e;
    e.dialoghi.risposte = {R::Si};
    e.recupero.offriRecupero();
    QCOMPARE(e.dialoghi.domande.size(), 1);
    QCOMPARE(e.dialoghi.domande.first().testo,
             QStringLiteral("È rimasta una copia di recupero di una scheda senza nome, non "
                            "salvata. Vuoi recuperarla?"));
    QVERIFY(e.d.NomeFile().isEmpty());
    QVERIFY(e.d.Modificato());
    QCOMPARE(e.vista.scheda.valore(Campo::EIndirizzo), std::string("Via Po 12"));
}

// Two editors died: each copy is asked about until one is recovered; the rest wait.
void TestRecupero::dueCopieRimaste()
{
    for (const char* indirizzo : {"Via Po 1", "Via Po 2"}) {
        Editor morto;
        QSignalSpy scritta(&morto.recupero, &Recupero::copiaScritta);
        morto.vista.scrivi(indirizzo);
        QTRY_COMPARE(scritta.count(), 1);
    }
    QCOMPARE(copie().size(), 6);
    {
        Editor e;
        e.dialoghi.risposte = {R::No, R::Si};
        e.recupero.offriRecupero();
        QCOMPARE(e.dialoghi.domande.size(), 2);
        QVERIFY(e.d.Modificato());
        const std::string recuperato = e.vista.scheda.valore(Campo::EIndirizzo);
        QVERIFY(recuperato == "Via Po 1" || recuperato == "Via Po 2");
        // Only this editor's own copy is left, with the recovered card.
        QCOMPARE(copie().size(), 3);
        QCOMPARE(LeggiScheda(QFile::encodeName(e.recupero.percorsoCopia()).toStdString())
                     .scheda.valore(Campo::EIndirizzo),
                 recuperato);
        e.dialoghi.risposte = {R::No};
        QVERIFY(e.d.FormCloseQuery());
    }
    QCOMPARE(copie(), QStringList());
}

void TestRecupero::cartellaInutilizzabile_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("un file al posto della cartella") << "file";
    QTest::newRow("un collegamento al posto della cartella") << "collegamento";
    QTest::newRow("un file al posto della cartella di stato") << "file-stato";
}

// No copy can be written: typing and saving go on as before, nothing is asked, and nothing
// is written through a link.
void TestRecupero::cartellaInutilizzabile()
{
    QFETCH(QString, caso);
    const QString base = cartella_.path() + QStringLiteral("/stato");
    const QString altrove = cartella_.path() + QStringLiteral("/altrove");
    QVERIFY(QDir().mkpath(altrove));
    if (caso == QStringLiteral("file-stato")) {
        QFile f(base);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkpath(base));
        if (caso == QStringLiteral("file")) {
            QFile f(stato());
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QFile::link(altrove, stato()));
        }
    }
    Editor e(10, 20);
    e.d.ApriFile(scheda());
    QSignalSpy scritta(&e.recupero, &Recupero::copiaScritta);
    e.vista.scrivi("Via Po 12");
    e.vista.scrivi("Via Po 13");
    QTest::qWait(200);
    QCOMPARE(scritta.count(), 0);
    QVERIFY(QDir(altrove).isEmpty());
    QVERIFY(e.dialoghi.domande.isEmpty());
    QVERIFY(e.dialoghi.errori.isEmpty());
    e.recupero.offriRecupero();
    QVERIFY(e.dialoghi.domande.isEmpty());
    e.d.Salva();
    QVERIFY(!e.d.Modificato());
    QVERIFY(e.dialoghi.errori.isEmpty());
}

QTEST_MAIN(TestRecupero)
#include "test_recupero.moc"
