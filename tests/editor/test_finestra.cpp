// The window as FormCreate leaves it: names, captions, limits, help contexts, minimum size; the
// hint split, the status line and the tooltips.

#include "aiuti_finestra.h"
#include "editor/immagini.h"
#include "editor/suggerimenti.h"
#include "editor/tmainform.h"
#include "editor/widgets/tgauge.h"
#include "editor/widgets/tmaskedit.h"
#include "editor/widgets/tmemo.h"
#include "editor/widgets/ttabbednotebook.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace vendrisa;

class TestFinestra : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void didascaliaEPagineIniziali();
    void etichette_data();
    void etichette();
    void barraStrumenti();
    void immaginiPng();
    void didascaliaDiBCopiaNonTagliata();
    void menu();
    void contestiAiuto_data();
    void contestiAiuto();
    void limitiDiBattitura_data();
    void limitiDiBattitura();
    void voceDiElencoPresaIntera();
    void elenchiNellOrdine();
    void dimensioneMinima();
    void memoLarghiQuantoLaPagina();
    void nomiAccessibili();

    void divisioneSuggerimento_data();
    void divisioneSuggerimento();
    void rigaDiStato_data();
    void rigaDiStato();
    void rigaDiStatoSoloSeCambia();
    void tooltip_data();
    void tooltip();
    void tooltipDiPulsanteDisabilitato();
    void tooltipSubitoDopoUnAltro();
    void rigaDiStatoSeguendoIlPuntatore();
    void rigaDiStatoConMenuAperto();
    void ordineDiTabulazione_data();
    void ordineDiTabulazione();
    void aiutoChiusoAllaDistruzione();
    void costruzioneDifferita_data();
    void costruzioneDifferita();
};

void TestFinestra::initTestCase()
{
    InstallaStileSuggerimenti(*qApp);
}

void TestFinestra::didascaliaEPagineIniziali()
{
    Finestra w;
    QCOMPARE(w.f.windowTitle(), QStringLiteral("Vendrisa 4.0 - Documentazione esperienze"));
    QVERIFY(!w.f.isVisible()); // the frame shows it after the about box
    const struct {
        TTabbedNotebook* t;
        QStringList schede;
    } taccuini[] = {
        {w.f.TabbedNotebook1, {"1 - Dati", "2 - Descrizione", "3 - Commenti"}},
        {w.f.TabbedNotebook2,
         {"1.1 Scuola", "1.2 Autori e riferimenti", "1.3 Discipline coinvolte"}},
        {w.f.TabbedNotebook3, {"2.1 Descrizione generale", "2.2 Hardware e software"}},
    };
    for (const auto& t : taccuini) {
        QStringList schede;
        for (int i = 0; i < t.t->count(); ++i)
            schede << t.t->tabText(i);
        QCOMPARE(schede, t.schede);
        QCOMPARE(t.t->PageIndex(), 0);
        QVERIFY(t.t->documentMode());
        QCOMPARE(t.t->tabBar()->font().pixelSize(), 11);
    }
    QCOMPARE(w.f.ETitolo->font().family(), QFont(QStringLiteral("Arial")).family());
    QCOMPARE(w.f.ETitolo->font().pixelSize(), 15);
    QVERIFY(w.f.Status1->text().isEmpty());
    QVERIFY(w.f.Status3->text().isEmpty());
    QVERIFY(w.f.Gauge1->isHidden());
    QCOMPARE(w.f.Gauge1->Progress(), 25);
    QCOMPARE(w.f.Panel1->height(), 36);
    QCOMPARE(w.f.Panel2->height(), 36);
    QCOMPARE(w.f.Status2->width(), 174);
    QCOMPARE(w.f.Status3->width(), 70);
    QVERIFY(!w.f.Image1->pixmap().isNull());
    for (QToolButton* b : {w.f.SpeedButton1, w.f.SpeedButton8})
        QVERIFY(!b->icon().pixmap(16, 16).isNull());
    QCOMPARE(w.f.Image1->pixmap().size(), QSize(80, 23));
}

