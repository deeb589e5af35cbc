#pragma once
// Hints: "short | long". The short part is the tooltip, the long part goes to the status line;
// a hint without "|" is both. A control's full hint is kept in its dynamic property "hint".

#include <QString>

class QApplication;
class QWidget;

namespace vendrisa
{

inline constexpr const char* ProprietaSuggerimento = "hint";

struct PartiSuggerimento {
    QString breve;
    QString lunga;
};

// Split at the first "|"; the blanks next to it belong to the parts.
PartiSuggerimento DividiSuggerimento(const QString& hint);

// Gives w its hint: the property, and the short part as a tooltip shown for 2500 ms.
void ImpostaSuggerimento(QWidget* w, const QString& hint, bool conTooltip);

// The first non-empty hint from w up through its parents, stopping at its window; empty for
// no widget.
QString SuggerimentoDi(const QWidget* w);

// Tooltips after 500 ms of rest, 50 ms when one was showing just before. Call once at start-up,
// after the application's style is set.
void InstallaStileSuggerimenti(QApplication& app);

} // namespace vendrisa
