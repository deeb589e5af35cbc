// Page navigation, the status line and the tooltips of the toolbar, and the enter and exit of
// the plain single-line fields.

#include "tmainform.h"

#include "editor/widgets/ttabbednotebook.h"
#include "suggerimenti.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace vendrisa
{

bool TMainForm::eventFilter(QObject* oggetto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Switching windows, a menu or a message box is not leaving the field. Only the
        // single-line fields and the masked ones are filtered (combo boxes are not).
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason &&
            qobject_cast<QLineEdit*>(oggetto)) {
            if (evento->type() == QEvent::FocusIn)
                EnableModifica();
            else
                DisableModifica();
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(oggetto, evento);
}

void TMainForm::aggiornaSuggerimento()
{
    // An open menu empties the line wherever the pointer is (its entries have no hint).
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        aggiornaSuggerimentoPer(nullptr);
        return;
    }
    aggiornaSuggerimentoPer(QApplication::widgetAt(QCursor::pos()));
}

void TMainForm::aggiornaSuggerimentoPer(QWidget* w)
{
    const QString lunga = DividiSuggerimento(SuggerimentoDi(w)).lunga;
    if (lunga == suggerimento_)
        return;
    suggerimento_ = lunga;
    DisplayHint();
}

void TMainForm::DisplayHint()
{
    Status1->setText(suggerimento_);
}

TTabbedNotebook* TMainForm::taccuino(Taccuino t) const
{
    switch (t) {
    case Taccuino::Esterno:
        return TabbedNotebook1;
    case Taccuino::Dati:
        return TabbedNotebook2;
    case Taccuino::Descrizione:
        return TabbedNotebook3;
    }
    return nullptr;
}

void TMainForm::naviga(ComandoPagina comando)
{
    const auto scritture = Navigazione(comando, TabbedNotebook1->PageIndex(),
                                       TabbedNotebook2->PageIndex(), TabbedNotebook3->PageIndex());
    for (const Scrittura& s : scritture)
        taccuino(s.taccuino)->setPageIndex(s.indice);
}

void TMainForm::PrimoParagrafo()
{
    naviga(ComandoPagina::PrimoParagrafo);
}
void TMainForm::PrecParagrafo()
{
    naviga(ComandoPagina::PrecParagrafo);
}
void TMainForm::ProssimoParagrafo()
{
    naviga(ComandoPagina::ProssimoParagrafo);
}
void TMainForm::Scuola1Click()
{
    naviga(ComandoPagina::Scuola);
}
void TMainForm::Autori1Click()
{
    naviga(ComandoPagina::Autori);
}
void TMainForm::Discipline1Click()
{
    naviga(ComandoPagina::Discipline);
}
void TMainForm::Descrizione1Click()
{
    naviga(ComandoPagina::Descrizione);
}
void TMainForm::HardSoft1Click()
{
    naviga(ComandoPagina::HardSoft);
}
void TMainForm::Commenti1Click()
{
    naviga(ComandoPagina::Commenti);
}

} // namespace vendrisa
