#include "ttabbednotebook.h"

#include "tmaskedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>

namespace vendrisa
{

TTabbedNotebook::TTabbedNotebook(QWidget* parent) : QTabWidget(parent)
{
    // No frame: the page area is as wide as the notebook.
    setDocumentMode(true);
    tabBar()->installEventFilter(this);
}

void TTabbedNotebook::setPageIndex(int i)
{
    if (i < 0 || i >= count() || i == currentIndex())
        return;
    QWidget* fuoco = QApplication::focusWidget();
    if (fuoco && (fuoco == this || isAncestorOf(fuoco))) {
        if (auto* campo = qobject_cast<TMaskEdit*>(fuoco);
            campo && !campo->tentaUscita(TMaskEdit::Uscita::CambioPagina))
            return;
        // The control's exit runs now, before the page changes.
        if (fuoco != tabBar())
            tabBar()->setFocus(Qt::OtherFocusReason);
    }
    setCurrentIndex(i);
}

int TTabbedNotebook::larghezzaPagina() const
{
    if (const auto* pile = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
        return pile->width();
    return width();
}

bool TTabbedNotebook::eventFilter(QObject* oggetto, QEvent* e)
{
    if (oggetto == tabBar()) {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* m = static_cast<QMouseEvent*>(e);
            const int i = tabBar()->tabAt(m->position().toPoint());
            // A click on a tab is the same as writing its index.
            if (m->button() == Qt::LeftButton && i >= 0 && i != currentIndex()) {
                setPageIndex(i);
                return true;
            }
        } else if (e->type() == QEvent::Wheel) {
            // The wheel would change the page without the focus rule.
            return true;
        }
    }
    return QTabWidget::eventFilter(oggetto, e);
}

void TTabbedNotebook::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Tab and Ctrl+PageUp/PageDown change the page under the same rule as a click.
    const bool avanti = (e->key() == Qt::Key_Tab || e->key() == Qt::Key_PageDown) &&
                        (e->modifiers() & Qt::ControlModifier);
    const bool indietro = (e->key() == Qt::Key_Backtab || e->key() == Qt::Key_PageUp ||
                           (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier))) &&
                          (e->modifiers() & Qt::ControlModifier);
    if ((avanti || indietro) && count() > 1) {
        const int passo = avanti ? 1 : -1;
        int i = currentIndex();
        for (int n = 0; n < count() - 1; ++n) {
            i = (i + passo + count()) % count();
            if (isTabEnabled(i)) {
                setPageIndex(i);
                break;
            }
        }
        e->accept();
        return;
    }
    QTabWidget::keyPressEvent(e);
}

} // namespace vendrisa