void TestFinestra::etichette_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("testo");
    const char* righe[][2] = {
        {"Label1", "Tipo"},
        {"Nome", "Nome"},
        {"Indirizzo", "Indirizzo"},
        {"CAP", "CAP"},
        {"Comune", "Comune"},
        {"Prov", "Prov"},
        {"Tel", "Tel"},
        {"emails", "Indirizzo di posta elettronica della scuola"},
        {"urls", "URL della scuola"},
        {"Label9", "http://"},
        {"Label3", "Titolo"},
        {"Label5", "Codice"},
        {"urle", "URL specifica dell'esperienza"},
        {"Label10", "http://"},
        {"Coordinatore", "Coordinatore"},
        {"Nomec", "Nome"},
        {"Cognomec", "Cognome"},
        {"emailc", "e-mail"},
        {"Label2", "Altri insegnanti"},
        {"classi", "Classi coinvolte"},
        {"Collab", "Collaborazioni esterne"},
        {"Label4", "Indica le discipline coinvolte nell'esperienza"},
        {"Label7", "Descrivi l'esperienza ... (N.B. Leggere le note di formattazione sull'aiuto)"},
        {"Label6",
         "Descrivi hardware e software...  (N.B. Leggere le note di formattazione sull'aiuto)"},
        {"Label8",
         "Commenti e suggerimenti ... (N.B. Leggere le note di formattazione sull'aiuto)"},
    };
    for (const auto& r : righe)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromUtf8(r[1]);
}

void TestFinestra::etichette()
{
    QFETCH(QString, nome);
    QFETCH(QString, testo);
    Finestra w;
    auto* l = w.f.findChild<QLabel*>(nome);
    QVERIFY(l);
    QCOMPARE(l->text(), testo);
}

void TestFinestra::barraStrumenti()
{
    Finestra w;
    QVERIFY(w.mostra());
    const char* nomi[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3",  "SpeedButton4",
                          "SpeedButton8", "SpeedButton9", "SpeedButton10", "SpeedButton5",
                          "SpeedButton6", "SpeedButton7"};
    int x = -1;
    for (const char* nome : nomi) {
        auto* b = w.trova<QToolButton>(nome);
        QVERIFY2(b, nome);
        QCOMPARE(b->size(), QSize(31, 31));
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QVERIFY2(b->x() > x, nome); // left to right in this order
        x = b->x();
    }
    QCOMPARE(w.f.SpeedButton5->text(), QStringLiteral("<<"));
    QCOMPARE(w.f.SpeedButton6->text(), QStringLiteral("<"));
    QCOMPARE(w.f.SpeedButton7->text(), QStringLiteral(">"));
    for (QToolButton* b : {w.f.SpeedButton1, w.f.SpeedButton2, w.f.SpeedButton3, w.f.SpeedButton4,
                           w.f.SpeedButton8, w.f.SpeedButton9, w.f.SpeedButton10})
        QVERIFY(!b->icon().isNull());
    for (QToolButton* b : {w.f.SpeedButton8, w.f.SpeedButton9, w.f.SpeedButton10})
        QVERIFY(!b->isEnabled());
    QVERIFY(w.f.SpeedButton1->isEnabled() && w.f.SpeedButton7->isEnabled());
    // Groups: buttons of a group abut, groups are a few pixels apart.
    QCOMPARE(w.f.SpeedButton3->x() - w.f.SpeedButton2->x(), 31);
    QVERIFY(w.f.SpeedButton2->x() - w.f.SpeedButton1->x() > 31);
    QVERIFY(w.f.SpeedButton5->x() - w.f.SpeedButton10->x() > 31);
}

void TestFinestra::didascaliaDiBCopiaNonTagliata()
{
    Finestra w;
    QVERIFY(w.mostra());
    QCOMPARE(w.f.BCopia->size(), QSize(71, 28));
    QCOMPARE(w.f.BCopia->text(), QStringLiteral("Copia da..."));
    QCOMPARE(QFontInfo(w.f.BCopia->font()).family(), QFontInfo(w.f.ENomes->font()).family());
    QStyleOptionButton opzione;
    opzione.initFrom(w.f.BCopia);
    opzione.text = w.f.BCopia->text();
    const QRect dentro =
        w.f.BCopia->style()->subElementRect(QStyle::SE_PushButtonContents, &opzione, w.f.BCopia);
    QVERIFY(w.f.BCopia->fontMetrics().horizontalAdvance(w.f.BCopia->text()) <= dentro.width());
}

