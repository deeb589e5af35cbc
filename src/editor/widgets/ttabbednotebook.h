#pragma once
// A notebook whose page changes run the focused field's exit first, and are refused while a
// masked field inside refuses to be left.

#include <QTabWidget>

class QKeyEvent;

namespace vendrisa
{

class TTabbedNotebook : public QTabWidget
{
    Q_OBJECT
public:
    explicit TTabbedNotebook(QWidget* parent = nullptr);

    int PageIndex() const { return currentIndex(); }
    // Nothing for the current or an invalid index; otherwise the focus leaves a control inside
    // first (a refusing masked field keeps it and the page stays), then the page changes.
    void setPageIndex(int i);

    // Width of the page area now. A focus moved here rests on tabBar(), the notebook's focus
    // proxy.
    int larghezzaPagina() const;

protected:
    bool eventFilter(QObject* oggetto, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace vendrisa
