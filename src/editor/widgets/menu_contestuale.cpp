#include "menu_contestuale.h"

#include <QAccessible>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QVariant>

namespace vendrisa
{

namespace
{

constexpr const char* ProprietaAnnunciato = "vendrisa_menuAnnunciato";

// Rides on the menu: its showing and hiding. Qt tells each entry the user highlights, as a
// focus change to it; what it does not tell is that the menu has the keyboard from the moment
// it opens, before any entry is highlighted.
class Annunciatore : public QObject
{
public:
    explicit Annunciatore(QMenu* menu) : QObject(menu), menu_(menu)
    {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* oggetto, QEvent* e) override
    {
        if (oggetto == menu_) {
            if (e->type() == QEvent::Show) {
                QAccessibleEvent inizio(menu_, QAccessible::PopupMenuStart);
                QAccessible::updateAccessibility(&inizio);
                // Once Qt has told the menu shown.
                QMetaObject::invokeMethod(this, &Annunciatore::fuocoAlMenu, Qt::QueuedConnection);
            } else if (e->type() == QEvent::Hide) {
                QAccessibleEvent fine(menu_, QAccessible::PopupMenuEnd);
                QAccessible::updateAccessibility(&fine);
            }
        }
        return QObject::eventFilter(oggetto, e);
    }

private:
    void fuocoAlMenu()
    {
        // An entry the pointer already highlights has been told by Qt.
        if (!menu_->isVisible() || menu_->activeAction())
            return;
        QAccessibleEvent fuoco(menu_, QAccessible::Focus);
        QAccessible::updateAccessibility(&fuoco);
    }

    QMenu* menu_;
};

} // namespace

void AnnunciaMenu(QMenu* menu)
{
    if (!menu || menu->property(ProprietaAnnunciato).toBool())
        return;
    menu->setProperty(ProprietaAnnunciato, true);
    new Annunciatore(menu);
}

bool TastoMenuContestuale(const QKeyEvent& e)
{
    return e.key() == Qt::Key_F10 &&
           (e.modifiers() & ~Qt::KeypadModifier) == Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void ApriMenuContestuale(QWidget* w)
{
    if (!w || !w->isEnabled() || w->contextMenuPolicy() != Qt::DefaultContextMenu)
        return;
    // Where Qt puts the menu of the Menu key: the middle of the caret.
    const QPoint pos = w->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent e(QContextMenuEvent::Keyboard, pos, w->mapToGlobal(pos), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

MenuContestuale::MenuContestuale(QWidget* campo) : QObject(campo)
{
    campo->installEventFilter(this);
}

void MenuContestuale::installa(QWidget* campo)
{
    if (!campo || campo->findChild<MenuContestuale*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new MenuContestuale(campo);
    // The pointer reaches the line edit, the keyboard the combo box.
    if (auto* cb = qobject_cast<QComboBox*>(campo); cb && cb->lineEdit())
        new MenuContestuale(cb->lineEdit());
}

bool MenuContestuale::eventFilter(QObject* oggetto, QEvent* e)
{
    auto* campo = static_cast<QWidget*>(parent());
    if (oggetto != campo)
        return QObject::eventFilter(oggetto, e);
    if (e->type() == QEvent::KeyPress && TastoMenuContestuale(*static_cast<QKeyEvent*>(e))) {
        ApriMenuContestuale(campo);
        e->accept();
        return true;
    }
    if (e->type() != QEvent::ContextMenu || campo->contextMenuPolicy() != Qt::DefaultContextMenu)
        return QObject::eventFilter(oggetto, e);
    // Qt's own menu of a plain line edit, as QLineEdit::contextMenuEvent pops it up; a combo
    // box hands the event of the keyboard to its line edit past any filter.
    QLineEdit* testo = nullptr;
    if (campo->metaObject() == &QLineEdit::staticMetaObject)
        testo = static_cast<QLineEdit*>(campo);
    else if (auto* cb = qobject_cast<QComboBox*>(campo))
        testo = cb->lineEdit();
    if (!testo || testo->metaObject() != &QLineEdit::staticMetaObject)
        return QObject::eventFilter(oggetto, e);
    QPointer<QMenu> menu = testo->createStandardContextMenu();
    if (menu) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        AnnunciaMenu(menu);
        menu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
    }
    e->accept();
    return true;
}

} // namespace vendrisa
