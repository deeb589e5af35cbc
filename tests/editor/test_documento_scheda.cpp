// The document without a window: bare file names, captions and the MOD indicator, and the
// decisions of the document commands on a fake view of the fields, including the question
// asked when another program changed the card's file since we last read or wrote it.

#include "card/formato.h"
#include "editor/documento_scheda.h"
#include "fake_servizi.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vendrisa;

using R = Dialoghi::Risposta;

namespace
{

const QString Predefinita = QStringLiteral("Vendrisa 4.0 - Documentazione esperienze");

// The fields as a plain card; every change goes to the document, as the window's fields do.
class VistaFinta : public VistaScheda
{
public:
    Scheda scheda;
    int cancellazioni = 0;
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
        ++cancellazioni;
        segna();
    }
    void impostaDatiScuola(const DatiScuola& dati) override
    {
        for (int i = 0; i < NumeroCampiScuola; ++i)
            scheda.valore(campoDaIndice(PrimoCampoScuola + i)) =
                dati.valori[static_cast<size_t>(i)];
        segna();
    }
    QWidget* padreDialoghi() override { return nullptr; }

    // What typing in a field does.
    void scrivi(Campo c, const std::string& valore)
    {
        scheda.valore(c) = valore;
        segna();
    }

private:
    void segna()
    {
        if (documento)
            documento->OnModifiche();
    }
};

struct Documento {
    FakeDialoghi dialoghi;
    VistaFinta vista;
    DocumentoScheda d{vista, dialoghi};
    Documento() { vista.documento = &d; }
};

Scheda schedaDiProva()
{
    Scheda s;
    s.valore(Campo::ETitolo) = "Il giornalino di classe";
    s.valore(Campo::MECodice) = "AB1";
    s.valore(Campo::ENomes) = "Scuola media Verdi";
    s.valore(Campo::EComune) = "Bologna";
    s.righe(Campo::MDescriz) = {"Prima riga", "", "Seconda"};
    return s;
}

void scriviBytes(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dati);
}

QByteArray leggiBytes(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

const QString DomandaCambiato = QStringLiteral(
    "Il file scheda.vd4 è stato modificato da un altro programma, procedo comunque?");

} // namespace

class TestDocumentoScheda : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void nomeSenzaCartella_data();
    void nomeSenzaCartella();
    void didascaliaEIndicatore();

    void tabellaDegliStati();
    void offertaDiSalvare_data();
    void offertaDiSalvare();
    void sovrascritturaInSalvaConNome();
    void apriUnFileNonScheda();
    void apriFileMancante();
    void copiaDa();
    void salvataggioFallito();
    void chiusura();

    void cambiatoSulDisco_data();
    void cambiatoSulDisco();
    void cambiatoSulDiscoAnnullatoRestaModificato();
    void dueSalvataggiNonChiedono();
    void fileSparitoScrittoSenzaChiedere();
    void salvaConNomePoiSalva();

private:
    QTemporaryDir cartella_;
    QString percorso(const char* nome) const
    {
        return cartella_.filePath(QString::fromLatin1(nome));
    }
    // An opened card, unmodified, named percorso("scheda.vd4").
    void apriScheda(Documento& doc);
};

void TestDocumentoScheda::init()
{
    QVERIFY(cartella_.isValid());
    QDir(cartella_.path()).removeRecursively();
    QDir().mkpath(cartella_.path());
}

void TestDocumentoScheda::apriScheda(Documento& doc)
{
    ScriviScheda(percorso("scheda.vd4").toStdString(), schedaDiProva());
    doc.d.ApriFile(percorso("scheda.vd4"));
    QCOMPARE(doc.vista.scheda, schedaDiProva());
    QVERIFY(!doc.d.Modificato());
    QVERIFY(doc.dialoghi.domande.isEmpty());
}

void TestDocumentoScheda::nomeSenzaCartella_data()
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

void TestDocumentoScheda::nomeSenzaCartella()
{
    QFETCH(QString, percorso);
    QFETCH(QString, nome);
    QCOMPARE(NomeSenzaCartella(percorso), nome);
}

