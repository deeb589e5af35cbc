// Page navigation: the pure table over every index combination, then through the window with
// the focus rules of the notebooks.

#include "aiuti_finestra.h"
#include "editor/navigazione.h"
#include "editor/tmainform.h"
#include "editor/widgets/tmemo.h"
#include "editor/widgets/ttabbednotebook.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace vendrisa;

// Both types travel through QTest columns, which store values as QVariant and so need them
// registered as metatypes.
Q_DECLARE_METATYPE(ComandoPagina)
Q_DECLARE_METATYPE(std::vector<Scrittura>)

namespace
{

// Short names for the tables below: O selects the group, A the page inside the first group and B
// the page inside the second.
constexpr Taccuino O = Taccuino::Esterno;
constexpr Taccuino A = Taccuino::Dati;
constexpr Taccuino B = Taccuino::Descrizione;

// Turns the writes into text, so that a failed comparison shows them and their order. {{A, 0}, {O,
// 0}} becomes "A:=0, O:=0", and an empty list becomes an empty string.
QString descrivi(const std::vector<Scrittura>& s)
{
    QStringList parti;
    for (const Scrittura& w : s)
        parti << QStringLiteral("%1:=%2")
                     .arg(w.taccuino == O   ? "O"
                          : w.taccuino == A ? "A"
                                            : "B")
                     .arg(w.indice);
    return parti.join(QStringLiteral(", "));
}

// The page shown, the first/previous/next writes for it.
struct Riga {
    const char* pagina;
    int o, a, b; // -1: not read for this page; every value of its notebook is tried
    // An empty list means that the command writes nothing on that page, as for "<" on the first
    // page and ">" on the last.
    std::vector<Scrittura> primo, prec, prossimo;
};

const std::vector<Riga>& tabella()
{
    // The order inside each list is part of the expected result: ">" from 1.3 writes O before B,
    // while "<" from 3 writes B before O. Being static, the rows outlive the references and
    // pointers taken to them.
    static const std::vector<Riga> righe = {
        {"1.1 Scuola", 0, 0, -1, {{A, 0}, {O, 0}}, {}, {{A, 1}}},
        {"1.2 Autori", 0, 1, -1, {{A, 0}, {O, 0}}, {{A, 0}}, {{A, 2}}},
        {"1.3 Discipline", 0, 2, -1, {{A, 0}, {O, 0}}, {{A, 1}}, {{O, 1}, {B, 0}}},
        {"2.1 Descrizione", 1, -1, 0, {{A, 0}, {O, 0}}, {{O, 0}, {A, 2}}, {{B, 1}}},
        {"2.2 Hardware", 1, -1, 1, {{A, 0}, {O, 0}}, {{B, 0}}, {{O, 2}}},
        {"3 Commenti", 2, -1, -1, {{A, 0}, {O, 0}}, {{B, 1}, {O, 1}}, {}},
    };
    return righe;
}

} // namespace

// The first three tests compare the list returned by Navigazione with an expected one and need no
// window. The others drive a real Finestra and check the page shown and where the focus ends up.
// The three data slots declare the same columns because their tests share one body.
class TestNavigazione : public QObject
{
    Q_OBJECT
private slots:
    void tabella_data();
    void tabella();
    void fuoriIntervallo_data();
    void fuoriIntervallo();
    void menuVisualizza_data();
    void menuVisualizza();

    void finestraSegueLaTabella();
    void uscitaDelCampoPrimaDelCambioPagina();
    void nessunaScritturaNonSpostaIlFuoco();
    void gruppoNascostoConservaLaPagina();
};

void TestNavigazione::tabella_data()
{
    QTest::addColumn<ComandoPagina>("comando");
    QTest::addColumn<int>("o");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<std::vector<Scrittura>>("attese");
    // 18 combinations of O, A, B; the index a page does not read takes every value.
    for (int o = 0; o < 3; ++o)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 2; ++b) {
                // The rows do not overlap, so one matches each combination. For O=1 A=2 B=0 the
                // rows of 1.x fail on O, and 2.1 accepts any A and asks for B=0.
                const Riga* r = nullptr;
                // The leading :: reaches the table function; without it the name would mean the
                // test slot of this class.
                for (const Riga& x : ::tabella())
                    if (x.o == o && (x.a < 0 || x.a == a) && (x.b < 0 || x.b == b))
                        r = &x;
                // Ends the slot before the null pointer is used, should a combination have no row.
                QVERIFY(r);
                // The lists are held by reference, which is sound because the table they belong to
                // is static.
                const struct {
                    const char* nome;
                    ComandoPagina c;
                    const std::vector<Scrittura>& s;
                } comandi[] = {{"<<", ComandoPagina::PrimoParagrafo, r->primo},
                               {"<", ComandoPagina::PrecParagrafo, r->prec},
                               {">", ComandoPagina::ProssimoParagrafo, r->prossimo}};
                // Three commands for each of the 18 combinations give 54 rows, and the row name
                // carries all the inputs so that a failure can be read on its own.
                for (const auto& c : comandi)
                    QTest::addRow("%s O=%d A=%d B=%d (%s)", c.nome, o, a, b, r->pagina)
                        << c.c << o << a << b << c.s;
            }
}

