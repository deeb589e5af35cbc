// The window's Open, Copy from and Save against hostile files made here in a temporary
// folder: a FIFO without a writer (which must never freeze the window), a file over the size
// limit, a read-only card, a name that is not valid UTF-8, and a card torn by a killed
// in-place save.

#include "aiuti_finestra.h"
#include "card/file_sicuro.h"
#include "card/formato.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vendrisa;

namespace
{

QByteArray contenuto(const QByteArray& percorso)
{
    QFile f(QFile::decodeName(percorso));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string locale(const QString& nome)
{
    return QFile::encodeName(nome).toStdString();
}

Scheda schedaDi(const char* titolo)
{
    Scheda s;
    s.valore(Campo::ETitolo) = titolo;
    s.valore(Campo::ENomes) = "Scuola di prova";
    return s;
}

const QString kFifo = QStringLiteral("File access denied: non è un file regolare ma una FIFO.");

// Throws out of the save just before the last byte of the card is written in place, as if
// killed there.
class MorteAMeta : public OperazioniPosix
{
public:
    struct Morto {
    };
    int apri(const std::string& percorso, int flag, mode_t modo, int& fd) override
    {
        const int e = OperazioniPosix::apri(percorso, flag, modo, fd);
        if (e == 0 && (flag & O_ACCMODE) == O_RDWR && percorso.find("/vendrisa/") == npos())
            fdScheda_ = fd;
        return e;
    }
    int scrivi(int fd, const char* buf, size_t n, size_t& scritti) override
    {
        if (fd != fdScheda_)
            return OperazioniPosix::scrivi(fd, buf, n, scritti);
        OperazioniPosix::scrivi(fd, buf, n - 1, scritti);
        throw Morto{};
    }

private:
    static constexpr size_t npos() { return std::string::npos; }
    int fdScheda_ = -1;
};

} // namespace

class TestFileOstili : public QObject
{
    Q_OBJECT

