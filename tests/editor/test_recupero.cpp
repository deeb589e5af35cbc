// The recovery copy: when it is written (after typing stops, or at the latest a while after
// the first unsaved change), what removes it, and the question at the next start, on a fake
// view of the fields and the fake dialogs, with the state folder in a temporary folder.

#include "aiuti_finestra.h"
#include "card/file_sicuro.h"
#include "card/formato.h"
#include "editor/documento_scheda.h"
#include "editor/recupero.h"
#include "fake_servizi.h"
#include "widgets/guardia_fifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <optional>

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

std::string nativo(const QString& percorso)
{
    return QFile::encodeName(percorso).toStdString();
}

// The copy's time of last change, secondi before now: the newest is the one offered.
void invecchia(const QString& copia, int secondi)
{
    struct timespec t[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &t[0]);
    t[0].tv_sec -= secondi;
    t[1] = t[0];
    QCOMPARE(::utimensat(AT_FDCWD, nativo(copia).c_str(), t, AT_SYMLINK_NOFOLLOW), 0);
}

bool scriviNativo(const std::string& percorso, const std::string& dati)
{
    const int fd = ::open(percorso.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, dati.data(), dati.size()) == static_cast<ssize_t>(dati.size());
    return ::close(fd) == 0 && ok;
}

void scriviFile(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(percorso));
    QCOMPARE(f.write(dati), dati.size());
}

// A full disk: every write of the safe save fails.
class DiscoPieno : public OperazioniPosix
{
public:
    int scrivi(int, const char*, size_t, size_t& scritti) override
    {
        scritti = 0;
        return ENOSPC;
    }
};

const QString DomandaScheda = QStringLiteral("È rimasta una copia di recupero della scheda "
                                             "scheda.vd4, non salvata. Vuoi recuperarla?");
const QString DomandaSenzaNome = QStringLiteral("È rimasta una copia di recupero di una scheda "
                                                "senza nome, non salvata. Vuoi recuperarla?");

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
    void copiePiuVecchie_data();
    void copiePiuVecchie();
    void copiaIlleggibilePoiLaPrecedente();
    void diecimilaCopie_data();
    void diecimilaCopie();
    void fileOstili_data();
    void fileOstili();
    void cartellaInutilizzabile_data();
    void cartellaInutilizzabile();
    void discoPieno();
    void avvisoSullaRigaDiStato();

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
    // The copy of the card as an editor that died left it; its files' path without the
    // extension.
    QString copiaLasciata(const std::string& indirizzo);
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

