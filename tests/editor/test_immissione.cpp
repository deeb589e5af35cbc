// What arrives in a field, however it arrives: a single-line field or a combo box never holds a
// line break or a byte 26, a character a card cannot store is refused and said on the status
// line, and the card can always be saved afterwards.

#include "aiuti_finestra.h"
#include "card/formato.h"
#include "editor/widgets/tgauge.h"
#include "editor/widgets/tmaskedit.h"
#include "editor/widgets/tmemo.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

using namespace vendrisa;

namespace
{

const QString kAvviso = QStringLiteral("carattere non memorizzabile nella scheda");

QLineEdit* lineaDi(QWidget* w)
{
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

// Types testo one character at a time, as a keyboard with a compose key or an emoji picker
// sends it: key events carrying the text (QTest's own only know ASCII).
void digita(QWidget* w, const QString& testo)
{
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const qsizetype n = testo.at(i).isHighSurrogate() && i + 1 < testo.size() ? 2 : 1;
        const QString c = testo.mid(i, n);
        i += n - 1;
        QKeyEvent giu(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
        QApplication::sendEvent(w, &giu);
        QKeyEvent su(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, c);
        QApplication::sendEvent(w, &su);
    }
}

// Puts testo into the line edit the way a user would by modo.
bool arriva(QLineEdit* le, const QString& modo, const QString& testo)
{
    if (modo == "Ctrl+V") {
        QApplication::clipboard()->setText(testo);
        QTest::keyClick(le, Qt::Key_V, Qt::ControlModifier);
    } else if (modo == "Shift+Insert") {
        QApplication::clipboard()->setText(testo);
        QTest::keyClick(le, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (modo == "middle click") {
        if (!QApplication::clipboard()->supportsSelection())
            return false;
        QApplication::clipboard()->setText(testo, QClipboard::Selection);
        QTest::mouseClick(le, Qt::MiddleButton, {}, QPoint(4, le->height() / 2));
    } else if (modo == "context menu") {
        QApplication::clipboard()->setText(testo);
        std::unique_ptr<QMenu> menu(le->createStandardContextMenu());
        QAction* incolla = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
                incolla = a;
        if (!incolla)
            qFatal("no paste entry in the context menu");
        incolla->trigger();
    } else if (modo == "drag and drop") {
        QMimeData dati;
        dati.setText(testo);
        const QPointF punto(le->width() - 2, le->height() / 2);
        QDragEnterEvent entra(punto.toPoint(), Qt::CopyAction, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(le, &entra);
        QDragMoveEvent muove(punto.toPoint(), Qt::CopyAction, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(le, &muove);
        QDropEvent lascia(punto, Qt::CopyAction, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(le, &lascia);
    } else if (modo == "input method") {
        QInputMethodEvent e;
        e.setCommitString(testo);
        QApplication::sendEvent(le, &e);
    } else if (modo == "typed") {
        digita(le, testo);
    }
    return true;
}

bool senzaInterruzioni(const QString& s)
{
    return !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')) &&
           !s.contains(QChar(0x1A)) && !s.contains(QChar::LineSeparator) &&
           !s.contains(QChar::ParagraphSeparator);
}

} // namespace

class TestImmissione : public QObject
{
    Q_OBJECT
private slots:
    void init() { QApplication::clipboard()->clear(); }

    void campoSuUnaRiga_data();
    void campoSuUnaRiga();
    void campoMascherato_data();
    void campoMascherato();
    void memo_data();
    void memo();
    void rifiutoNonModifica_data();
    void rifiutoNonModifica();
    void avvisoFinoAlProssimoSuggerimento();
    void avvisoResisteAMenuESuggerimenti();
    void indicatoreDelMemoDopoLAvviso();
    void salvataggioRifiutatoNominaLEtichetta();
};

void TestImmissione::campoSuUnaRiga_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso");
    QTest::addColumn<bool>("avviso");

    struct Contenuto {
        const char* nome;
        QString testo;
        QString atteso;
        bool avviso;
    };
    const Contenuto contenuti[] = {
        {"CR LF, CR and LF each one blank", QStringLiteral("Via\r\nRoma\r1\n2"),
         QStringLiteral("Via Roma 1 2"), false},
        {"two line breaks two blanks", QStringLiteral("a\n\nb\n"), QStringLiteral("a  b "), false},
        {"Unicode line and paragraph separators",
         QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b") +
             QChar::ParagraphSeparator + QStringLiteral("c"),
         QStringLiteral("a b c"), false},
        {"byte 26 left out", QStringLiteral("ab") + QChar(0x1A) + QStringLiteral("c"),
         QStringLiteral("abc"), true},
        {"characters outside the code page left out",
         QString::fromUtf8("x\u2192y\u2265z\U0001F600"), QStringLiteral("xyz"), true},
        {"the code page's own characters kept", QString::fromUtf8("\u20ac \u00e0\u00e8 \u201c"),
         QString::fromUtf8("\u20ac \u00e0\u00e8 \u201c"), false},
    };
    const char* campi[] = {"ENomes", "EAltri", "CBTipo", "CBDisciplina3"};
    const char* modi[] = {"Ctrl+V",       "Shift+Insert",  "middle click",
                          "context menu", "drag and drop", "input method"};
    for (const char* campo : campi)
        for (const char* modo : modi)
            for (const Contenuto& c : contenuti)
                QTest::addRow("%s, %s: %s", campo, modo, c.nome)
                    << campo << modo << c.testo << c.atteso << c.avviso;
    // Typing can bring in the characters outside the code page (a compose key, an emoji
    // picker), never a line break.
    for (const char* campo : campi) {
        QTest::addRow("%s, typed: outside the code page", campo)
            << campo << "typed" << QString::fromUtf8("1\u21922") << "12" << true;
        QTest::addRow("%s, typed: an emoji", campo)
            << campo << "typed" << QString::fromUtf8("1\U0001F600") << "1" << true;
    }
}

void TestImmissione::campoSuUnaRiga()
{
    QFETCH(QString, campo);
    QFETCH(QString, modo);
    QFETCH(QString, testo);
    QFETCH(QString, atteso);
    QFETCH(bool, avviso);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* c = w.f.findChild<QWidget*>(campo);
    QLineEdit* le = lineaDi(c);
    QVERIFY(le);
    QVERIFY(w.entra(le));
    if (!arriva(le, modo, testo))
        QSKIP("this platform has no selection to paste from");
    QCOMPARE(le->text(), atteso);
    QVERIFY(senzaInterruzioni(le->text()));
    QCOMPARE(w.f.Status1->text(), avviso ? kAvviso : QString());
    QVERIFY(w.f.documento().Modificato());
    const ValoreNonScrivibile v = ControllaScrivibile(w.f.schedaCorrente());
    QVERIFY2(!v.presente, v.descrizione().c_str());
}

void TestImmissione::campoMascherato_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("appunti");
    QTest::addColumn<QString>("atteso");
    QTest::addColumn<bool>("avviso");
    QTest::newRow("line break stops the paste like any misfit") << "MECodice"
                                                                << "AB\r\nCD"
                                                                << "AB" << false;
    const QString con26 = QStringLiteral("05") + QChar(0x1A) + "1";
    QTest::newRow("byte 26 left out") << "METel" << con26 << "051" << true;
    QTest::newRow("outside the code page left out")
        << "MEProv" << QString::fromUtf8("\u2192bo") << "BO" << true;
    QTest::newRow("an emoji left out")
        << "MECodice" << QString::fromUtf8("\U0001F600x1") << "X1" << true;
}

void TestImmissione::campoMascherato()
{
    QFETCH(QString, campo);
    QFETCH(QString, appunti);
    QFETCH(QString, atteso);
    QFETCH(bool, avviso);
    Finestra w;
    QVERIFY(w.mostra());
    auto* me = w.f.findChild<TMaskEdit*>(campo);
    QVERIFY(me);
    QVERIFY(w.entra(me));
    QTest::keyClick(me, Qt::Key_Home);
    QApplication::clipboard()->setText(appunti);
    QTest::keyClick(me, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(QString::fromLatin1(me->valore()).toUpper(), atteso);
    QCOMPARE(w.f.Status1->text(), avviso ? kAvviso : QString());
    // Typed, the same refusal.
    w.f.aggiornaSuggerimentoPer(nullptr);
    w.f.Status1->clear();
    digita(me, QString::fromUtf8("\u2265"));
    QCOMPARE(w.f.Status1->text(), kAvviso);
    QCOMPARE(QString::fromLatin1(me->valore()).toUpper(), atteso);
}

void TestImmissione::memo_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("atteso");
    QTest::addColumn<bool>("avviso");
    QTest::newRow("paste: line breaks kept as the memo's own")
        << "paste" << QStringLiteral("a\r\nb\rc") << QStringLiteral("a\nb\nc") << false;
    QTest::newRow("paste: byte 26 and an arrow left out")
        << "paste" << QString::fromUtf8("a\x1a\u2192b") << QStringLiteral("ab") << true;
    QTest::newRow("typed: an emoji refused")
        << "typed" << QString::fromUtf8("\U0001F600") << QString() << true;
    QTest::newRow("typed: greater-or-equal refused")
        << "typed" << QString::fromUtf8("\u2265") << QString() << true;
    QTest::newRow("context menu: byte 26 left out")
        << "context menu" << QStringLiteral("ab") + QChar(0x1A) + QStringLiteral("cd")
        << QStringLiteral("abcd") << true;
    QTest::newRow("drag and drop: byte 26 left out, breaks kept")
        << "drag and drop" << QStringLiteral("ab\r\n") + QChar(0x1A) + QStringLiteral("cd")
        << QStringLiteral("ab\ncd") << true;
    QTest::newRow("input method: refused characters left out")
        << "input method" << QString::fromUtf8("x\u2192y") << QStringLiteral("xy") << true;
}

void TestImmissione::memo()
{
    QFETCH(QString, modo);
    QFETCH(QString, testo);
    QFETCH(QString, atteso);
    QFETCH(bool, avviso);
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.MHardware));
    if (modo == "paste") {
        QApplication::clipboard()->setText(testo);
        QTest::keyClick(w.f.MHardware, Qt::Key_V, Qt::ControlModifier);
    } else if (modo == "typed") {
        digita(w.f.MHardware, testo);
    } else if (modo == "context menu") {
        QApplication::clipboard()->setText(testo);
        std::unique_ptr<QMenu> menu(w.f.MHardware->createStandardContextMenu());
        QAction* incolla = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QCoreApplication::translate("QWidgetTextControl", "&Paste")))
                incolla = a;
        QVERIFY(incolla);
        incolla->trigger();
    } else if (modo == "drag and drop") {
        QWidget* vista = w.f.MHardware->viewport();
        QMimeData dati;
        dati.setText(testo);
        const QPoint punto(4, 4);
        QDragEnterEvent entra(punto, Qt::CopyAction, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(vista, &entra);
        QDragMoveEvent muove(punto, Qt::CopyAction, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(vista, &muove);
        QDropEvent lascia(QPointF(punto), Qt::CopyAction, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(vista, &lascia);
    } else {
        QInputMethodEvent e;
        e.setCommitString(testo);
        QApplication::sendEvent(w.f.MHardware, &e);
    }
    QCOMPARE(w.f.MHardware->toPlainText(), atteso);
    QCOMPARE(w.f.Status1->text(), avviso ? kAvviso : QString());
    const ValoreNonScrivibile v = ControllaScrivibile(w.f.schedaCorrente());
    QVERIFY2(!v.presente, v.descrizione().c_str());
}

void TestImmissione::rifiutoNonModifica_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("testo");
    const QString freccia = QString::fromUtf8("\u2192");
    const QString emoji = QString::fromUtf8("\U0001F600");
    for (const char* campo : {"ENomes", "EIndirizzo", "CBTipo", "CBDisciplina3"}) {
        QTest::addRow("%s, typed arrow", campo) << campo << "typed" << freccia;
        QTest::addRow("%s, typed emoji", campo) << campo << "typed" << emoji;
        QTest::addRow("%s, pasted refusals only", campo)
            << campo << "Ctrl+V" << QString::fromUtf8("\u2265\u2265");
    }
    QTest::addRow("MEProv, typed arrow") << "MEProv"
                                         << "typed" << freccia;
    QTest::addRow("MHardware, typed emoji") << "MHardware"
                                            << "typed" << emoji;
}

// A character the card cannot store is refused with the warning; the text stays as it was,
// and so does the card: no "MOD", nothing to save on leaving.
void TestImmissione::rifiutoNonModifica()
{
    QFETCH(QString, campo);
    QFETCH(QString, modo);
    QFETCH(QString, testo);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* c = w.f.findChild<QWidget*>(campo);
    QVERIFY(c);
    QLineEdit* le = lineaDi(c);
    QWidget* bersaglio = le ? static_cast<QWidget*>(le) : c;
    QVERIFY(w.entra(bersaglio));
    const Scheda prima = w.f.schedaCorrente();
    if (modo == "typed") {
        digita(bersaglio, testo);
    } else {
        QVERIFY(le);
        QVERIFY(arriva(le, modo, testo));
    }
    QCOMPARE(w.f.Status1->text(), kAvviso);
    QVERIFY(w.f.schedaCorrente() == prima);
    QVERIFY(!w.f.documento().Modificato());
    QCOMPARE(w.f.Status3->text(), QString());
    // A real change after the refusal marks the card as ever.
    QTest::keyClicks(bersaglio, QStringLiteral("b"));
    QVERIFY(w.f.documento().Modificato());
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
}

// The warning takes the status line until the hint there changes; each refusal shows it again.
void TestImmissione::avvisoFinoAlProssimoSuggerimento()
{
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.EUrls));
    w.f.aggiornaSuggerimentoPer(w.f.EUrls);
    const QString suggerimento = QStringLiteral(" Indirizzo web della scuola (se esiste)");
    QCOMPARE(w.f.Status1->text(), suggerimento);
    digita(w.f.EUrls, QString::fromUtf8("www\u2192"));
    QCOMPARE(w.f.EUrls->text(), QStringLiteral("www"));
    QCOMPARE(w.f.Status1->text(), kAvviso);
    // Typing on does not take it away; the pointer on the same control neither.
    QTest::keyClicks(w.f.EUrls, QStringLiteral(".it"));
    w.f.aggiornaSuggerimentoPer(w.f.EUrls);
    QCOMPARE(w.f.Status1->text(), kAvviso);
    // A new hint does; the next refusal brings the warning back.
    w.f.aggiornaSuggerimentoPer(w.f.SpeedButton5);
    QCOMPARE(w.f.Status1->text(), QStringLiteral(" Vai al primo paragrafo"));
    QApplication::clipboard()->setText(QString::fromUtf8("\u2265\u2265\u2265"));
    QTest::keyClick(w.f.EUrls, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.f.Status1->text(), kAvviso);
    QCOMPARE(w.f.EUrls->text(), QStringLiteral("www.it"));
}