void TestFinestra::menu()
{
    Finestra w;
    QStringList titoli;
    for (QAction* a : w.f.menuBar()->actions())
        titoli << a->text();
    QCOMPARE(titoli, (QStringList{"&File", "&Modifica", "&Visualizza", "&Aiuto"}));
    QVERIFY(!w.f.Modifica1->menuAction()->isEnabled());
    for (QAction* voce : w.f.Modifica1->actions())
        QVERIFY(voce->isEnabled());
    QStringList file;
    for (QAction* a : w.f.File1->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(file, (QStringList{"&Nuovo", "&Apri...", "Sal&va", "Salva &con nome...", "-",
                                "&Stampa...", "An&teprima di stampa...", "-", "&Esci"}));
    QCOMPARE(w.f.HardSoft1->text(), QStringLiteral("&Hard&&Soft"));
    // The usual keys of New, Open, Save and Print, and none elsewhere.
    const QHash<QAction*, QKeySequence> tasti{{w.f.Nuovo1, QKeySequence::New},
                                              {w.f.Apri1, QKeySequence::Open},
                                              {w.f.Salva1, QKeySequence::Save},
                                              {w.f.Stampa1, QKeySequence::Print}};
    for (QMenu* m : {w.f.File1, w.f.Modifica1, w.f.Visualizza1, w.f.Aiuto1})
        for (QAction* a : m->actions())
            QCOMPARE(a->shortcut(), tasti.value(a));

    w.f.Aiuto2->trigger();
    QCOMPARE(w.aiuto.contenuti, 1);
    w.f.Informazioni1->trigger();
    QCOMPARE(w.dialoghi.informazioniMostrate, 1);
}

void TestFinestra::contestiAiuto_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("contesto");
    const struct {
        const char* nome;
        int contesto;
    } righe[] = {
        {"MainForm", 1},     {"TabbedNotebook1", 2}, {"TabbedNotebook2", 2}, {"TabbedNotebook3", 0},
        {"BCopia", 32},      {"ETitolo", 15},        {"MECodice", 33},       {"CBTipo", 4},
        {"ENomes", 5},       {"METel", 10},          {"EUrls", 12},          {"EUrle", 16},
        {"ENomec", 17},      {"EEmailc", 17},        {"ECollaboraz", 20},    {"CBDIsciplina4", 21},
        {"MDescriz", 22},    {"MHardware", 24},      {"MCommenti", 26},      {"Status1", 0},
        {"SpeedButton1", 0}, {"File1", 30},          {"Modifica1", 30},      {"Visualizza1", 30},
        {"Aiuto1", 30},      {"Nuovo1", 0},          {"HardSoft1", 0},       {"Anteprima1", 0}};
    for (const auto& r : righe)
        QTest::newRow(r.nome) << QString::fromLatin1(r.nome) << r.contesto;
}

void TestFinestra::contestiAiuto()
{
    QFETCH(QString, nome);
    QFETCH(int, contesto);
    Finestra w;
    QObject* o = nome == QLatin1String("MainForm") ? &w.f : w.f.findChild<QObject*>(nome);
    QVERIFY(o);
    if (auto* m = qobject_cast<QMenu*>(o))
        o = m->menuAction(); // F1 on a menu title walks from its action
    const QVariant v = o->property("contestoAiuto");
    QVERIFY(v.isValid());
    QCOMPARE(v.toInt(), contesto);
}

void TestFinestra::limitiDiBattitura_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("limite");
    QTest::newRow("ETitolo") << "ETitolo" << 80;
    QTest::newRow("ENomes: 65, not the design's 15") << "ENomes" << 65;
    QTest::newRow("EIndirizzo") << "EIndirizzo" << 30;
    QTest::newRow("EEmails") << "EEmails" << 45;
    QTest::newRow("EUrls") << "EUrls" << 60;
    QTest::newRow("ENomec") << "ENomec" << 25;
    QTest::newRow("EAltri") << "EAltri" << 200;
    QTest::newRow("CBDisciplina1") << "CBDisciplina1" << 25;
    QTest::newRow("CBDIsciplina4") << "CBDIsciplina4" << 25;
    QTest::newRow("CBTipo: no limit") << "CBTipo" << 0;
}

