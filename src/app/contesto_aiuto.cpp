#include "contesto_aiuto.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace vendrisa
{

namespace
{

int contestoDi(const QObject* o)
{
    return o ? o->property(ProprietaContestoAiuto).toInt() : 0;
}

// The entry that opens the menu holding a, or null at the menu bar (or for a loose menu).
const QAction* voceGenitore(const QAction* a)
{
    for (QObject* o : a->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(o))
            return menu->menuAction();
    }
    return nullptr;
}

} // namespace

int ContestoDiWidget(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (const int n = contestoDi(w))
            return n;
        if (w->isWindow())
            break;
    }
    return 0;
}

int ContestoDiAzione(const QAction* azione)
{
    // Menus nest only a few levels; the bound guards against a cycle of shared actions.
    int passi = 0;
    for (const QAction* a = azione; a && passi < 32; a = voceGenitore(a), ++passi) {
        if (const int n = contestoDi(a))
            return n;
        if (const int n = contestoDi(a->menu()))
            return n;
    }
    return 0;
}

} // namespace vendrisa