void TestDocumentoScheda::didascaliaEIndicatore()
{
    Documento doc;
    QSignalSpy didascalie(&doc.d, &DocumentoScheda::didascaliaCambiata);
    QSignalSpy indicatori(&doc.d, &DocumentoScheda::indicatoreCambiato);
    QCOMPARE(doc.d.didascalia(), Predefinita);
    QVERIFY(doc.d.indicatore().isEmpty());
    QCOMPARE(doc.d.property("didascalia").toString(), Predefinita);

    doc.vista.scrivi(Campo::ENomes, "Verdi");
    doc.vista.scrivi(Campo::ENomes, "Verdi2");
    QVERIFY(doc.d.Modificato());
    QCOMPARE(doc.d.indicatore(), QStringLiteral("MOD"));
    QVERIFY(doc.d.property("Modificato").toBool());

    doc.dialoghi.nomi << percorso("verdi.vd4");
    doc.d.Salva(); // a card without a file: Save as
    QCOMPARE(doc.d.NomeFile(), percorso("verdi.vd4"));
    QCOMPARE(doc.d.didascalia(), QStringLiteral("Vendrisa 4.0  - verdi.vd4")); // two blanks
    QVERIFY(!doc.d.Modificato());
    // Only real changes are signalled.
    QCOMPARE(indicatori.size(), 2);
    QCOMPARE(indicatori.at(0).at(0).toString(), QStringLiteral("MOD"));
    QVERIFY(indicatori.at(1).at(0).toString().isEmpty());
    QCOMPARE(didascalie.size(), 1);
    QCOMPARE(didascalie.at(0).at(0).toString(), QStringLiteral("Vendrisa 4.0  - verdi.vd4"));

    doc.d.Nuovo();
    QCOMPARE(doc.d.didascalia(), Predefinita);
    QVERIFY(doc.d.NomeFile().isEmpty());
}

void TestDocumentoScheda::tabellaDegliStati()
{
    Documento doc;
    doc.vista.scrivi(Campo::ENomes, "Verdi");
    doc.dialoghi.nomi << percorso("uno.vd4");
    doc.d.Salva();
    QCOMPARE(doc.dialoghi.richiesteFile.size(), 1);
    QVERIFY(doc.dialoghi.richiesteFile[0].salva);
    QVERIFY(QFile::exists(percorso("uno.vd4")));
    QVERIFY(!doc.d.Modificato());

    // Save on a named card writes without a dialog.
    doc.vista.scrivi(Campo::EComune, "Bologna");
    doc.d.Salva();
    QCOMPARE(doc.dialoghi.richiesteFile.size(), 1);
    QVERIFY(!doc.d.Modificato());
    QCOMPARE(LeggiScheda(percorso("uno.vd4").toStdString()).scheda.valore(Campo::EComune),
             std::string("Bologna"));

    // New on a named, modified card: No drops the changes.
    doc.vista.scrivi(Campo::ETitolo, "x");
    doc.dialoghi.risposte << R::No;
    doc.d.Nuovo();
    QCOMPARE(doc.dialoghi.titoliDomande(), QStringList{"Dati modificati"});
    QCOMPARE(doc.dialoghi.domande[0].testo,
             QStringLiteral("Vuoi salvare i dati prima di procedere?"));
    QCOMPARE(doc.dialoghi.domande[0].pulsanti, Dialoghi::Pulsanti::SiNoAnnulla);
    QCOMPARE(doc.vista.scheda, Scheda{});
    QVERIFY(!doc.d.Modificato()); // the view's clearing marked it, New reset it
    QVERIFY(doc.d.NomeFile().isEmpty());

    // Open, then Save as under another name.
    ScriviScheda(percorso("due.vd4").toStdString(), schedaDiProva());
    doc.dialoghi.nomi << percorso("due.vd4");
    doc.d.Apri();
    QCOMPARE(doc.vista.scheda, schedaDiProva());
    QCOMPARE(doc.d.NomeFile(), percorso("due.vd4"));
    QVERIFY(!doc.d.Modificato());
    doc.dialoghi.nomi << percorso("tre.vd4");
    doc.d.SalvaConNome();
    QCOMPARE(doc.d.NomeFile(), percorso("tre.vd4"));
    QCOMPARE(LeggiScheda(percorso("tre.vd4").toStdString()).scheda, schedaDiProva());
    QCOMPARE(doc.dialoghi.domandeSenzaRisposta, 0);
}

