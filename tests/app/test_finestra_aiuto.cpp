// The help window: a page for every context number in use, the contents, quitting, links that
// never lead outside the help, and what a screen reader is told of it.

#include "supporto.h"

#include "app/finestra_aiuto.h"
#include "card/catalogo.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

using namespace vendrisa;
using namespace vendrisa::test;

namespace
{

// Context numbers that controls and menus carry: every field's, plus the window (1), the
// notebooks (2), the menus (30) and the Copy from button (32).
QList<int> contestiInUso()
{
    QSet<int> n{1, 2, 30, 32};
    for (const VoceCatalogo& v : Catalogo())
        n.insert(v.contestoAiuto);
    QList<int> l(n.begin(), n.end());
    std::sort(l.begin(), l.end());
    return l;
}

QString leggi(const QUrl& url)
{
    QFile f(QLatin1Char(':') + url.path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Every page compiled into the help.
QList<QUrl> pagineDellAiuto()
{
    QList<QUrl> pagine;
    const QDir cartella(QLatin1Char(':') + PaginaContenuto().adjusted(QUrl::RemoveFilename).path());
    for (const QString& f : cartella.entryList({QStringLiteral("*.html")}, QDir::Files))
        pagine << PaginaContenuto().resolved(QUrl(f));
    return pagine;
}

// The links of a page, resolved against it.
QList<QUrl> collegamentiDi(const QUrl& pagina)
{
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    QList<QUrl> out;
    for (auto it = href.globalMatch(leggi(pagina)); it.hasNext();)
        out << pagina.resolved(QUrl(it.next().captured(1)));
    return out;
}

// Stands in for the desktop's handlers: whatever asks the desktop to open a URL lands here.
class Desktop : public QObject
{
    Q_OBJECT
public:
    const QStringList schemi{"http", "https", "file", "mailto", "ftp", "qrc"};
    Desktop()
    {
        for (const QString& s : schemi)
            QDesktopServices::setUrlHandler(s, this, "apri");
    }
    ~Desktop() override
    {
        for (const QString& s : schemi)
            QDesktopServices::unsetUrlHandler(s);
    }
    QList<QUrl> aperti;
public slots:
    void apri(const QUrl& url) { aperti << url; }
};

} // namespace

class TestFinestraAiuto : public QObject
{
    Q_OBJECT
private slots:
    void paginePerOgniContesto()
    {
        for (int n : contestiInUso()) {
            const QUrl p = PaginaArgomento(n);
            QVERIFY2(!p.isEmpty(), qPrintable(QStringLiteral("no topic for %1").arg(n)));
            QVERIFY2(QFile::exists(QLatin1Char(':') + p.path()), qPrintable(p.toString()));
            QVERIFY2(leggi(p).contains(QStringLiteral("<h2>")), qPrintable(p.toString()));
        }
        QVERIFY(QFile::exists(QLatin1Char(':') + PaginaContenuto().path()));
        // Notes that the memo labels point to.
        QVERIFY(QFile::exists(QStringLiteral(":/aiuto/note-formattazione.html")));
    }

    // Every link of every page in the help's resource leads to a page that exists (and to an
    // anchor of it that exists), and none leaves the help.
    void collegamentiInterni()
    {
        const QList<QUrl> pagine = pagineDellAiuto();
        QVERIFY(pagine.contains(PaginaContenuto()));
        int collegamenti = 0;
        for (const QUrl& p : pagine) {
            const QString testo = leggi(p);
            QVERIFY2(!testo.isEmpty(), qPrintable(p.toString()));
            for (const QUrl& dest : collegamentiDi(p)) {
                const QString descrizione = p.toString() + " -> " + dest.toString();
                QCOMPARE(dest.scheme(), QStringLiteral("qrc"));
                const QString arrivo = leggi(dest.adjusted(QUrl::RemoveFragment));
                QVERIFY2(!arrivo.isEmpty(), qPrintable(descrizione));
                if (dest.hasFragment()) {
                    const QString ancora = QRegularExpression::escape(dest.fragment());
                    QVERIFY2(arrivo.contains(QRegularExpression(
                                 QStringLiteral("(id|name)=\"%1\"").arg(ancora))),
                             qPrintable(descrizione));
                }
                ++collegamenti;
            }
        }
        QVERIFY(collegamenti > 0);
    }

    // Every page can be reached from the contents by following links, so none is hidden.
    void ognunaDalSommario()
    {
        QSet<QUrl> raggiunte{PaginaContenuto()};
        QList<QUrl> daLeggere{PaginaContenuto()};
        while (!daLeggere.isEmpty()) {
            for (const QUrl& dest : collegamentiDi(daLeggere.takeFirst())) {
                const QUrl pagina = dest.adjusted(QUrl::RemoveFragment);
                if (!raggiunte.contains(pagina)) {
                    raggiunte.insert(pagina);
                    daLeggere << pagina;
                }
            }
        }
        for (const QUrl& p : pagineDellAiuto())
            QVERIFY2(raggiunte.contains(p), qPrintable(p.toString() + " not reachable"));
    }

    // Every page written for the help is compiled into the program.
    void ognunaNellaRisorsa()
    {
        const QDir sorgenti(QStringLiteral(VENDRISA_CARTELLA_AIUTO));
        const QStringList scritte = sorgenti.entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(scritte.contains(QStringLiteral("indice.html")));
        QStringList compilate;
        for (const QUrl& p : pagineDellAiuto())
            compilate << p.fileName();
        for (const QString& f : scritte)
            QVERIFY2(compilate.contains(f), qPrintable(f + " missing from aiuto.qrc"));
    }

    // Each page, reached as a link is followed, shows in the help window with its title and
    // its heading, as text and not as markup.
    void ognunaSiMostra()
    {
        FinestraAiuto aiuto;
        aiuto.contenuto();
        const QRegularExpression titolo(QStringLiteral("<title>([^<]*)</title>"));
        const QRegularExpression intestazione(QStringLiteral("<h2>([^<]*)</h2>"));
        const QRegularExpression marcatura(QStringLiteral("</?[a-z][a-z0-9]*[ >]"));
        for (const QUrl& p : pagineDellAiuto()) {
            const QString testo = leggi(p);
            const auto t = titolo.match(testo);
            const auto h = intestazione.match(testo);
            QVERIFY2(t.hasMatch() && h.hasMatch(), qPrintable(p.toString()));
            aiuto.seguiCollegamento(p);
            QCOMPARE(aiuto.browser()->source(), p);
            QTextDocument entita;
            entita.setHtml(t.captured(1));
            QCOMPARE(aiuto.browser()->documentTitle(), entita.toPlainText());
            const QString mostrato = aiuto.browser()->toPlainText();
            entita.setHtml(h.captured(1));
            QVERIFY2(mostrato.startsWith(entita.toPlainText()), qPrintable(p.toString()));
            QVERIFY2(!mostrato.contains(marcatura), qPrintable(p.toString()));
        }
    }

    void argomentoEContenuto_data()
    {
        QTest::addColumn<int>("contesto");
        QTest::addColumn<QString>("pagina");
        QTest::newRow("main window") << 1 << "qrc:/aiuto/finestra.html";
        QTest::newRow("CAP") << 7 << "qrc:/aiuto/cap.html";
        QTest::newRow("menus") << 30 << "qrc:/aiuto/menu.html";
        QTest::newRow("code") << 33 << "qrc:/aiuto/codice.html";
        QTest::newRow("0 -> contents") << 0 << "qrc:/aiuto/indice.html";
        QTest::newRow("unused 3 -> contents") << 3 << "qrc:/aiuto/indice.html";
        QTest::newRow("negative -> contents") << -1 << "qrc:/aiuto/indice.html";
    }
    void argomentoEContenuto()
    {
        QFETCH(int, contesto);
        QFETCH(QString, pagina);
        FinestraAiuto aiuto;
        QVERIFY(!aiuto.isVisible());
        aiuto.argomento(contesto);
        QVERIFY(aiuto.isVisible());
        QCOMPARE(aiuto.browser()->source(), QUrl(pagina));
        QVERIFY(!aiuto.browser()->toPlainText().isEmpty());
        aiuto.contenuto();
        QCOMPARE(aiuto.browser()->source(), PaginaContenuto());
    }

    // A window, not a panel, and its page named by the page's title as it changes.
    void perLettoreDiSchermo()
    {
        FinestraAiuto aiuto;
        aiuto.argomento(7);
        QAccessibleInterface* finestra = QAccessible::queryAccessibleInterface(&aiuto);
        QVERIFY(finestra);
        QCOMPARE(finestra->role(), QAccessible::Window);
        QCOMPARE(finestra->text(QAccessible::Name), aiuto.windowTitle());
        QAccessibleInterface* pagina = QAccessible::queryAccessibleInterface(aiuto.browser());
        QVERIFY(pagina);
        QCOMPARE(pagina->text(QAccessible::Name), QStringLiteral("CAP"));
        aiuto.contenuto();
        QCOMPARE(pagina->text(QAccessible::Name), QStringLiteral("Sommario dell'aiuto"));
    }

    void esci()
    {
        FinestraAiuto aiuto;
        aiuto.esci(); // never opened: nothing to close
        QVERIFY(!aiuto.isVisible());
        aiuto.contenuto();
        QVERIFY(aiuto.isVisible());
        aiuto.esci();
        QVERIFY(!aiuto.isVisible());
        QVERIFY(!aiuto.testAttribute(Qt::WA_QuitOnClose));
    }

    void collegamenti_data()
    {
        QTest::addColumn<QUrl>("collegamento");
        QTest::addColumn<QUrl>("atteso");
        const QUrl indice = PaginaContenuto();
        QTest::newRow("relative help page") << QUrl("cap.html") << QUrl("qrc:/aiuto/cap.html");
        QTest::newRow("absolute help page")
            << QUrl("qrc:/aiuto/menu.html") << QUrl("qrc:/aiuto/menu.html");
        QTest::newRow("missing help page") << QUrl("nessuna.html") << indice;
        QTest::newRow("web") << QUrl("http://example.com/") << indice;
        QTest::newRow("https") << QUrl("https://example.com/x.html") << indice;
        QTest::newRow("local file") << QUrl("file:///etc/passwd") << indice;
        QTest::newRow("mail") << QUrl("mailto:a@example.com") << indice;
        QTest::newRow("other resource") << QUrl("qrc:/icone/logo.png") << indice;
    }
    void collegamenti()
    {
        QFETCH(QUrl, collegamento);
        QFETCH(QUrl, atteso);
        FinestraAiuto aiuto;
        aiuto.contenuto();
        QVERIFY(!aiuto.browser()->openExternalLinks());
        QVERIFY(!aiuto.browser()->openLinks());
        // As a click on the link would.
        emit aiuto.browser()->anchorClicked(collegamento);
        QCOMPARE(aiuto.browser()->source(), atteso);
    }

    // A real click, or Tab and Return, on a link in the page: a help page is followed, any
    // other link leaves the page as it is and reaches no desktop handler.
    void clicSuCollegamento_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("tastiera");
        QTest::addColumn<QUrl>("atteso");
        const QUrl resta = PaginaContenuto(); // setHtml keeps the source it had
        const QUrl cap(QStringLiteral("qrc:/aiuto/cap.html"));
        QTest::newRow("click: help page") << "qrc:/aiuto/cap.html" << false << cap;
        QTest::newRow("click: web") << "https://example.com/" << false << resta;
        QTest::newRow("click: local file") << "file:///etc/passwd" << false << resta;
        QTest::newRow("click: mail") << "mailto:a@example.com" << false << resta;
        QTest::newRow("click: ftp") << "ftp://example.com/x" << false << resta;
        QTest::newRow("keyboard: help page") << "qrc:/aiuto/cap.html" << true << cap;
        QTest::newRow("keyboard: web") << "http://example.com/" << true << resta;
    }
    void clicSuCollegamento()
    {
        QFETCH(QString, href);
        QFETCH(bool, tastiera);
        QFETCH(QUrl, atteso);
        Desktop desktop;
        FinestraAiuto aiuto;
        aiuto.contenuto();
        QVERIFY(QTest::qWaitForWindowExposed(&aiuto));
        QTextBrowser* b = aiuto.browser();
        b->setHtml(QStringLiteral("<p>Vedi <a href=\"%1\">collegamento</a>.</p>").arg(href));

        if (tastiera) {
            b->setFocus();
            QTRY_VERIFY(b->hasFocus());
            QTest::keyClick(b, Qt::Key_Tab);
            QVERIFY(b->textCursor().hasSelection()); // the link holds the keyboard focus
            QTest::keyClick(b, Qt::Key_Return);
        } else {
            const QTextCursor trovato = b->document()->find(QStringLiteral("collegamento"));
            QVERIFY(!trovato.isNull());
            QTextCursor c(b->document());
            c.setPosition(trovato.selectionStart() + 2);
            const QPoint punto = b->cursorRect(c).center();
            QTest::mouseClick(b->viewport(), Qt::LeftButton, Qt::NoModifier, punto);
        }
        QCOMPARE(b->source(), atteso);
        // Either the help page was followed, or the page is still the one with the link.
        QCOMPARE(b->toPlainText().contains(QStringLiteral("collegamento")),
                 atteso == PaginaContenuto());
        QCOMPARE(desktop.aperti, QList<QUrl>());
    }
};

VENDRISA_TEST_MAIN(TestFinestraAiuto)
#include "test_finestra_aiuto.moc"
