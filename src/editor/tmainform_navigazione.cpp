// Page navigation, the status line and the tooltips of the toolbar.

#include "tmainform.h"

#include "editor/widgets/tgauge.h"
#include "editor/widgets/ttabbednotebook.h"
#include "suggerimenti.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <utility>

namespace vendrisa
{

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
    riprendiIndicatore();
}

void TMainForm::avvisoNonMemorizzabile()
{
    // Shown until the next change of the hint. The gauge covers the line while a memo has the
    // focus: it steps aside until the memo next changes or the hint does.
    Status1->setText(QStringLiteral("carattere non memorizzabile nella scheda"));
    if (Gauge1->isVisible()) {
        Gauge1->hide();
        indicatoreSospeso_ = true;
    }
}

void TMainForm::riprendiIndicatore()
{
    if (std::exchange(indicatoreSospeso_, false))
        Gauge1->show();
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
