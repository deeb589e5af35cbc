// The window's Open path over a few hundred broken card files: each ends as the reader says
// (a card, or the format message and the empty card, or the error report for an unreadable
// name), never a crash, and memory does not grow with the number of files opened.

#include "card/formato.h"
#include "card/qt/testo_qt.h"
#include "editor/tmainform.h"
#include "editor/widgets/tmemo.h"
#include "fake_servizi.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

using namespace vendrisa;

namespace
{

const QString Predefinita = QStringLiteral("Vendrisa 4.0 - Documentazione esperienze");
const QString MessaggioFormato =
    QStringLiteral("Errore nel formato del file letto, lettura annullata");

Scheda schedaBuona()
{
    Scheda s;
    for (int i = 0; i < NumeroValori; ++i)
        s.valori[static_cast<size_t>(i)] = "valore " + std::to_string(i + 1);
    s.valore(Campo::MECap) = "40100";
    s.valore(Campo::MEProv) = "BO";
    s.righe(Campo::MDescriz) = {"Prima riga della descrizione", "", "Terza riga, dopo una vuota"};
    s.righe(Campo::MHardware) = {"3 PC", "Un modem"};
    s.righe(Campo::MCommenti) = {"Bene"};
    return s;
}

std::string bytesDi(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> campi = f.readAll().split(' ');
    if (campi.size() < 2)
        return -1;
    return campi[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// Broken variants of a good card, the same every run.
class Mutatore
{
public:
    explicit Mutatore(std::string buona) : buona_(std::move(buona)) {}

    std::string prossima()
    {
        std::string d = buona_;
        const int passi = 1 + static_cast<int>(caso_() % 3);
        for (int i = 0; i < passi; ++i)
            muta(d);
        return d;
    }

private:
    size_t posizione(const std::string& d) { return d.empty() ? 0 : caso_() % (d.size() + 1); }

    // Start of the line holding position p.
    static size_t inizioRiga(const std::string& d, size_t p)
    {
        const size_t cr = p == 0 ? std::string::npos : d.rfind('\n', p - 1);
        return cr == std::string::npos ? 0 : cr + 1;
    }

    void muta(std::string& d)
    {
        static const char* const conteggi[] = {
            "99999999999999999999", "2147483647", "-1", "4294967296", "  3", "3x", "", "0"};
        static const char inseriti[] = {'\r', '\n', '\x1a', '\0'};
        switch (caso_() % 8) {
        case 0: // flip one byte
            if (!d.empty())
                d[caso_() % d.size()] ^= static_cast<char>(1 + caso_() % 255);
            break;
        case 1: // cut
            d.resize(posizione(d));
            break;
        case 2: // a CR, LF, byte 26 or NUL inserted
            d.insert(posizione(d), 1, inseriti[caso_() % 4]);
            break;
        case 3: { // a memo count turned huge, negative or unreadable
            const char* memo[] = {" MDescriz", " MHardware", " MCommenti"};
            const size_t fine = d.find(memo[caso_() % 3]);
            if (fine == std::string::npos)
                break;
            const size_t inizio = inizioRiga(d, fine);
            d.replace(inizio, fine - inizio, conteggi[caso_() % 8]);
            break;
        }
        case 4: { // a long line
            const size_t lunghezza = caso_() % 2 ? 70'000 : 300;
            d.insert(inizioRiga(d, posizione(d)),
                     std::string(lunghezza, static_cast<char>('a' + caso_() % 26)) + "\r\n");
            break;
        }
        case 5: { // a line removed
            const size_t inizio = inizioRiga(d, posizione(d));
            const size_t fine = d.find('\n', inizio);
            d.erase(inizio, fine == std::string::npos ? std::string::npos : fine - inizio + 1);
            break;
        }
        case 6: { // a line doubled
            const size_t inizio = inizioRiga(d, posizione(d));
            const size_t fine = d.find('\n', inizio);
            d.insert(inizio, d.substr(inizio, fine == std::string::npos ? std::string::npos
                                                                        : fine - inizio + 1));
            break;
        }
        case 7: // CR LF turned LF or CR alone from some point on
            for (size_t p = d.find("\r\n", posizione(d)); p != std::string::npos;
                 p = d.find("\r\n", p + 1))
                d.erase(p + (caso_() % 2), 1);
            break;
        }
    }

    std::string buona_;
    std::mt19937 caso_{20250417};
};

} // namespace

class TestRobustezzaFinestra : public QObject
{
    Q_OBJECT
private slots:
    void aperturaDiFileRovinati();

private:
    struct Esito {
        int schede = 0;
        int formato = 0;
        int errori = 0;
    };
    // Opens nome through the window and checks the outcome against what the reader says of
    // the same bytes.
    void apri(TMainForm& f, FakeDialoghi& d, const QString& nome, Esito& esito);
};

void TestRobustezzaFinestra::apri(TMainForm& f, FakeDialoghi& d, const QString& nome, Esito& esito)
{
    d.domande.clear();
    d.errori.clear();
    d.richiesteFile.clear();
    d.nomi = QStringList{nome};
    d.risposte = {Dialoghi::Risposta::Ok};
    f.Apri1Click();

    QCOMPARE(d.domandeSenzaRisposta, 0);
    QVERIFY2(!f.documento().Modificato(), qPrintable(nome));
    if (!QFileInfo(nome).isFile()) {
        // Unreadable: the error report, then the empty card with no name.
        QCOMPARE(d.errori.size(), 1);
        QVERIFY(d.domande.isEmpty());
        QCOMPARE(f.windowTitle(), Predefinita);
        QVERIFY(f.ETitolo->text().isEmpty());
        ++esito.errori;
        return;
    }
    QVERIFY2(d.errori.isEmpty(), qPrintable(d.errori.join(QLatin1Char(';'))));
    const RisultatoLettura atteso = LeggiSchedaDa(bytesDi(nome));
    if (atteso.ok()) {
        QVERIFY2(d.domande.isEmpty(), qPrintable(nome));
        QCOMPARE(f.documento().NomeFile(), nome);
        QCOMPARE(f.ETitolo->text(), DaCp1252(atteso.scheda.valore(Campo::ETitolo)));
        QCOMPARE(f.ECollaboraz->text(), DaCp1252(atteso.scheda.valore(Campo::ECollaboraz)));
        ++esito.schede;
    } else {
        QCOMPARE(d.domande.size(), 1);
        QCOMPARE(d.domande.front().testo, MessaggioFormato);
        QCOMPARE(d.domande.front().titolo, QStringLiteral("ERRORE in Apri"));
        QVERIFY(f.documento().NomeFile().isEmpty());
        QCOMPARE(f.windowTitle(), Predefinita);
        QVERIFY(f.ETitolo->text().isEmpty());
        QVERIFY(f.MDescriz->toPlainText().isEmpty());
        ++esito.formato;
    }
}

void TestRobustezzaFinestra::aperturaDiFileRovinati()
{
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    const QString buona = cartella.filePath(QStringLiteral("buona.vd4"));
    ScriviScheda(QFile::encodeName(buona).toStdString(), schedaBuona());
    Mutatore mutatore(bytesDi(buona));

    constexpr size_t NumeroFile = 400;
    std::vector<QString> file{buona};
    // Unreadable names: a folder and a file that is not there.
    QVERIFY(QDir(cartella.path()).mkdir(QStringLiteral("cartella.vd4")));
    file.push_back(cartella.filePath(QStringLiteral("cartella.vd4")));
    file.push_back(cartella.filePath(QStringLiteral("mancante.vd4")));
    const QDir corpus(QStringLiteral(VENDRISA_CORPUS));
    for (const QString& nome : corpus.entryList(QDir::Files, QDir::Name))
        file.push_back(corpus.filePath(nome));
    for (int i = 0; file.size() < NumeroFile; ++i) {
        const QString nome = cartella.filePath(QStringLiteral("m%1.vd4").arg(i));
        QFile f(nome);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const std::string d = mutatore.prossima();
        QCOMPARE(f.write(d.data(), static_cast<qint64>(d.size())), static_cast<qint64>(d.size()));
        file.push_back(nome);
    }

    FakeDialoghi dialoghi;
    FakeAiuto aiuto;
    TMainForm f(dialoghi, aiuto);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    Esito esito;
    constexpr size_t Riscaldamento = 50;
    long dopoRiscaldamento = 0;
    for (size_t i = 0; i < file.size(); ++i) {
        apri(f, dialoghi, file[i], esito);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("while opening ") + file[i]));
        QCoreApplication::processEvents();
        if (i + 1 == Riscaldamento)
            dopoRiscaldamento = rssKb();
    }
    const long allaFine = rssKb();
    qInfo("%zu files: %d cards, %d format errors, %d error reports; RSS %ld KB after %zu, "
          "%ld KB after %zu more",
          file.size(), esito.schede, esito.formato, esito.errori, dopoRiscaldamento, Riscaldamento,
          allaFine, file.size() - Riscaldamento);
    // Both outcomes must be exercised, or the mutations prove nothing.
    QVERIFY(esito.schede > 10);
    QVERIFY(esito.formato > 100);
    QCOMPARE(esito.errori, 2);
    QVERIFY(dopoRiscaldamento > 0);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's quarantine holds on to freed memory, so the process size says nothing
    // about leaks there; the leak checker and the plain build cover that.
    qInfo("memory growth not judged under AddressSanitizer");
#else
    QVERIFY2(allaFine - dopoRiscaldamento < 20 * 1024, "memory grows with the files opened");
#endif
}

QTEST_MAIN(TestRobustezzaFinestra)
#include "test_robustezza_finestra.moc"
