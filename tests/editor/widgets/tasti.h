#pragma once
// Keys for table-driven widget tests: plain characters are typed as key events carrying
// their text (any character, not only ASCII); {Name} or {Mod+Name} is one special key.

#include <QKeySequence>
#include <QString>
#include <QTest>
#include <QWidget>

namespace vendrisa::prova
{

inline void Digita(QWidget* w, const QString& tasti)
{
    for (qsizetype i = 0; i < tasti.size(); ++i) {
        if (tasti.at(i) == QLatin1Char('{')) {
            const qsizetype fine = tasti.indexOf(QLatin1Char('}'), i);
            const QKeySequence seq(tasti.mid(i + 1, fine - i - 1));
            const QKeyCombination k = seq[0];
            QTest::keyClick(w, k.key(), k.keyboardModifiers());
            i = fine;
            continue;
        }
        const QString c(tasti.at(i));
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, c, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, c, Qt::NoModifier);
    }
}

} // namespace vendrisa::prova