// The line follows the pointer: a context menu closing, or a tooltip coming and going, under
// a pointer at rest is not the pointer moving on, and the warning stays.
void TestImmissione::avvisoResisteAMenuESuggerimenti()
{
    Finestra w;
    QVERIFY(w.mostra());
    QLineEdit* le = w.f.CBTipo->lineEdit();
    QVERIFY(w.entra(le));
    // Runs the event loop until it has gone idle twice (the status line follows the pointer
    // whenever the loop is about to wait): whatever the line follows has then been seen.
    auto inQuiete = [] {
        QEventLoop ciclo;
        int attese = 0;
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &ciclo, [&] {
                             if (++attese >= 2)
                                 ciclo.quit();
                         });
        QTimer::singleShot(5000, &ciclo, [&] { ciclo.exit(1); });
        // Something for the loop to wake up for after each wait.
        QTimer battito;
        QObject::connect(&battito, &QTimer::timeout, &ciclo, [] {});
        battito.start(20);
        return ciclo.exec() == 0;
    };
    const QString suggerimento =
        QStringLiteral(" Utilizza i campi previsti (clicca la freccia...)");
    QCursor::setPos(le->mapToGlobal(le->rect().center()));
    QVERIFY(inQuiete());
    QCOMPARE(w.f.Status1->text(), suggerimento);

    // Incolla from the context menu, as a right click opens it under the pointer.
    QApplication::clipboard()->setText(QString::fromUtf8("a\u2192b\u2265c\U0001F600d"));
    std::unique_ptr<QMenu> menu(le->createStandardContextMenu());
    menu->popup(QCursor::pos());
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(inQuiete());
    QCOMPARE(w.f.Status1->text(), QString()); // a menu empties the line
    QAction* incolla = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
            incolla = a;
    QVERIFY(incolla);
    menu->hide();
    incolla->trigger();
    QCOMPARE(le->text(), QStringLiteral("abcd"));
    QCOMPARE(w.f.Status1->text(), kAvviso);
    QVERIFY(inQuiete());
    QCOMPARE(w.f.Status1->text(), kAvviso);
    // A tooltip over the field, then gone.
    QToolTip::showText(QCursor::pos(), QStringLiteral("Tipo della scuola "), le);
    QVERIFY(inQuiete());
    QToolTip::hideText();
    QVERIFY(inQuiete());
    QCOMPARE(w.f.Status1->text(), kAvviso);
    // The pointer moves on: the line follows it again, even back to the same control.
    QCursor::setPos(QCursor::pos() + QPoint(2, 0));
    QVERIFY(inQuiete());
    QCOMPARE(w.f.Status1->text(), suggerimento);
}

