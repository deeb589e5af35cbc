// Save through the window while the file layer fails at each of its operations in turn: the
// card on disk never changes, the window keeps the card modified under the chosen name, and
// the error report shows the failure's message.

#include "aiuti_finestra.h"
#include "card/file_sicuro.h"
#include "card/formato.h"
#include "operazioni_guaste.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cerrno>

using namespace vendrisa;

namespace
{

QByteArray contenuto(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSalvaConGuasti : public QObject
{
    Q_OBJECT

private slots:
    void ogniOperazioneCheFallisceLasciaLaVecchiaScheda_data()
    {
        QTest::addColumn<int>("errnoGuasto");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("errore di I/O")
            << EIO << QStringLiteral("I/O error 29: errore di input/output.");
        QTest::newRow("disco pieno") << ENOSPC << QStringLiteral("Disk full.");
        QTest::newRow("accesso negato") << EACCES << QStringLiteral("File access denied.");
    }

    void ogniOperazioneCheFallisceLasciaLaVecchiaScheda()
    {
        QFETCH(int, errnoGuasto);
        QFETCH(QString, messaggio);

        QTemporaryDir cartella;
        QVERIFY(cartella.isValid());
        const QString nome = cartella.filePath(QStringLiteral("scheda.vd4"));
        Scheda vecchia;
        vecchia.valore(Campo::ETitolo) = "Titolo di prima";
        vecchia.righe(Campo::MDescriz) = {"Una riga", "", "Un'altra"};
        ScriviScheda(QFile::encodeName(nome).toStdString(), vecchia);
        const QByteArray bytesVecchi = contenuto(nome);

        Finestra w;
        w.dialoghi.nomi << nome;
        w.f.Apri1Click();
        QCOMPARE(w.f.documento().NomeFile(), nome);
        auto* titolo = w.trova<QLineEdit>("ETitolo");
        QVERIFY(titolo);
        titolo->setText(QStringLiteral("Titolo nuovo"));
        QVERIFY(w.f.documento().Modificato());

        bool salvata = false;
        for (int n = 1; n < 100 && !salvata; ++n) {
            OperazioniConGuasto guasto(n, errnoGuasto);
            {
                SostituzioneOperazioni sostituzione(guasto);
                w.f.Salva1Click();
            }
            // Flushing the folder after the rename is best effort: the new card is already
            // in place, so a failure there is no failure of the save.
            if (w.dialoghi.errori.isEmpty()) {
                salvata = true;
                break;
            }
            const QString dove = QStringLiteral("operazione %1 (%2)")
                                     .arg(n)
                                     .arg(QString::fromStdString(guasto.operazioneGuasta()));
            QVERIFY2(contenuto(nome) == bytesVecchi, qPrintable(dove));
            QVERIFY2(QDir(cartella.path()).entryList(QDir::Files | QDir::Hidden) ==
                         QStringList{QStringLiteral("scheda.vd4")},
                     qPrintable(dove));
            QVERIFY2(w.f.documento().Modificato(), qPrintable(dove));
            QCOMPARE(w.f.documento().NomeFile(), nome);
            QCOMPARE(w.dialoghi.errori.size(), 1);
            QCOMPARE(w.dialoghi.errori.takeFirst(), messaggio);
        }
        QVERIFY(salvata);
        QVERIFY(!w.f.documento().Modificato());
        QVERIFY(w.dialoghi.errori.isEmpty());
        QCOMPARE(LeggiScheda(QFile::encodeName(nome).toStdString()).scheda.valore(Campo::ETitolo),
                 std::string("Titolo nuovo"));
    }
};

QTEST_MAIN(TestSalvaConGuasti)
#include "test_salva_con_guasti.moc"