void TestNavigazione::tabella()
{
    QFETCH(ComandoPagina, comando);
    QFETCH(int, o);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(std::vector<Scrittura>, attese);
    // Compared as text, so a right set of writes in the wrong order fails too.
    QCOMPARE(descrivi(Navigazione(comando, o, a, b)), descrivi(attese));
}

void TestNavigazione::fuoriIntervallo_data()
{
    QTest::addColumn<ComandoPagina>("comando");
    QTest::addColumn<int>("o");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<std::vector<Scrittura>>("attese");
    const std::vector<Scrittura> nessuna;
    // Each index that the command reads is tried just below and just above its range, and the
    // answer must be no writes at all. A has pages 0 to 2 and B has 0 and 1, hence the values 3
    // and 2.
    for (ComandoPagina c : {ComandoPagina::PrecParagrafo, ComandoPagina::ProssimoParagrafo}) {
        const char* n = c == ComandoPagina::PrecParagrafo ? "<" : ">";
        QTest::addRow("%s O=-1", n) << c << -1 << 0 << 0 << nessuna;
        QTest::addRow("%s O=3", n) << c << 3 << 0 << 0 << nessuna;
        QTest::addRow("%s O=0 A=3", n) << c << 0 << 3 << 0 << nessuna;
        QTest::addRow("%s O=0 A=-1", n) << c << 0 << -1 << 0 << nessuna;
        QTest::addRow("%s O=1 B=2", n) << c << 1 << 0 << 2 << nessuna;
        QTest::addRow("%s O=1 B=-1", n) << c << 1 << 0 << -1 << nessuna;
    }
    // An index that is not read does not matter.
    QTest::newRow("> O=0 A=1 B=9")
        << ComandoPagina::ProssimoParagrafo << 0 << 1 << 9 << std::vector<Scrittura>{{A, 2}};
    // The values follow the column order O, A, B, although the row name puts B before A. B=1 leads
    // to B=0 whatever A holds.
    QTest::newRow("< O=1 B=1 A=-5")
        << ComandoPagina::PrecParagrafo << 1 << -5 << 1 << std::vector<Scrittura>{{B, 0}};
    QTest::newRow("< O=2 A=7 B=7")
        << ComandoPagina::PrecParagrafo << 2 << 7 << 7 << std::vector<Scrittura>{{B, 1}, {O, 1}};
    // "<<" reads nothing.
    QTest::newRow("<< O=9") << ComandoPagina::PrimoParagrafo << 9 << 9 << 9
                            << std::vector<Scrittura>{{A, 0}, {O, 0}};
}

void TestNavigazione::fuoriIntervallo()
{
    // QFETCH reads the current row of the test that is running, so the shared body works here as
    // long as the column names and types match.
    tabella();
}

void TestNavigazione::menuVisualizza_data()
{
    QTest::addColumn<ComandoPagina>("comando");
    QTest::addColumn<int>("o");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<std::vector<Scrittura>>("attese");
    // The commands for the first two groups write the inner index before O. "Commenti" writes only
    // O, so the inner notebooks keep their pages.
    const struct {
        const char* nome;
        ComandoPagina c;
        std::vector<Scrittura> s;
    } voci[] = {
        {"Scuola", ComandoPagina::Scuola, {{A, 0}, {O, 0}}},
        {"Autori", ComandoPagina::Autori, {{A, 1}, {O, 0}}},
        {"Discipline", ComandoPagina::Discipline, {{A, 2}, {O, 0}}},
        {"Descrizione", ComandoPagina::Descrizione, {{B, 0}, {O, 1}}},
        {"HardSoft", ComandoPagina::HardSoft, {{B, 1}, {O, 1}}},
        {"Commenti", ComandoPagina::Commenti, {{O, 2}}},
    };
    // They read nothing: the same writes from any page, valid or not.
    for (const auto& v : voci) {
        // The third starting point uses indices outside every notebook, to show that the result
        // does not depend on them.
        QTest::addRow("%s da 1.1", v.nome) << v.c << 0 << 0 << 0 << v.s;
        QTest::addRow("%s da 3", v.nome) << v.c << 2 << 1 << 1 << v.s;
        QTest::addRow("%s da indici errati", v.nome) << v.c << -1 << 5 << 5 << v.s;
    }
}

