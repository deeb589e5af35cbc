#include "editor/widgets/tvalidatore.h"
#include "tasti.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace vendrisa;

class TestValidatore : public QObject
{
    Q_OBJECT
private slots:
    void campo_data();
    void campo();
    void comboPresoDallaListaIntero();
};

void TestValidatore::campo_data()
{
    QTest::addColumn<int>("limite");
    QTest::addColumn<QString>("impostato");
    QTest::addColumn<QString>("tasti");
    QTest::addColumn<QString>("appunti");
    QTest::addColumn<QString>("atteso");

    QTest::newRow("typing stops at the limit") << 5 << ""
                                               << "abcdefg"
                                               << ""
                                               << "abcde";
    QTest::newRow("setText is never cut") << 5 << "1234567"
                                          << ""
                                          << ""
                                          << "1234567";
    QTest::newRow("no growth past a set value") << 5 << "1234567"
                                                << "8"
                                                << ""
                                                << "1234567";
    QTest::newRow("deleting from a set value does not make room") << 5 << "1234567"
                                                                  << "{Backspace}x"
                                                                  << ""
                                                                  << "123456";
    QTest::newRow("replacing all of a set value") << 5 << "1234567"
                                                  << "{Ctrl+A}ab"
                                                  << ""
                                                  << "ab";
    QTest::newRow("paste cut to fit") << 5 << "ab"
                                      << ""
                                      << "cdefgh"
                                      << "abcde";
    QTest::newRow("paste in the middle keeps the tail") << 5 << "abc"
                                                        << "{Home}{Right}"
                                                        << "XYZ"
                                                        << "aXYbc";
    QTest::newRow("characters the card cannot hold")
        << 0 << "" << QString::fromUtf8("a\u0142b") << QString::fromUtf8("c\u2603d") << "abcd";
    QTest::newRow("no limit") << 0 << "" << QString(300, QLatin1Char('z')) << ""
                              << QString(300, QLatin1Char('z'));
}

void TestValidatore::campo()
{
    QFETCH(int, limite);
    QFETCH(QString, impostato);
    QFETCH(QString, tasti);
    QFETCH(QString, appunti);
    QFETCH(QString, atteso);

    QLineEdit e;
    e.setValidator(new ValidatoreCampo(limite, &e));
    e.setText(impostato);
    prova::Digita(&e, tasti);
    if (!appunti.isEmpty()) {
        QApplication::clipboard()->setText(appunti);
        e.paste();
    }
    QCOMPARE(e.text(), atteso);
}

void TestValidatore::comboPresoDallaListaIntero()
{
    QComboBox cb;
    cb.setEditable(true);
    cb.setValidator(new ValidatoreCampo(25, &cb));
    const QString lunga = QStringLiteral("Laboratorio di informatica");
    QCOMPARE(lunga.size(), 26);
    cb.addItems({QStringLiteral("Latino"), lunga});
    cb.setCurrentIndex(1);
    QCOMPARE(cb.currentText(), lunga);

    cb.setEditText(QString());
    cb.lineEdit()->setFocus();
    prova::Digita(cb.lineEdit(), lunga);
    QCOMPARE(cb.currentText(), lunga.left(25));
}

QTEST_MAIN(TestValidatore)
#include "test_validatore.moc"