void TestDocumentoScheda::offertaDiSalvare_data()
{
    QTest::addColumn<QList<R>>("risposte");
    QTest::addColumn<bool>("cancellata"); // New went on
    QTest::addColumn<bool>("salvata");
    QTest::newRow("yes saves, then New goes on") << QList<R>{R::Si} << true << true;
    QTest::newRow("no drops the changes") << QList<R>{R::No} << true << false;
    QTest::newRow("cancel keeps the card") << QList<R>{R::Annulla} << false << false;
}

void TestDocumentoScheda::offertaDiSalvare()
{
    QFETCH(QList<R>, risposte);
    QFETCH(bool, cancellata);
    QFETCH(bool, salvata);
    Documento doc;
    doc.vista.scrivi(Campo::ETitolo, "Titolo");
    doc.dialoghi.risposte = risposte;
    doc.dialoghi.nomi << percorso("offerta.vd4");
    doc.d.Nuovo();
    QCOMPARE(doc.vista.cancellazioni, cancellata ? 1 : 0);
    QCOMPARE(doc.d.Modificato(), !cancellata);
    QCOMPARE(QFile::exists(percorso("offerta.vd4")), salvata);
    if (salvata)
        QCOMPARE(LeggiScheda(percorso("offerta.vd4").toStdString()).scheda.valore(Campo::ETitolo),
                 std::string("Titolo"));
    // Nothing modified: no question at all.
    doc.dialoghi.domande.clear();
    if (!cancellata)
        doc.d.ResetModifiche();
    doc.d.Nuovo();
    QVERIFY(doc.dialoghi.domande.isEmpty());
}

void TestDocumentoScheda::sovrascritturaInSalvaConNome()
{
    scriviBytes(percorso("c.vd4"), "vecchio");
    Documento doc;
    doc.vista.scrivi(Campo::ENomes, "x");
    doc.dialoghi.nomi << percorso("c.vd4") << percorso("c.vd4");
    doc.dialoghi.risposte << R::Annulla << R::Ok;
    doc.d.SalvaConNome();
    QCOMPARE(doc.dialoghi.titoliDomande(), QStringList{"AVVISO - salva con nome"});
    QCOMPARE(doc.dialoghi.domande[0].testo,
             QStringLiteral("Il file c.vd4 esiste già, procedo comunque?"));
    QCOMPARE(doc.dialoghi.domande[0].pulsanti, Dialoghi::Pulsanti::OkAnnulla);
    QCOMPARE(leggiBytes(percorso("c.vd4")), QByteArray("vecchio"));
    QVERIFY(doc.d.NomeFile().isEmpty());
    QVERIFY(doc.d.Modificato());
    doc.d.SalvaConNome();
    QCOMPARE(LeggiScheda(percorso("c.vd4").toStdString()).scheda.valore(Campo::ENomes),
             std::string("x"));
    QVERIFY(!doc.d.Modificato());
    // The overwrite was the user's own choice: Save after it has nothing more to ask.
    doc.vista.scrivi(Campo::ENomes, "y");
    doc.d.Salva();
    QCOMPARE(doc.dialoghi.domande.size(), 2);
    QVERIFY(!doc.d.Modificato());
}

void TestDocumentoScheda::apriUnFileNonScheda()
{
    scriviBytes(percorso("non.vd4"), "Questa non e' una scheda\r\n");
    Documento doc;
    doc.vista.scrivi(Campo::ETitolo, "vecchio");
    doc.dialoghi.risposte << R::No << R::Ok;
    doc.dialoghi.nomi << percorso("non.vd4");
    doc.d.Apri();
    QCOMPARE(doc.dialoghi.titoliDomande(), (QStringList{"Dati modificati", "ERRORE in Apri"}));
    QCOMPARE(doc.dialoghi.domande[1].testo,
             QStringLiteral("Errore nel formato del file letto, lettura annullata"));
    QCOMPARE(doc.vista.scheda, Scheda{});
    QVERIFY(doc.d.NomeFile().isEmpty());
    QVERIFY(!doc.d.Modificato());
}