void TestFinestra::limitiDiBattitura()
{
    QFETCH(QString, nome);
    QFETCH(int, limite);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* campo = w.f.findChild<QWidget*>(nome);
    QVERIFY(campo);
    QLineEdit* le = qobject_cast<QLineEdit*>(campo);
    if (auto* cb = qobject_cast<QComboBox*>(campo))
        le = cb->lineEdit();
    QVERIFY(le);
    const int battuti = limite ? limite + 1 : 300;
    QTest::keyClicks(le, QString(battuti, u'x'));
    QCOMPARE(le->text().size(), limite ? limite : battuti);
}

void TestFinestra::voceDiElencoPresaIntera()
{
    Finestra w;
    const int i = w.f.CBDisciplina6->findText(QStringLiteral("Laboratorio di informatica"));
    QVERIFY(i >= 0);
    w.f.CBDisciplina6->setCurrentIndex(i);
    QCOMPARE(w.f.schedaCorrente().valore(Campo::CBDisciplina6),
             std::string("Laboratorio di informatica"));
    // Return in a combo adds no entry.
    QVERIFY(w.mostra());
    const int voci = w.f.CBTipo->count();
    w.f.CBTipo->setFocus();
    QTest::keyClicks(w.f.CBTipo->lineEdit(), QStringLiteral("XYZ"));
    QTest::keyClick(w.f.CBTipo->lineEdit(), Qt::Key_Return);
    QCOMPARE(w.f.CBTipo->count(), voci);
    QCOMPARE(w.f.CBTipo->currentText(), QStringLiteral("XYZ"));
}

void TestFinestra::elenchiNellOrdine()
{
    Finestra w;
    QCOMPARE(w.f.CBTipo->count(), 21);
    QCOMPARE(w.f.CBTipo->itemText(5), QStringLiteral("LS"));
    QCOMPARE(w.f.CBTipo->itemText(10), QStringLiteral("LS"));
    QCOMPARE(w.f.CBTipo->itemText(20), QStringLiteral("IPIA"));
    QVERIFY(w.f.CBTipo->currentText().isEmpty());
    for (QComboBox* cb : {w.f.CBDisciplina1, w.f.CBDisciplina2, w.f.CBDisciplina3,
                          w.f.CBDIsciplina4, w.f.CBDisciplina5, w.f.CBDisciplina6}) {
        QCOMPARE(cb->count(), 48);
        QCOMPARE(cb->itemText(0), QStringLiteral("Aritmetica"));
        QCOMPARE(cb->itemText(38), QStringLiteral("Sostegno "));
        QCOMPARE(cb->itemText(47), QStringLiteral("Trattamento testi"));
        QVERIFY(cb->isEditable());
        QVERIFY(cb->currentText().isEmpty());
    }
}

void TestFinestra::dimensioneMinima()
{
    Finestra w;
    QCOMPARE(w.f.LarghezzaMinima(), 640);
    QCOMPARE(w.f.AltezzaMinima(), 430);
    QVERIFY(w.mostra());
    // Offscreen windows have no frame: the client minimum is the outer one.
    const QSize cornice = w.f.frameGeometry().size() - w.f.size();
    QCOMPARE(w.f.minimumSize() + cornice, QSize(640, 430));
    w.f.resize(300, 200);
    QCOMPARE(w.f.size() + cornice, QSize(640, 430));
}

void TestFinestra::memoLarghiQuantoLaPagina()
{
    Finestra w;
    QVERIFY(w.mostra());
    w.f.resize(800, 500);
    for (QAction* pagina : {w.f.Descrizione1, w.f.HardSoft1, w.f.Commenti1}) {
        pagina->trigger();
        QApplication::processEvents();
        for (TMemo* m : {w.f.MDescriz, w.f.MHardware, w.f.MCommenti})
            if (m->isVisible())
                QCOMPARE(m->width(), w.f.TabbedNotebook1->larghezzaPagina());
    }
}

