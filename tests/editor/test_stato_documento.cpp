// The editor state without a window: bare file names, captions and the MOD indicator.

#include "editor/stato_documento.h"

#include <QSignalSpy>
#include <QTest>

using namespace vendrisa;

class TestStatoDocumento : public QObject
{
    Q_OBJECT
private slots:
    void nomeSenzaCartella_data();
    void nomeSenzaCartella();
    void didascalia();
    void indicatore();
};

void TestStatoDocumento::nomeSenzaCartella_data()
{
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<QString>("nome");
    QTest::newRow("slash") << "/home/anna/schede/verdi.vd4"
                           << "verdi.vd4";
    QTest::newRow("backslash") << "C:\\Dati\\verdi.vd4"
                               << "verdi.vd4";
    QTest::newRow("colon") << "A:verdi.vd4"
                           << "verdi.vd4";
    QTest::newRow("mixed, last wins") << "/a\\b:c/d.vd4"
                                      << "d.vd4";
    QTest::newRow("bare") << "verdi.vd4"
                          << "verdi.vd4";
    QTest::newRow("trailing separator") << "/tmp/"
                                        << "";
}

void TestStatoDocumento::nomeSenzaCartella()
{
    QFETCH(QString, percorso);
    QFETCH(QString, nome);
    QCOMPARE(NomeSenzaCartella(percorso), nome);
}

void TestStatoDocumento::didascalia()
{
    StatoDocumento s;
    QSignalSpy cambi(&s, &StatoDocumento::didascaliaCambiata);
    QCOMPARE(s.didascalia(), QStringLiteral("Vendrisa 4.0 - Documentazione esperienze"));
    s.impostaNomeFile(QStringLiteral("/tmp/prova/verdi.vd4"));
    QCOMPARE(s.NomeFile(), QStringLiteral("/tmp/prova/verdi.vd4"));
    QCOMPARE(s.didascalia(), QStringLiteral("Vendrisa 4.0  - verdi.vd4")); // two blanks
    s.impostaNomeFile(QString());
    QCOMPARE(s.didascalia(), QStringLiteral("Vendrisa 4.0 - Documentazione esperienze"));
    QCOMPARE(cambi.size(), 2);
    QCOMPARE(cambi.at(0).at(0).toString(), QStringLiteral("Vendrisa 4.0  - verdi.vd4"));
}

void TestStatoDocumento::indicatore()
{
    StatoDocumento s;
    QSignalSpy cambi(&s, &StatoDocumento::indicatoreCambiato);
    QVERIFY(!s.Modificato());
    QVERIFY(s.indicatore().isEmpty());
    s.OnModifiche();
    s.OnModifiche();
    QVERIFY(s.Modificato());
    QCOMPARE(s.indicatore(), QStringLiteral("MOD"));
    s.ResetModifiche();
    QVERIFY(!s.Modificato());
    QCOMPARE(cambi.size(), 2); // only real changes are signalled
    QCOMPARE(cambi.at(0).at(0).toString(), QStringLiteral("MOD"));
    QVERIFY(cambi.at(1).at(0).toString().isEmpty());
}

QTEST_MAIN(TestStatoDocumento)
#include "test_stato_documento.moc"