void TestNavigazione::menuVisualizza()
{
    tabella();
}

void TestNavigazione::finestraSegueLaTabella()
{
    Finestra w;
    QVERIFY(w.mostra());
    QCOMPARE(w.pagina(), QStringLiteral("1.1 Scuola"));
    // Six clicks for five moves: the last click finds the final page already shown and must stay
    // there. The way back below is built the same way.
    const QStringList avanti = {"1.2 Autori e riferimenti",
                                "1.3 Discipline coinvolte",
                                "2.1 Descrizione generale",
                                "2.2 Hardware e software",
                                "3 - Commenti",
                                "3 - Commenti"};
    for (const QString& attesa : avanti) {
        w.clic(w.f.SpeedButton7);
        QCOMPARE(w.pagina(), attesa);
    }
    const QStringList indietro = {"2.2 Hardware e software",
                                  "2.1 Descrizione generale",
                                  "1.3 Discipline coinvolte",
                                  "1.2 Autori e riferimenti",
                                  "1.1 Scuola",
                                  "1.1 Scuola"};
    for (const QString& attesa : indietro) {
        w.clic(w.f.SpeedButton6);
        QCOMPARE(w.pagina(), attesa);
    }

    // ">" from 1.3 lands on 2.1 even when the group last showed 2.2.
    w.f.HardSoft1->trigger();
    // B stays at 1 while the first group is shown, so landing on 2.1 proves that ">" also wrote B.
    w.f.Discipline1->trigger();
    QCOMPARE(w.pagina(), QStringLiteral("1.3 Discipline coinvolte"));
    w.clic(w.f.SpeedButton7);
    QCOMPARE(w.pagina(), QStringLiteral("2.1 Descrizione generale"));
    // "<" from 2.1 lands on 1.3 whatever the first group showed.
    w.f.Autori1->trigger();
    // A was left at 1, so 1.3 can only appear if "<" writes A=2 together with O=0.
    w.f.Descrizione1->trigger();
    w.clic(w.f.SpeedButton6);
    QCOMPARE(w.pagina(), QStringLiteral("1.3 Discipline coinvolte"));
    w.clic(w.f.SpeedButton5);
    QCOMPARE(w.pagina(), QStringLiteral("1.1 Scuola"));

    // The order makes each entry change the outer page as well as the inner one, so an action that
    // does nothing cannot pass by finding its page already there.
    const struct {
        QAction* voce;
        const char* pagina;
    } voci[] = {{w.f.Commenti1, "3 - Commenti"},
                {w.f.Scuola1, "1.1 Scuola"},
                {w.f.HardSoft1, "2.2 Hardware e software"},
                {w.f.Autori1, "1.2 Autori e riferimenti"},
                {w.f.Descrizione1, "2.1 Descrizione generale"},
                {w.f.Discipline1, "1.3 Discipline coinvolte"}};
    for (const auto& v : voci) {
        v.voce->trigger();
        QCOMPARE(w.pagina(), QString::fromUtf8(v.pagina));
    }

    // After "Commenti" only O was written: the tab "2 - Descrizione" shows what it showed.
    w.f.HardSoft1->trigger();
    w.f.Commenti1->trigger();
    QTabBar* schede = w.f.TabbedNotebook1->tabBar();
    // A click on the tab changes only the outer notebook, so B keeps the 1 written by HardSoft1.
    QTest::mouseClick(schede, Qt::LeftButton, {}, schede->tabRect(1).center());
    QCOMPARE(w.pagina(), QStringLiteral("2.2 Hardware e software"));
}