void TestFinestra::nomiAccessibili()
{
    Finestra w;
    QCOMPARE(w.f.ENomes->accessibleName(), QStringLiteral("Nome"));
    QCOMPARE(w.f.MECap->accessibleName(), QStringLiteral("CAP"));
    QCOMPARE(w.f.EEmails->accessibleName(),
             QStringLiteral("Indirizzo di posta elettronica della scuola"));
    for (int i = 0; i < NumeroCampi; ++i)
        QVERIFY2(!w.f.campo(campoDaIndice(i))->accessibleName().isEmpty(),
                 qPrintable(w.f.campo(campoDaIndice(i))->objectName()));
}

void TestFinestra::divisioneSuggerimento_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("breve");
    QTest::addColumn<QString>("lunga");
    QTest::newRow("blanks belong to the parts") << "Primo paragrafo | Vai al primo paragrafo"
                                                << "Primo paragrafo "
                                                << " Vai al primo paragrafo";
    QTest::newRow("empty long part") << "Esci |"
                                     << "Esci "
                                     << "";
    QTest::newRow("no bar: both") << "e-mail della scuola"
                                  << "e-mail della scuola"
                                  << "e-mail della scuola";
    QTest::newRow("first bar only") << "a|b|c"
                                    << "a"
                                    << "b|c";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("bar alone") << "|"
                               << ""
                               << "";
}

void TestFinestra::divisioneSuggerimento()
{
    QFETCH(QString, hint);
    QFETCH(QString, breve);
    QFETCH(QString, lunga);
    const PartiSuggerimento p = DividiSuggerimento(hint);
    QCOMPARE(p.breve, breve);
    QCOMPARE(p.lunga, lunga);
}

void TestFinestra::rigaDiStato_data()
{
    QTest::addColumn<QString>("sotto");
    QTest::addColumn<QString>("attesa");
    QTest::newRow("Esci") << "SpeedButton1"
                          << "";
    QTest::newRow("<<") << "SpeedButton5"
                        << " Vai al primo paragrafo";
    QTest::newRow("disabled Taglia") << "SpeedButton8"
                                     << "";
    QTest::newRow("field without bar") << "EEmails"
                                       << "e-mail della scuola";
    QTest::newRow("field") << "METel"
                           << " Fissa il prefisso!!! Per compilarlo portare il cursore a "
                              "inizio campo ";
    QTest::newRow("combo's own edit") << "CBTipo/edit"
                                      << " Utilizza i campi previsti (clicca la freccia...)";
    QTest::newRow("BCopia") << "BCopia"
                            << " I dati della scuola possono essere presi da un altro file...";
    QTest::newRow("label") << "Label1"
                           << "";
    QTest::newRow("memo viewport") << "MDescriz/viewport"
                                   << "";
    QTest::newRow("discipline combo") << "CBDisciplina1"
                                      << "";
    QTest::newRow("tab strip") << "TabbedNotebook2/tabs"
                               << "";
    QTest::newRow("status bar") << "Status1"
                                << "";
    QTest::newRow("open menu") << "File1"
                               << "";
    QTest::newRow("no widget") << ""
                               << "";
}

void TestFinestra::rigaDiStato()
{
    QFETCH(QString, sotto);
    QFETCH(QString, attesa);
    Finestra w;
    QWidget* widget = nullptr;
    const QString nome = sotto.section(u'/', 0, 0);
    const QString parte = sotto.section(u'/', 1);
    if (!nome.isEmpty()) {
        widget = w.f.findChild<QWidget*>(nome);
        QVERIFY(widget);
    }
    if (parte == QLatin1String("edit"))
        widget = static_cast<QComboBox*>(widget)->lineEdit();
    else if (parte == QLatin1String("viewport"))
        widget = static_cast<TMemo*>(widget)->viewport();
    else if (parte == QLatin1String("tabs"))
        widget = static_cast<TTabbedNotebook*>(widget)->tabBar();
    // Start from a known non-empty line so that every row shows a change or its absence.
    w.f.aggiornaSuggerimentoPer(w.f.SpeedButton6);
    QCOMPARE(w.f.Status1->text(), QStringLiteral(" Vai al paragrafo precedente"));
    w.f.aggiornaSuggerimentoPer(widget);
    QCOMPARE(w.f.Status1->text(), attesa);
    QCOMPARE(w.f.suggerimentoApplicazione(), attesa);
}