QString TestRecupero::copiaLasciata(const std::string& indirizzo)
{
    Editor morto;
    copiaScritta(morto, indirizzo);
    return morto.recupero.percorsoCopia().chopped(4);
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

void TestRecupero::copiePiuVecchie_data()
{
    QTest::addColumn<int>("risposta");
    QTest::newRow("Sì") << static_cast<int>(R::Si);
    QTest::newRow("No") << static_cast<int>(R::No);
    QTest::newRow("chiusa altrimenti") << static_cast<int>(R::Annulla);
}

// Two editors died and a third still runs: one question, about the newer dead copy, which
// counts the older one and not the live one's.
void TestRecupero::copiePiuVecchie()
{
    QFETCH(int, risposta);
    const QString vecchia = copiaLasciata("Via Po 1");
    const QString nuova = copiaLasciata("Via Po 2");
    invecchia(vecchia + ".vd4", 100);
    invecchia(nuova + ".vd4", 50);
    Editor vivo;
    copiaScritta(vivo, "Via Po 3");
    QCOMPARE(copie().size(), 9);
    {
        Editor e;
        e.dialoghi.risposte = {static_cast<R>(risposta)};
        e.recupero.offriRecupero();
        QCOMPARE(e.dialoghi.domande.size(), 1);
        QCOMPARE(e.dialoghi.domande.first().testo,
                 DomandaScheda + QStringLiteral(" C'è anche un'altra copia di recupero più "
                                                "vecchia: con Sì resta per il prossimo avvio, "
                                                "con No si eliminano entrambe."));
        QCOMPARE(e.dialoghi.domande.first().pulsanti, Dialoghi::Pulsanti::SiNo);
        QVERIFY(e.dialoghi.errori.isEmpty());
        QVERIFY(QFileInfo::exists(vivo.recupero.percorsoCopia()));
        switch (static_cast<R>(risposta)) {
        case R::Si:
            QCOMPARE(e.vista.scheda.valore(Campo::EIndirizzo), std::string("Via Po 2"));
            QVERIFY(!QFileInfo::exists(nuova + ".vd4"));
            QVERIFY(QFileInfo::exists(vecchia + ".vd4"));
            QVERIFY(QFileInfo::exists(vecchia + ".nome"));
            QCOMPARE(copie().size(), 9); // the recovered card is this editor's copy now
            e.dialoghi.risposte = {R::No};
            QVERIFY(e.d.FormCloseQuery());
            break;
        case R::No:
            QVERIFY(!e.d.Modificato());
            QCOMPARE(copie().size(), 3); // the live editor's only
            return;
        default:
            QCOMPARE(copie().size(), 9);
            return;
        }
    }
    // The older one at the next start, alone now: the question of a single copy.
    Editor dopo;
    dopo.dialoghi.risposte = {R::Si};
    dopo.recupero.offriRecupero();
    QCOMPARE(dopo.dialoghi.domande.size(), 1);
    QCOMPARE(dopo.dialoghi.domande.first().testo, DomandaScheda);
    QCOMPARE(dopo.vista.scheda.valore(Campo::EIndirizzo), std::string("Via Po 1"));
}

// Yes to a copy that is no card: it is reported and kept, and the one before it is offered.
void TestRecupero::copiaIlleggibilePoiLaPrecedente()
{
    const QString vecchia = copiaLasciata("Via Po 1");
    const QString nuova = copiaLasciata("Via Po 2");
    invecchia(vecchia + ".vd4", 100);
    scriviFile(nuova + ".vd4", "non una scheda");
    Editor e;
    e.dialoghi.risposte = {R::Si, R::Si};
    e.recupero.offriRecupero();
    QCOMPARE(e.dialoghi.errori, QStringList{QStringLiteral("Errore nel formato del file letto.")});
    QCOMPARE(e.dialoghi.domande.size(), 2);
    QVERIFY(e.dialoghi.domande[0].testo.startsWith(DomandaScheda + QStringLiteral(" C'è anche")));
    QCOMPARE(e.dialoghi.domande[1].testo, DomandaScheda);
    QCOMPARE(e.vista.scheda.valore(Campo::EIndirizzo), std::string("Via Po 1"));
    QVERIFY(QFileInfo::exists(nuova + ".vd4"));
    QVERIFY(!QFileInfo::exists(vecchia + ".vd4"));
}

void TestRecupero::diecimilaCopie_data()
{
    copiePiuVecchie_data();
}

// Ten thousand copies left behind: one question, for the newest, and No clears them all.
void TestRecupero::diecimilaCopie()
{
    QFETCH(int, risposta);
    constexpr int Copie = 10000;
    QVERIFY(QDir().mkpath(stato()));
    QVERIFY(QFile::setPermissions(stato(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner));
    const std::string cartella = nativo(stato());
    struct timespec adesso = {};
    ::clock_gettime(CLOCK_REALTIME, &adesso);
    for (int i = 0; i < Copie; ++i) {
        Scheda s;
        s.valore(Campo::EIndirizzo) = "Via Po " + std::to_string(i);
        const std::string base = cartella + "/recupero-1-" +
                                 QString::number(i, 16).rightJustified(8, u'0').toStdString();
        const std::string nome = nativo(cartella_.path()) + "/scheda-" + std::to_string(i) + ".vd4";
        QVERIFY(scriviNativo(base + ".nome", nome));
        QVERIFY(scriviNativo(base + ".vd4", SerializzaScheda(s)));
        struct timespec t[2] = {adesso, adesso};
        t[0].tv_sec = t[1].tv_sec = adesso.tv_sec - Copie + i; // the last is the newest
        QCOMPARE(::utimensat(AT_FDCWD, (base + ".vd4").c_str(), t, 0), 0);
    }
    Editor e;
    e.dialoghi.risposte = {static_cast<R>(risposta)};
    e.recupero.offriRecupero();
    QCOMPARE(e.dialoghi.domande.size(), 1);
    QCOMPARE(e.dialoghi.domande.first().testo,
             QStringLiteral("È rimasta una copia di recupero della scheda scheda-9999.vd4, non "
                            "salvata. Vuoi recuperarla? Ci sono anche altre 9.999 copie di "
                            "recupero più vecchie: con Sì restano per il prossimo avvio, con No "
                            "si eliminano tutte."));
    const QStringList rimaste =
        QDir(stato()).entryList({QStringLiteral("recupero-*.vd4")}, QDir::Files);
    switch (static_cast<R>(risposta)) {
    case R::Si:
        QCOMPARE(e.vista.scheda.valore(Campo::EIndirizzo), std::string("Via Po 9999"));
        QCOMPARE(e.d.NomeFile(), cartella_.filePath(QStringLiteral("scheda-9999.vd4")));
        QCOMPARE(rimaste.size(), Copie); // 9,999 older ones and this editor's own
        QVERIFY(!rimaste.contains(QStringLiteral("recupero-1-0000270f.vd4")));
        break;
    case R::No:
        QCOMPARE(QDir(stato()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
        break;
    default:
        QCOMPARE(rimaste.size(), Copie);
        break;
    }
}

void TestRecupero::fileOstili_data()
{
    // What is put in place of one file of a copy left by a dead editor, and what the next
    // start then asks: "nome" the usual question, "senza-nome" the copy offered without a
    // name, "nessuna" nothing at all.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("attesa");
    QTest::addColumn<bool>("soloRoot");
    QTest::newRow("nome: FIFO") << "nome-fifo"
                                << "senza-nome" << false;
    QTest::newRow("nome: 16 MiB") << "nome-enorme"
                                  << "senza-nome" << false;
    QTest::newRow("nome: lungo quanto un percorso") << "nome-al-limite"
                                                    << "nome" << false;
    QTest::newRow("nome: una cartella") << "nome-cartella"
                                        << "senza-nome" << false;
    QTest::newRow("nome: un collegamento") << "nome-collegamento"
                                           << "senza-nome" << false;
    QTest::newRow("nome: di un altro utente") << "nome-altro-utente"
                                              << "senza-nome" << true;
    QTest::newRow("copia: un collegamento") << "copia-collegamento"
                                            << "nessuna" << false;
    QTest::newRow("copia: FIFO") << "copia-fifo"
                                 << "nessuna" << false;
    QTest::newRow("copia: una cartella") << "copia-cartella"
                                         << "nessuna" << false;
    QTest::newRow("copia: di un altro utente") << "copia-altro-utente"
                                               << "nessuna" << true;
    QTest::newRow("blocco: FIFO") << "blocco-fifo"
                                  << "nessuna" << false;
    QTest::newRow("blocco: un collegamento") << "blocco-collegamento"
                                             << "nessuna" << false;
    QTest::newRow("blocco: di un altro utente") << "blocco-altro-utente"
                                                << "nessuna" << true;
    QTest::newRow("cartella: un collegamento") << "cartella-collegamento"
                                               << "nessuna" << false;
    QTest::newRow("cartella: di un altro utente") << "cartella-altro-utente"
                                                  << "nessuna" << true;
}

// The start offers only what the writer itself would have written, and never blocks on a
// FIFO or reads a name larger than a path.
void TestRecupero::fileOstili()
{
    QFETCH(QString, caso);
    QFETCH(QString, attesa);
    QFETCH(bool, soloRoot);
    if (soloRoot && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString base = copiaLasciata("Via Po 12");
    const QString altrove = cartella_.filePath(QStringLiteral("altrove"));
    QVERIFY(QDir().mkpath(altrove));
    const QString parte = caso.section(u'-', 0, 0);
    const QString file = parte == QStringLiteral("nome")     ? base + QStringLiteral(".nome")
                         : parte == QStringLiteral("copia")  ? base + QStringLiteral(".vd4")
                         : parte == QStringLiteral("blocco") ? base + QStringLiteral(".blocco")
                                                             : stato();
    QString nomeAtteso = scheda();
    std::optional<prova::GuardiaFifo> guardia;
    if (caso.endsWith(QStringLiteral("-fifo"))) {
        QVERIFY(prova::CreaFifo(nativo(file)));
        guardia.emplace(nativo(file));
    } else if (caso == QStringLiteral("nome-enorme")) {
        scriviFile(file, QByteArray(16 << 20, 'a').prepend('/'));
    } else if (caso == QStringLiteral("nome-al-limite")) {
        QByteArray nome = QFile::encodeName(cartella_.path()) + '/';
        while (nome.size() + 12 < PATH_MAX)
            nome += "c/";
        nome += "scheda.vd4";
        nome.insert(nome.lastIndexOf('/'), QByteArray(PATH_MAX - nome.size(), 'x'));
        QCOMPARE(nome.size(), PATH_MAX);
        scriviFile(file, nome);
        nomeAtteso = QFile::decodeName(nome);
    } else if (caso.endsWith(QStringLiteral("-cartella"))) {
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
    } else if (caso == QStringLiteral("cartella-collegamento")) {
        const QString vera = cartella_.filePath(QStringLiteral("vera"));
        QVERIFY(QDir().rename(stato(), vera));
        QVERIFY(QFile::link(vera, stato()));
    } else if (caso.endsWith(QStringLiteral("-collegamento"))) {
        const QString vero = altrove + QStringLiteral("/vero");
        QVERIFY(QFile::rename(file, vero));
        QVERIFY(QFile::link(vero, file));
    } else if (caso.endsWith(QStringLiteral("-altro-utente"))) {
        QCOMPARE(::lchown(nativo(file).c_str(), 65534, 65534), 0);
    } else {
        QFAIL("unknown row");
    }
    const QStringList prima = copie();

    Editor e;
    e.dialoghi.risposte = {R::Si};
    e.recupero.offriRecupero();
    if (guardia)
        QVERIFY2(!guardia->scattata(), "the start blocked on the FIFO");
    if (attesa == QStringLiteral("nessuna")) {
        QCOMPARE(e.dialoghi.domande.size(), 0);
        QVERIFY(!e.d.Modificato());
        QCOMPARE(copie(), prima); // left as it is
        return;
    }
    QCOMPARE(e.dialoghi.domande.size(), 1);
    QVERIFY(e.dialoghi.errori.isEmpty());
    if (attesa == QStringLiteral("nome")) {
        QCOMPARE(e.dialoghi.domande.first().testo, DomandaScheda);
        QCOMPARE(e.d.NomeFile(), nomeAtteso);
    } else {
        QCOMPARE(e.dialoghi.domande.first().testo, DomandaSenzaNome);
        QVERIFY(e.d.NomeFile().isEmpty());
    }
    QVERIFY(e.d.Modificato());
    QCOMPARE(e.vista.scheda.valore(Campo::EIndirizzo), std::string("Via Po 12"));
}

void TestRecupero::cartellaInutilizzabile_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("causa");
    QTest::newRow("un file al posto della cartella") << "file"
                                                     << " non è una cartella";
    QTest::newRow("un collegamento al posto della cartella")
        << "collegamento"
        << " è un collegamento simbolico, non una cartella";
    QTest::newRow("un file al posto della cartella di stato")
        << "file-stato"
        << ": un file sta al posto di una cartella del percorso";
    QTest::newRow("una cartella che l'utente non può scrivere") << "sola-lettura"
                                                                << ": permesso negato";
    QTest::newRow("una cartella di un altro utente") << "altro-utente"
                                                     << " appartiene a un altro utente";
}

// No copy can be written: typing and saving go on as before, nothing is asked, nothing is
// written through a link, and the failure is said once however many changes follow.
void TestRecupero::cartellaInutilizzabile()
{
    QFETCH(QString, caso);
    QFETCH(QString, causa);
    const QString base = cartella_.path() + QStringLiteral("/stato");
    const QString altrove = cartella_.path() + QStringLiteral("/altrove");
    QVERIFY(QDir().mkpath(altrove));
    QString dove = stato();
    if (caso == QStringLiteral("file-stato")) {
        QFile f(base);
        QVERIFY(f.open(QIODevice::WriteOnly));
        dove = base + QStringLiteral("/vendrisa");
    } else {
        QVERIFY(QDir().mkpath(base));
        if (caso == QStringLiteral("file")) {
            QFile f(stato());
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (caso == QStringLiteral("collegamento")) {
            QVERIFY(QFile::link(altrove, stato()));
        } else if (caso == QStringLiteral("sola-lettura")) {
            if (::geteuid() == 0)
                QSKIP("root writes whatever the permission bits say");
            QVERIFY(QDir().mkdir(stato()));
            QVERIFY(QFile::setPermissions(stato(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QVERIFY(QDir().mkdir(stato()));
            QCOMPARE(::chown(nativo(stato()).c_str(), 65534, 65534), 0);
        }
    }
    Editor e(10, 20);
    e.d.ApriFile(scheda());
    QSignalSpy scritta(&e.recupero, &Recupero::copiaScritta);
    QSignalSpy nonScritta(&e.recupero, &Recupero::copiaNonScritta);
    for (int i = 0; i < 4; ++i) {
        e.vista.scrivi("Via Po " + std::to_string(i));
        e.vista.scrivi("Via Po 1" + std::to_string(i));
        QTest::qWait(60);
    }
    QCOMPARE(scritta.count(), 0);
    QCOMPARE(nonScritta.count(), 1);
    QCOMPARE(nonScritta.first().first().toString(),
             QStringLiteral("Copia di recupero non scritta: ") + dove + causa);
    QVERIFY(QDir(altrove).isEmpty());
    QVERIFY(e.dialoghi.domande.isEmpty());
    QVERIFY(e.dialoghi.errori.isEmpty());
    e.recupero.offriRecupero();
    QVERIFY(e.dialoghi.domande.isEmpty());
    e.d.Salva();
    QVERIFY(!e.d.Modificato());
    QVERIFY(e.dialoghi.errori.isEmpty());
    QFile::setPermissions(stato(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A full disk is said once; a copy written again ends that, and the next failure is said
// again.
void TestRecupero::discoPieno()
{
    Editor e(10, 20);
    e.d.ApriFile(scheda());
    QSignalSpy scritta(&e.recupero, &Recupero::copiaScritta);
    QSignalSpy nonScritta(&e.recupero, &Recupero::copiaNonScritta);
    auto battute = [&](int quante) {
        for (int i = 0; i < quante; ++i) {
            e.vista.scrivi("Via Po " + std::to_string(i));
            QTest::qWait(60);
        }
    };
    {
        DiscoPieno pieno;
        SostituzioneOperazioni sostituzione(pieno);
        battute(3);
    }
    QCOMPARE(scritta.count(), 0);
    QCOMPARE(nonScritta.count(), 1);
    QCOMPARE(nonScritta.first().first().toString(),
             QStringLiteral("Copia di recupero non scritta: disco pieno"));
    battute(1);
    QCOMPARE(scritta.count(), 1);
    {
        DiscoPieno pieno;
        SostituzioneOperazioni sostituzione(pieno);
        battute(3);
    }
    QCOMPARE(nonScritta.count(), 2);
    QVERIFY(e.dialoghi.domande.isEmpty());
    QVERIFY(e.dialoghi.errori.isEmpty());
}

// In the editor the failure shows on the main window's status line, once: the hint that
// takes its place later is not pushed away again by the next change.
void TestRecupero::avvisoSullaRigaDiStato()
{
    QVERIFY(QDir().mkpath(cartella_.path() + QStringLiteral("/stato")));
    scriviFile(stato(), "non una cartella");
    Finestra w;
    Recupero recupero(w.f.documento(), w.dialoghi, &w.f, nullptr, 10, 20);
    QSignalSpy nonScritta(&recupero, &Recupero::copiaNonScritta);
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.ETitolo));
    QTest::keyClicks(w.f.ETitolo, QStringLiteral("Orto"));
    QVERIFY(w.f.documento().Modificato());
    const QString avviso = QStringLiteral("Copia di recupero non scritta: ") + stato() +
                           QStringLiteral(" non è una cartella");
    QTRY_COMPARE(w.f.Status1->text(), avviso);
    QVERIFY(w.dialoghi.domande.isEmpty());
    // The hint of another widget comes back when the pointer moves on.
    w.f.aggiornaSuggerimentoPer(w.f.SpeedButton6);
    w.f.aggiornaSuggerimentoPer(w.f.SpeedButton7);
    const QString suggerimento = w.f.Status1->text();
    QCOMPARE(suggerimento, QStringLiteral(" Vai al prossimo paragrafo"));
    QTest::keyClicks(w.f.ETitolo, QStringLiteral(" in classe"));
    QTest::qWait(200);
    QCOMPARE(nonScritta.count(), 1);
    QCOMPARE(w.f.Status1->text(), suggerimento);
}

QTEST_MAIN(TestRecupero)
#include "test_recupero.moc"