void TestNavigazione::uscitaDelCampoPrimaDelCambioPagina()
{
    Finestra w;
    QVERIFY(w.mostra());
    w.f.Autori1->trigger();
    w.f.ETitolo->setFocus();
    QTRY_VERIFY(w.f.ETitolo->hasFocus());
    QVERIFY(w.f.SpeedButton8->isEnabled()); // the field's enter ran

    // The exit must run while the old page is still shown.
    int paginaAllUscita = -1;
    // Records the inner page at the moment the field loses the focus. It holds references to the
    // window and the counter, both declared before it and so destroyed after it.
    struct Filtro : QObject {
        Finestra& w;
        int& pagina;
        Filtro(Finestra& w, int& p) : w(w), pagina(p) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::FocusOut)
                pagina = w.f.TabbedNotebook2->PageIndex();
            return false;
        }
    } filtro(w, paginaAllUscita);
    // Installed once the field already has the focus, so earlier focus changes are not recorded.
    w.f.ETitolo->installEventFilter(&filtro);

    w.clic(w.f.SpeedButton7);
    // Index 1 is 1.2, the page being left. A 2 would mean that the page had changed before the
    // field's exit ran.
    QCOMPARE(paginaAllUscita, 1);
    QCOMPARE(w.pagina(), QStringLiteral("1.3 Discipline coinvolte"));
    QWidget* fuoco = QApplication::focusWidget();
    // The focus may rest on the notebook or on its tab bar; either one is accepted.
    QVERIFY(fuoco == w.f.TabbedNotebook2 || fuoco == w.f.TabbedNotebook2->tabBar());
    QVERIFY(!w.f.SpeedButton8->isEnabled()); // the field's exit ran

    // Between groups the focus ends on TabbedNotebook1.
    w.clic(w.f.SpeedButton7);
    QCOMPARE(w.pagina(), QStringLiteral("2.1 Descrizione generale"));
    fuoco = QApplication::focusWidget();
    QVERIFY(fuoco == w.f.TabbedNotebook1 || fuoco == w.f.TabbedNotebook1->tabBar());
}

void TestNavigazione::nessunaScritturaNonSpostaIlFuoco()
{
    Finestra w;
    QVERIFY(w.mostra());
    w.f.ENomes->setFocus();
    QTRY_VERIFY(w.f.ENomes->hasFocus());
    w.clic(w.f.SpeedButton6); // "<" on 1.1
    // Unlike "<", this command does return writes here, A=0 and O=0, but they repeat the current
    // indices. Writing an index that is already shown must not take the focus.
    w.clic(w.f.SpeedButton5); // "<<" on 1.1
    QVERIFY(w.f.ENomes->hasFocus());
    // Still enabled, so no exit was left standing that would have disabled the commands.
    QVERIFY(w.f.SpeedButton8->isEnabled());
    QCOMPARE(w.pagina(), QStringLiteral("1.1 Scuola"));

    w.f.Commenti1->trigger();
    w.f.MCommenti->setFocus();
    QTRY_VERIFY(w.f.MCommenti->hasFocus());
    // The last page has nothing after it, so the list is empty and the memo keeps the focus.
    w.clic(w.f.SpeedButton7); // ">" on 3
    QVERIFY(w.f.MCommenti->hasFocus());
}

void TestNavigazione::gruppoNascostoConservaLaPagina()
{
    Finestra w;
    QVERIFY(w.mostra());
    // 1.3, then the tab "2 - Descrizione", then the tab "1 - Dati": 1.3 again.
    QTabBar* interne = w.f.TabbedNotebook2->tabBar();
    // The mouse is used on the tab strips so that the pages change without any navigation command.
    QTest::mouseClick(interne, Qt::LeftButton, {}, interne->tabRect(2).center());
    QCOMPARE(w.pagina(), QStringLiteral("1.3 Discipline coinvolte"));
    QTabBar* esterne = w.f.TabbedNotebook1->tabBar();
    // The second group has not been touched yet, so it opens on its first page.
    QTest::mouseClick(esterne, Qt::LeftButton, {}, esterne->tabRect(1).center());
    QCOMPARE(w.pagina(), QStringLiteral("2.1 Descrizione generale"));
    // Coming back shows 1.3 and not 1.1: hiding a group must not reset its inner index.
    QTest::mouseClick(esterne, Qt::LeftButton, {}, esterne->tabRect(0).center());
    QCOMPARE(w.pagina(), QStringLiteral("1.3 Discipline coinvolte"));
}

QTEST_MAIN(TestNavigazione)
#include "test_navigazione.moc"