void TestFinestra::rigaDiStatoSoloSeCambia()
{
    Finestra w;
    w.f.aggiornaSuggerimentoPer(w.f.SpeedButton5);
    // DisplayHint runs only on a change: text written meanwhile stays.
    w.f.Status1->setText(QStringLiteral("x"));
    w.f.aggiornaSuggerimentoPer(w.f.SpeedButton5);
    QCOMPARE(w.f.Status1->text(), QStringLiteral("x"));
    w.f.aggiornaSuggerimentoPer(w.f.SpeedButton7);
    QCOMPARE(w.f.Status1->text(), QStringLiteral(" Vai al prossimo paragrafo"));
}

void TestFinestra::tooltip_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("attesa");
    QTest::newRow("Esci") << "SpeedButton1"
                          << "Esci ";
    QTest::newRow("<<") << "SpeedButton5"
                        << "Primo paragrafo ";
    QTest::newRow("BCopia") << "BCopia"
                            << "Copia i dati di scuola da file ";
    QTest::newRow("field without bar") << "EEmailc"
                                       << "Indirizzo di posta elettronica del coordinatore";
    QTest::newRow("ETitolo") << "ETitolo"
                             << "Titolo dell'esperienza ";
    QTest::newRow("label") << "Label3"
                           << "";
    QTest::newRow("discipline") << "CBDisciplina2"
                                << "";
    QTest::newRow("memo") << "MDescriz"
                          << "";
    QTest::newRow("status") << "Status1"
                            << "";
}

void TestFinestra::tooltip()
{
    QFETCH(QString, nome);
    QFETCH(QString, attesa);
    Finestra w;
    QWidget* widget = w.f.findChild<QWidget*>(nome);
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), attesa);
    if (!attesa.isEmpty())
        QCOMPARE(widget->toolTipDuration(), 2500);
}

void TestFinestra::tooltipDiPulsanteDisabilitato()
{
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(!w.f.SpeedButton8->isEnabled());
    QCOMPARE(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    // The pointer rests on the disabled button: the tooltip comes by Qt's own timer.
    QTest::mouseMove(w.f.SpeedButton8, QPoint(5, 5));
    QTest::mouseMove(w.f.SpeedButton8, QPoint(10, 10));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Taglia "));
    QToolTip::hideText();
    QTest::mouseMove(w.f.SpeedButton1, QPoint(10, 10));
    QTest::mouseMove(w.f.SpeedButton1, QPoint(12, 12));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Esci "));
}

namespace
{

// When the tooltip request reaches a widget, in ms from the start.
struct ArrivoSuggerimento : QObject {
    QElapsedTimer dallInizio;
    qint64 ms = -1;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip && ms < 0)
            ms = dallInizio.elapsed();
        return false;
    }
};

} // namespace

void TestFinestra::tooltipSubitoDopoUnAltro()
{
    // Qt's own wait after a tooltip is 20 ms; ours is 50.
    Finestra w;
    QVERIFY(w.mostra());
    QTest::mouseMove(w.f.SpeedButton1, QPoint(5, 5));
    QTest::mouseMove(w.f.SpeedButton1, QPoint(10, 10));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Esci "));
    ArrivoSuggerimento arrivo;
    w.f.SpeedButton2->installEventFilter(&arrivo);
    arrivo.dallInizio.start();
    QTest::mouseMove(w.f.SpeedButton2, QPoint(10, 10));
    QTRY_VERIFY(arrivo.ms >= 0);
    QVERIFY2(arrivo.ms >= 50, qPrintable(QString::number(arrivo.ms)));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Apri "));
}

void TestFinestra::rigaDiStatoSeguendoIlPuntatore()
{
    // The real path: the pointer over a control, the event loop about to wait.
    Finestra w;
    QVERIFY(w.mostra());
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    auto attendi = [dispatcher] {
        QSignalSpy attesa(dispatcher, &QAbstractEventDispatcher::aboutToBlock);
        return attesa.wait(2000);
    };
    const struct {
        QWidget* sotto;
        QString riga;
    } passi[] = {
        {w.f.SpeedButton5, " Vai al primo paragrafo"},
        {w.f.ENomes, ""}, // "Nome della scuola |"
        {w.f.MECap, " Per compilarlo portare il cursore a inizio campo"},
        {w.trova("Label1"), ""},
    };
    for (const auto& p : passi) {
        QCursor::setPos(p.sotto->mapToGlobal(QPoint(3, 3)));
        QVERIFY(attendi());
        QCOMPARE(w.f.Status1->text(), p.riga);
    }
}