    QTemporaryDir cache_;

private slots:
    void initTestCase()
    {
        QVERIFY(cache_.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
    }

    // Open and Copy from refuse at once what cannot be a card file; Open then leaves the
    // empty card, Copy from the fields as they were.
    void apriECopiaRifiutanoSubito_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("FIFO senza scrittore") << "fifo" << kFifo;
        QTest::newRow("oltre il limite")
            << "grande" << QStringLiteral("Il file è troppo grande: supera il limite di 256 MB.");
    }
    void apriECopiaRifiutanoSubito()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, messaggio);
        QTemporaryDir cartella;
        const QString nome = cartella.filePath(QStringLiteral("ostile.vd4"));
        if (tipo == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(locale(nome).c_str(), 0644), 0);
        } else {
            QFile f(nome);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(static_cast<qint64>(LimiteFile) + 1));
        }

        Finestra w;
        auto* titolo = w.trova<QLineEdit>("ETitolo");
        w.dialoghi.nomi << nome;
        w.f.Apri1Click();
        QCOMPARE(w.dialoghi.errori, QStringList{messaggio});
        QVERIFY(w.f.documento().NomeFile().isEmpty());

        titolo->setText(QStringLiteral("resta"));
        w.dialoghi.errori.clear();
        w.dialoghi.nomi << nome;
        w.f.BCopiaClick();
        QCOMPARE(w.dialoghi.errori, QStringList{messaggio});
        QCOMPARE(titolo->text(), QStringLiteral("resta"));
    }

    // Save refuses a FIFO and a read-only card: nothing written, the card stays modified.
    void salvaRifiuta_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("FIFO") << "fifo" << kFifo;
        QTest::newRow("scheda di sola lettura")
            << "sola lettura" << QStringLiteral("File access denied.");
    }
    void salvaRifiuta()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, messaggio);
        QTemporaryDir cartella;
        const QString nome = cartella.filePath(QStringLiteral("bersaglio.vd4"));
        const std::string percorso = locale(nome);
        if (tipo == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(percorso.c_str(), 0644), 0);
        } else {
            ScriviScheda(percorso, schedaDi("vecchia"));
            QCOMPARE(::chmod(percorso.c_str(), 0444), 0);
        }
        const QByteArray prima =
            tipo == QLatin1String("fifo") ? QByteArray() : contenuto(percorso.c_str());

        Finestra w;
        w.trova<QLineEdit>("ETitolo")->setText(QStringLiteral("nuova"));
        w.dialoghi.nomi << nome;
        w.dialoghi.risposte << Dialoghi::Risposta::Ok; // the overwrite question
        w.f.Salvacon1Click();
        QCOMPARE(w.dialoghi.errori, QStringList{messaggio});
        QVERIFY(w.f.documento().Modificato());
        struct stat st = {};
        QCOMPARE(::lstat(percorso.c_str(), &st), 0);
        if (tipo == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(st.st_mode));
        else
            QCOMPARE(contenuto(percorso.c_str()), prima);
        QCOMPARE(
            QDir(cartella.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("bersaglio.vd4")});
    }

    // A name with bytes that are not UTF-8 comes from Qt with U+FFFD in their place: Open,
    // Copy from and Save as say so instead of "File not found" or creating another file.
    void nomeNonUtf8()
    {
        QTemporaryDir cartella;
        const QByteArray grezzo = QFile::encodeName(cartella.path()) + "/scuola\xE8.vd4";
        ScriviScheda(grezzo.toStdString(), schedaDi("latin1"));
        const QString nome = QFile::decodeName(grezzo);
        QVERIFY(nome.contains(QChar::ReplacementCharacter));
        const QString atteso =
            QStringLiteral("Invalid filename: il nome del file non è UTF-8 valido.");

        Finestra w;
        w.dialoghi.nomi << nome;
        w.f.Apri1Click();
        QCOMPARE(w.dialoghi.errori, QStringList{atteso});
        QVERIFY(w.f.documento().NomeFile().isEmpty());

        w.dialoghi.errori.clear();
        w.dialoghi.nomi << nome;
        w.f.BCopiaClick();
        QCOMPARE(w.dialoghi.errori, QStringList{atteso});

        w.dialoghi.errori.clear();
        w.trova<QLineEdit>("ETitolo")->setText(QStringLiteral("nuova"));
        w.dialoghi.nomi << nome;
        w.dialoghi.risposte << Dialoghi::Risposta::Ok;
        w.f.Salvacon1Click();
        QCOMPARE(w.dialoghi.errori, QStringList{atteso});
        QVERIFY(w.f.documento().Modificato());
        // Nothing new beside the card, whose bytes are untouched.
        QStringList voci;
        if (DIR* d = ::opendir(QFile::encodeName(cartella.path()).constData())) {
            while (const dirent* v = ::readdir(d))
                voci << QString::fromLatin1(QByteArray(v->d_name).toHex());
            ::closedir(d);
        }
        voci.sort();
        QCOMPARE(voci, (QStringList{QStringLiteral("2e"), QStringLiteral("2e2e"),
                                    QString::fromLatin1(QByteArray("scuola\xE8.vd4").toHex())}));
        QCOMPARE(LeggiScheda(grezzo.toStdString()).scheda.valore(Campo::ETitolo),
                 std::string("latin1"));
        // QTemporaryDir cannot remove what it cannot name.
        QCOMPARE(::unlink(grezzo.constData()), 0);
    }

    // A card with a second hard link is saved in place; killed half-way, the next Open puts
    // the old card back from the copy in the cache and says so.
    void schedaStrappataRipristinataAllApertura()
    {
        QTemporaryDir cartella;
        const QString nome = cartella.filePath(QStringLiteral("scheda.vd4"));
        const std::string percorso = locale(nome);
        ScriviScheda(percorso, schedaDi("vecchia"));
        const QByteArray vecchia = contenuto(percorso.c_str());
        QCOMPARE(::link(percorso.c_str(), (percorso + ".link").c_str()), 0);
        {
            MorteAMeta op;
            SostituzioneOperazioni sostituzione(op);
            bool morto = false;
            try {
                ScriviScheda(percorso, schedaDi("nuova, molto piu' lunga della vecchia"));
            } catch (const MorteAMeta::Morto&) {
                morto = true;
            }
            QVERIFY(morto);
        }
        QVERIFY(contenuto(percorso.c_str()) != vecchia);

        Finestra w;
        w.dialoghi.nomi << nome;
        w.dialoghi.risposte << Dialoghi::Risposta::Ok;
        w.f.Apri1Click();
        QVERIFY(w.dialoghi.errori.isEmpty());
        QCOMPARE(w.dialoghi.domande.size(), 1);
        QCOMPARE(w.dialoghi.domande[0].titolo, QStringLiteral("AVVERTENZA"));
        QCOMPARE(w.dialoghi.domande[0].testo, QString::fromUtf8(AvvisoRipristino));
        QCOMPARE(w.trova<QLineEdit>("ETitolo")->text(), QStringLiteral("vecchia"));
        QCOMPARE(contenuto(percorso.c_str()), vecchia);
        QCOMPARE(contenuto((percorso + ".link").c_str()), vecchia);
    }
};

QTEST_MAIN(TestFileOstili)
#include "test_file_ostili.moc"