void TestDocumentoScheda::apriFileMancante()
{
    Documento doc;
    doc.vista.scrivi(Campo::ETitolo, "vecchio");
    doc.d.ResetModifiche();
    doc.d.ApriFile(percorso("manca.vd4"));
    QCOMPARE(doc.dialoghi.errori, QStringList{"File not found."});
    // No name that a Save could write the old card over.
    QCOMPARE(doc.vista.scheda, Scheda{});
    QVERIFY(doc.d.NomeFile().isEmpty());
    QVERIFY(!doc.d.Modificato());
    QVERIFY(!QFile::exists(percorso("manca.vd4")));
}

void TestDocumentoScheda::copiaDa()
{
    ScriviScheda(percorso("altra.vd4").toStdString(), schedaDiProva());
    Documento doc;
    doc.vista.scrivi(Campo::ETitolo, "Mio titolo");
    doc.d.ResetModifiche();
    doc.dialoghi.nomi << percorso("altra.vd4") << percorso("manca.vd4");
    doc.d.CopiaDa();
    QVERIFY(doc.dialoghi.domande.isEmpty()); // no offer to save
    QVERIFY(doc.d.Modificato());
    QCOMPARE(doc.vista.scheda.valore(Campo::ENomes), std::string("Scuola media Verdi"));
    QCOMPARE(doc.vista.scheda.valore(Campo::EComune), std::string("Bologna"));
    QCOMPARE(doc.vista.scheda.valore(Campo::ETitolo), std::string("Mio titolo"));
    QVERIFY(doc.d.NomeFile().isEmpty());
    // Open and Copy from share the name last chosen; a missing file changes nothing.
    const Scheda prima = doc.vista.scheda;
    doc.d.CopiaDa();
    QCOMPARE(doc.dialoghi.richiesteFile.last().nomeIniziale, percorso("altra.vd4"));
    QCOMPARE(doc.dialoghi.errori, QStringList{"File not found."});
    QCOMPARE(doc.vista.scheda, prima);
}

void TestDocumentoScheda::salvataggioFallito()
{
    // A folder replaced by a file: no permission trick, so it fails for root too.
    scriviBytes(percorso("file"), "x");
    const QString impossibile = percorso("file") + QStringLiteral("/scheda.vd4");
    Documento doc;
    doc.vista.scrivi(Campo::ENomes, "Verdi");
    doc.dialoghi.nomi << impossibile;
    doc.d.Salva();
    QCOMPARE(doc.dialoghi.errori.size(), 1);
    QVERIFY(doc.d.Modificato());
    QCOMPARE(doc.d.NomeFile(), impossibile);
    doc.d.Salva(); // the named card fails the same way, with no dialog and no question
    QCOMPARE(doc.dialoghi.errori.size(), 2);
    QCOMPARE(doc.dialoghi.richiesteFile.size(), 1);
    QVERIFY(doc.dialoghi.domande.isEmpty());
    QVERIFY(doc.d.Modificato());
}

void TestDocumentoScheda::chiusura()
{
    Documento doc;
    QVERIFY(doc.d.consentiChiusura()); // unmodified: nothing asked
    QVERIFY(doc.dialoghi.domande.isEmpty());

    doc.vista.scrivi(Campo::ENomes, "x");
    doc.dialoghi.risposte << R::Annulla;
    QVERIFY(!doc.d.consentiChiusura());
    QCOMPARE(doc.dialoghi.domande.size(), 1);

    // No at the close query allows the next close without a second question...
    doc.dialoghi.risposte << R::No;
    QVERIFY(doc.d.FormCloseQuery());
    QVERIFY(doc.d.consentiChiusura());
    QCOMPARE(doc.dialoghi.domande.size(), 2);
    // ...once only.
    doc.dialoghi.risposte << R::Annulla;
    QVERIFY(!doc.d.consentiChiusura());
    QCOMPARE(doc.dialoghi.domande.size(), 3);

    // A change after the answer withdraws it, a marking one or not.
    for (int i = 0; i < 2; ++i) {
        doc.dialoghi.risposte << R::No << R::Annulla;
        QVERIFY(doc.d.FormCloseQuery());
        if (i == 0)
            doc.vista.scrivi(Campo::ENomes, "y");
        else
            doc.d.ritiraChiusura();
        QVERIFY(!doc.d.consentiChiusura());
    }
    QCOMPARE(doc.dialoghi.domandeSenzaRisposta, 0);
}