void TestFinestra::rigaDiStatoConMenuAperto()
{
    // A menu opened from the keyboard: the pointer stays over a button with a long hint.
    Finestra w;
    QVERIFY(w.mostra());
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    auto attendi = [dispatcher] {
        QSignalSpy attesa(dispatcher, &QAbstractEventDispatcher::aboutToBlock);
        return attesa.wait(2000);
    };
    QCursor::setPos(w.f.SpeedButton5->mapToGlobal(QPoint(3, 3)));
    QVERIFY(attendi());
    QCOMPARE(w.f.Status1->text(), QStringLiteral(" Vai al primo paragrafo"));
    w.f.Visualizza1->popup(w.f.mapToGlobal(QPoint(200, 200)));
    QTRY_VERIFY(w.f.Visualizza1->isVisible());
    QVERIFY(attendi());
    QCOMPARE(w.f.Status1->text(), QString());
    w.f.Visualizza1->close();
    QCursor::setPos(w.f.SpeedButton5->mapToGlobal(QPoint(4, 4)));
    QVERIFY(attendi());
    QCOMPARE(w.f.Status1->text(), QStringLiteral(" Vai al primo paragrafo"));
}

void TestFinestra::ordineDiTabulazione_data()
{
    QTest::addColumn<QString>("pagina");
    QTest::addColumn<QStringList>("ordine");
    QTest::newRow("1.1 Scuola: BCopia last")
        << "Scuola1" << QStringList{"CBTipo", "ENomes", "EIndirizzo", "MECap", "EComune",
                                    "MEProv", "METel",  "EEmails",    "EUrls", "BCopia"};
    QTest::newRow("1.2 Autori") << "Autori1" << QStringList{"ETitolo", "MECodice",  "EUrle",
                                                            "ENomec",  "ECognomec", "EEmailc",
                                                            "EAltri",  "EClassi",   "ECollaboraz"};
    QTest::newRow("1.3 Discipline")
        << "Discipline1" << QStringList{"CBDisciplina1", "CBDisciplina2", "CBDisciplina3",
                                        "CBDIsciplina4", "CBDisciplina5", "CBDisciplina6"};
}

void TestFinestra::ordineDiTabulazione()
{
    QFETCH(QString, pagina);
    QFETCH(QStringList, ordine);
    Finestra w;
    QVERIFY(w.mostra());
    w.f.findChild<QAction*>(pagina)->trigger();
    auto nomeDelFuoco = [] {
        QWidget* f = QApplication::focusWidget();
        if (f && qobject_cast<QComboBox*>(f->parentWidget()))
            f = f->parentWidget();
        return f ? f->objectName() : QString();
    };
    QWidget* primo = w.f.findChild<QWidget*>(ordine.first());
    QVERIFY(w.entra(primo));
    QStringList visti{nomeDelFuoco()};
    for (int i = 1; i < ordine.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visti << nomeDelFuoco();
    }
    QCOMPARE(visti, ordine);
}

void TestFinestra::aiutoChiusoAllaDistruzione()
{
    FakeDialoghi dialoghi;
    FakeAiuto aiuto;
    {
        TMainForm f(dialoghi, aiuto);
        QCOMPARE(aiuto.uscite, 0);
    }
    QCOMPARE(aiuto.uscite, 1);
}

