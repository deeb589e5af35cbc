// The help window: a page for every context number in use, the contents, quitting, and links
// that never lead outside the help.

#include "supporto.h"

#include "app/finestra_aiuto.h"
#include "card/catalogo.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>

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

    // Every link of every page leads to a page that exists, and none leaves the help.
    void collegamentiInterni()
    {
        QList<QUrl> pagine{PaginaContenuto()};
        for (int n : ContestiConArgomento())
            pagine << PaginaArgomento(n);
        pagine << QUrl(QStringLiteral("qrc:/aiuto/note-formattazione.html"));
        const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        int collegamenti = 0;
        for (const QUrl& p : pagine) {
            const QString testo = leggi(p);
            QVERIFY2(!testo.isEmpty(), qPrintable(p.toString()));
            for (auto it = href.globalMatch(testo); it.hasNext();) {
                const QUrl dest = p.resolved(QUrl(it.next().captured(1)));
                QCOMPARE(dest.scheme(), QStringLiteral("qrc"));
                QVERIFY2(QFile::exists(QLatin1Char(':') + dest.path()),
                         qPrintable(p.toString() + " -> " + dest.toString()));
                ++collegamenti;
            }
        }
        QVERIFY(collegamenti > 0);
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
};

VENDRISA_TEST_MAIN(TestFinestraAiuto)
#include "test_finestra_aiuto.moc"