void TestDocumentoScheda::cambiatoSulDisco_data()
{
    QTest::addColumn<QString>("cambio");
    QTest::newRow("rewritten in place, other size") << "in place";
    QTest::newRow("same size, same time, other bytes") << "same size and time";
    QTest::newRow("replaced by another file (new inode)") << "new inode";
    QTest::newRow("replaced by a link to another file") << "link";
    QTest::newRow("only its time changed") << "time";
}

void TestDocumentoScheda::cambiatoSulDisco()
{
    QFETCH(QString, cambio);
    Documento doc;
    apriScheda(doc);
    const QString nome = percorso("scheda.vd4");
    const std::string n = nome.toStdString();
    QByteArray altrui = leggiBytes(nome);
    if (cambio == QLatin1String("in place")) {
        altrui.replace("Bologna", "Modena");
        altrui.replace("Verdi", "Rossi e Bianchi");
        scriviBytes(nome, altrui);
    } else if (cambio == QLatin1String("same size and time")) {
        struct stat prima = {};
        QCOMPARE(::stat(n.c_str(), &prima), 0);
        altrui.replace("Bologna", "Modena!");
        scriviBytes(nome, altrui);
        QCOMPARE(::truncate(n.c_str(), prima.st_size), 0); // same size: a letter changed
        const timespec tempi[2] = {prima.st_atim, prima.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, n.c_str(), tempi, 0), 0);
    } else if (cambio == QLatin1String("new inode")) {
        // What an editor saving through a temporary file and a rename does: same bytes even.
        scriviBytes(percorso("nuovo.tmp"), altrui);
        QCOMPARE(::rename(percorso("nuovo.tmp").toLocal8Bit().constData(), n.c_str()), 0);
    } else if (cambio == QLatin1String("link")) {
        scriviBytes(percorso("altra.vd4"), altrui);
        QCOMPARE(::unlink(n.c_str()), 0);
        QCOMPARE(::symlink("altra.vd4", n.c_str()), 0);
    } else {
        struct stat prima = {};
        QCOMPARE(::stat(n.c_str(), &prima), 0);
        timespec tempi[2] = {prima.st_atim, prima.st_mtim};
        tempi[1].tv_nsec = (tempi[1].tv_nsec + 1) % 1000000000;
        QCOMPARE(::utimensat(AT_FDCWD, n.c_str(), tempi, 0), 0);
    }
    const QByteArray suDisco = leggiBytes(nome);

    // Cancel keeps the other program's file and the card modified.
    doc.vista.scrivi(Campo::ETitolo, "Mio");
    doc.dialoghi.risposte << R::Annulla;
    doc.d.Salva();
    QCOMPARE(doc.dialoghi.titoliDomande(), QStringList{"AVVISO - salva"});
    QCOMPARE(doc.dialoghi.domande[0].testo, DomandaCambiato);
    QCOMPARE(doc.dialoghi.domande[0].pulsanti, Dialoghi::Pulsanti::OkAnnulla);
    QCOMPARE(leggiBytes(nome), suDisco);
    QVERIFY(doc.d.Modificato());

    // OK overwrites; the next Save has nothing to ask.
    doc.dialoghi.risposte << R::Ok;
    doc.d.Salva();
    QCOMPARE(doc.dialoghi.domande.size(), 2);
    QVERIFY(!doc.d.Modificato());
    QCOMPARE(LeggiScheda(n).scheda.valore(Campo::ETitolo), std::string("Mio"));
    doc.vista.scrivi(Campo::ETitolo, "Mio 2");
    doc.d.Salva();
    QCOMPARE(doc.dialoghi.domande.size(), 2);
    QCOMPARE(LeggiScheda(n).scheda.valore(Campo::ETitolo), std::string("Mio 2"));
    QCOMPARE(doc.dialoghi.domandeSenzaRisposta, 0);
}