// In a memo the gauge covers the status line: it steps aside for the warning and comes back
// with the memo's next change.
void TestImmissione::indicatoreDelMemoDopoLAvviso()
{
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.MCommenti));
    QVERIFY(w.f.Gauge1->isVisible());
    digita(w.f.MCommenti, QString::fromUtf8("\u2192"));
    QCOMPARE(w.f.Status1->text(), kAvviso);
    QVERIFY(!w.f.Gauge1->isVisible());
    QTest::keyClicks(w.f.MCommenti, QStringLiteral("abc"));
    QVERIFY(w.f.Gauge1->isVisible());
    QCOMPARE(w.f.Gauge1->Progress(), 1);
    // Leaving the memo while the warning shows: the gauge stays hidden outside memos.
    digita(w.f.MCommenti, QString::fromUtf8("\u2192"));
    QVERIFY(w.entra(w.f.ENomes));
    w.f.aggiornaSuggerimentoPer(w.f.SpeedButton5);
    QVERIFY(!w.f.Gauge1->isVisible());
}

// A value the card cannot store (one the program set, since no input path lets one in) stops
// the save with a message naming the field as the user knows it; the chosen name stays.
void TestImmissione::salvataggioRifiutatoNominaLEtichetta()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Finestra w;
    QVERIFY(w.mostra());
    w.f.ENomec->setText(QStringLiteral("Anna\rMaria"));
    QVERIFY(w.f.documento().Modificato());
    const QString nome = dir.filePath(QStringLiteral("scheda.vd4"));
    w.dialoghi.nomi << nome;
    w.f.Salva1Click();
    QCOMPARE(w.dialoghi.errori, QStringList{QString::fromUtf8(
                                    "Il campo Nome del coordinatore contiene un carattere che la "
                                    "scheda non pu\u00f2 memorizzare.")});
    QCOMPARE(w.f.documento().NomeFile(), nome);
    QVERIFY(w.f.documento().Modificato());
    QVERIFY(!QFile::exists(nome));
}

QTEST_MAIN(TestImmissione)
#include "test_immissione.moc"
