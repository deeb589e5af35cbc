#pragma once
// A main window with its fake services, and the moves a user makes in it.

#include "editor/tmainform.h"
#include "editor/widgets/ttabbednotebook.h"
#include "fake_servizi.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace vendrisa
{

struct Finestra {
    explicit Finestra(TMainForm::Costruzione costruzione = TMainForm::Costruzione::Intera)
        : f(dialoghi, aiuto, nullptr, costruzione)
    {
    }
    FakeDialoghi dialoghi;
    FakeAiuto aiuto;
    TMainForm f;

    bool mostra()
    {
        f.show();
        f.activateWindow();
        return QTest::qWaitForWindowActive(&f);
    }

    // Caption of the page the user sees.
    QString pagina() const
    {
        switch (f.TabbedNotebook1->PageIndex()) {
        case 0:
            return f.TabbedNotebook2->tabText(f.TabbedNotebook2->PageIndex());
        case 1:
            return f.TabbedNotebook3->tabText(f.TabbedNotebook3->PageIndex());
        default:
            return f.TabbedNotebook1->tabText(f.TabbedNotebook1->PageIndex());
        }
    }

    void clic(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); }

    template <class T = QWidget> T* trova(const char* nome) const
    {
        return f.findChild<T*>(QString::fromLatin1(nome));
    }

    // Shows the page that holds w, as a user would pick its tabs.
    void mostraCampo(QWidget* w)
    {
        for (TTabbedNotebook* t : {f.TabbedNotebook1, f.TabbedNotebook2, f.TabbedNotebook3})
            for (int i = 0; i < t->count(); ++i)
                if (t->widget(i)->isAncestorOf(w))
                    t->setPageIndex(i);
    }

    // Shows w's page and gives it the focus.
    bool entra(QWidget* w)
    {
        mostraCampo(w);
        w->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([w] { return w->hasFocus(); });
    }
};

// Whether the edit commands are enabled; the three buttons and the "Modifica" menu always
// switch together, and a test stops at once when they do not.
inline bool abilitati(const TMainForm& f)
{
    const bool b8 = f.SpeedButton8->isEnabled();
    if (f.SpeedButton9->isEnabled() != b8 || f.SpeedButton10->isEnabled() != b8 ||
        f.Modifica1->menuAction()->isEnabled() != b8)
        qFatal("edit commands out of step");
    return b8;
}

} // namespace vendrisa