void TestDocumentoScheda::cambiatoSulDiscoAnnullatoRestaModificato()
{
    // The offer to save goes through Save as, whose own question covers an existing file:
    // the changed file is asked about there, once.
    Documento doc;
    apriScheda(doc);
    scriviBytes(percorso("scheda.vd4"), "altro programma");
    doc.vista.scrivi(Campo::ETitolo, "Mio");
    doc.dialoghi.risposte << R::Si << R::Annulla;
    doc.dialoghi.nomi << percorso("scheda.vd4");
    doc.d.Nuovo();
    QCOMPARE(doc.dialoghi.titoliDomande(),
             (QStringList{"Dati modificati", "AVVISO - salva con nome"}));
    QVERIFY(doc.d.Modificato());
    QCOMPARE(doc.vista.cancellazioni, 0);
    QCOMPARE(leggiBytes(percorso("scheda.vd4")), QByteArray("altro programma"));
}

void TestDocumentoScheda::dueSalvataggiNonChiedono()
{
    Documento doc;
    apriScheda(doc);
    for (const char* titolo : {"uno", "due", "tre"}) {
        doc.vista.scrivi(Campo::ETitolo, titolo);
        doc.d.Salva();
        QVERIFY(!doc.d.Modificato());
        QCOMPARE(LeggiScheda(percorso("scheda.vd4").toStdString()).scheda.valore(Campo::ETitolo),
                 std::string(titolo));
    }
    // Saving an unchanged card again, and through a second hard link (the in-place path).
    doc.d.Salva();
    QCOMPARE(::link(percorso("scheda.vd4").toLocal8Bit().constData(),
                    percorso("link.vd4").toLocal8Bit().constData()),
             0);
    doc.vista.scrivi(Campo::ETitolo, "quattro");
    doc.d.Salva();
    doc.vista.scrivi(Campo::ETitolo, "cinque");
    doc.d.Salva();
    QCOMPARE(LeggiScheda(percorso("link.vd4").toStdString()).scheda.valore(Campo::ETitolo),
             std::string("cinque"));
    QVERIFY(doc.dialoghi.domande.isEmpty());
    QVERIFY(doc.dialoghi.errori.isEmpty());
}

void TestDocumentoScheda::fileSparitoScrittoSenzaChiedere()
{
    Documento doc;
    apriScheda(doc);
    QVERIFY(QFile::remove(percorso("scheda.vd4")));
    doc.vista.scrivi(Campo::ETitolo, "Mio");
    doc.d.Salva();
    QVERIFY(doc.dialoghi.domande.isEmpty());
    QVERIFY(!doc.d.Modificato());
    QCOMPARE(LeggiScheda(percorso("scheda.vd4").toStdString()).scheda.valore(Campo::ETitolo),
             std::string("Mio"));
}

void TestDocumentoScheda::salvaConNomePoiSalva()
{
    // Written by Save as, changed by another program, then Save: asks.
    Documento doc;
    doc.vista.scrivi(Campo::ETitolo, "Mio");
    doc.dialoghi.nomi << percorso("scheda.vd4");
    doc.d.SalvaConNome();
    QVERIFY(doc.dialoghi.domande.isEmpty());
    scriviBytes(percorso("scheda.vd4"), "altro programma");
    doc.vista.scrivi(Campo::ETitolo, "Mio 2");
    doc.dialoghi.risposte << R::Annulla;
    doc.d.Salva();
    QCOMPARE(doc.dialoghi.domande.size(), 1);
    QCOMPARE(doc.dialoghi.domande[0].testo, DomandaCambiato);
    QCOMPARE(leggiBytes(percorso("scheda.vd4")), QByteArray("altro programma"));
}

QTEST_GUILESS_MAIN(TestDocumentoScheda)
#include "test_documento_scheda.moc"
