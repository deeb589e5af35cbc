#pragma once
// Context menus a screen reader can follow, and Shift+F10 to open them. Qt keeps pop-up menus
// out of the accessibility tree, and tells a context menu opened only as shown: the focus
// stays reported on the field until an entry is highlighted. A menu prepared here reports the
// focus on itself as it opens; Qt then reports each entry the user moves to, by name.

#include <QObject>

class QEvent;
class QKeyEvent;
class QMenu;
class QWidget;

namespace vendrisa
{

// Before the menu pops up: its opening is told to screen readers as a focus change.
void AnnunciaMenu(QMenu* menu);

// Shift+F10, the desktops' key for the context menu beside the Menu key.
bool TastoMenuContestuale(const QKeyEvent& e);

// Opens the context menu of w as the Menu key does: at the caret, from the keyboard.
void ApriMenuContestuale(QWidget* w);

// On a field: Shift+F10 opens its context menu, and Qt's own menu of a plain line edit (a
// single-line field, the line edit of a combo box) is announced. The masked fields and the
// memos build their menus themselves and announce them there. A combo box gets it on itself
// and on its line edit.
class MenuContestuale : public QObject
{
    Q_OBJECT
public:
    static void installa(QWidget* campo);

protected:
    bool eventFilter(QObject* oggetto, QEvent* e) override;

private:
    explicit MenuContestuale(QWidget* campo);
};

} // namespace vendrisa