void TestFinestra::immaginiPng()
{
    // The program's own PNG reader gives every picture as Qt's general loader does.
    int viste = 0;
    for (QDirIterator it(QStringLiteral(":/icone")); it.hasNext();) {
        const QString risorsa = it.next();
        if (!risorsa.endsWith(QLatin1String(".png")))
            continue;
        ++viste;
        const QImage attesa(risorsa);
        QVERIFY2(!attesa.isNull(), qPrintable(risorsa));
        QCOMPARE(ImmaginePng(risorsa).toImage().convertToFormat(QImage::Format_ARGB32),
                 attesa.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(IconaPng(risorsa).pixmap(attesa.size()).size(), attesa.size());
    }
    QVERIFY(viste >= 8);
    // A missing picture, or one that is not PNG, gives nothing.
    QVERIFY(ImmaginePng(QStringLiteral(":/icone/manca.png")).isNull());
    QTemporaryDir cartella;
    const QString bmp = cartella.filePath(QStringLiteral("finta.png"));
    QImage quadrato(4, 4, QImage::Format_RGB32);
    quadrato.fill(Qt::red);
    QVERIFY(quadrato.save(bmp, "BMP"));
    QVERIFY(!QImage(bmp).isNull()); // Qt's general loader detects the format
    QVERIFY(ImmaginePng(bmp).isNull());
}

namespace
{

// Everything a user could tell apart in a window's controls, in the order they were made.
QStringList Descrizione(const TMainForm& f, bool conGeometria)
{
    QStringList out{f.windowTitle(),
                    QStringLiteral("%1x%2").arg(f.LarghezzaMinima()).arg(f.AltezzaMinima())};
    for (const QObject* o : f.findChildren<QObject*>()) {
        QStringList d{QString::fromLatin1(o->metaObject()->className()), o->objectName(),
                      o->property(ProprietaContestoAiuto).toString()};
        if (const auto* w = qobject_cast<const QWidget*>(o)) {
            d << w->accessibleName() << w->toolTip() << QString::number(w->isEnabled())
              << QString::number(w->isVisibleTo(&f)) << w->font().toString()
              << QString::number(w->focusPolicy()) << QString::number(w->maximumWidth());
            if (conGeometria)
                d << QStringLiteral("%1,%2 %3x%4")
                         .arg(w->x())
                         .arg(w->y())
                         .arg(w->width())
                         .arg(w->height());
        }
        if (const auto* a = qobject_cast<const QAction*>(o))
            d << a->text() << QString::number(a->isEnabled()) << a->shortcut().toString();
        if (const auto* l = qobject_cast<const QLabel*>(o))
            d << l->text();
        if (const auto* b = qobject_cast<const QAbstractButton*>(o))
            d << b->text();
        if (const auto* e = qobject_cast<const QLineEdit*>(o))
            d << e->text() << QString::number(e->maxLength());
        if (const auto* c = qobject_cast<const QComboBox*>(o)) {
            d << c->currentText() << QString::number(c->count());
            for (int i = 0; i < c->count(); ++i)
                d << c->itemText(i);
        }
        out << d.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// A window built in two steps, as the program builds it around the about box, ends up as the
// one built at once, whichever way the second step comes.
void TestFinestra::costruzioneDifferita_data()
{
    QTest::addColumn<QString>("modo");
    QTest::newRow("completa()") << "completa";
    QTest::newRow("completa() twice") << "due volte";
    QTest::newRow("shown without completa()") << "mostra";
}

void TestFinestra::costruzioneDifferita()
{
    QFETCH(QString, modo);
    Finestra intera;
    Finestra differita(TMainForm::Costruzione::Differita);
    QVERIFY(intera.f.completata());

    // Until the second step: the bare window, with its caption and size, and no control.
    QVERIFY(!differita.f.completata());
    QCOMPARE(differita.f.windowTitle(), intera.f.windowTitle());
    QCOMPARE(differita.f.size(), intera.f.size());
    QVERIFY(differita.f.findChildren<QWidget*>().isEmpty());

    if (modo != "mostra")
        differita.f.completa();
    if (modo == "due volte")
        differita.f.completa();
    if (modo != "mostra") {
        QVERIFY(differita.f.completata());
        QCOMPARE(Descrizione(differita.f, false), Descrizione(intera.f, false));
    }
    QVERIFY(differita.mostra());
    QVERIFY(intera.mostra());
    QVERIFY(differita.f.completata());
    QCOMPARE(Descrizione(differita.f, true), Descrizione(intera.f, true));
    QCOMPARE(differita.f.minimumSize(), intera.f.minimumSize());
    QCOMPARE(differita.f.size(), intera.f.size());
}

QTEST_MAIN(TestFinestra)
#include "test_finestra.moc"
