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
    // The warning of a refused character stays while the pointer rests where it was: a menu
    // or a tooltip opening or closing under it changes the hint, not where the user looks.
    bool riscrivi = false;
    if (avvisoMostrato_) {
        if (QCursor::pos() == puntatoreAvviso_)
            return;
        riscrivi = true;
    }
    // An open menu empties the line wherever the pointer is (its entries have no hint).
    QWidget* w = qobject_cast<QMenu*>(QApplication::activePopupWidget())
                     ? nullptr
                     : QApplication::widgetAt(QCursor::pos());
    impostaSuggerimento(DividiSuggerimento(SuggerimentoDi(w)).lunga, riscrivi);
}

void TMainForm::aggiornaSuggerimentoPer(QWidget* w)
{
    impostaSuggerimento(DividiSuggerimento(SuggerimentoDi(w)).lunga, false);
}

void TMainForm::impostaSuggerimento(const QString& lunga, bool riscrivi)
{
    if (lunga == suggerimento_ && !riscrivi)
        return;
    suggerimento_ = lunga;
    avvisoMostrato_ = false;
    DisplayHint();
}

void TMainForm::DisplayHint()
{
    Status1->setText(suggerimento_);
    riprendiIndicatore();
}

void TMainForm::avvisoNonMemorizzabile()
{
    mostraAvviso(QStringLiteral("carattere non memorizzabile nella scheda"));
}

void TMainForm::mostraAvviso(const QString& testo)
{
    if (!completata_)
        return;
    // Shown until the pointer moves on or the hint changes otherwise. The gauge covers the
    // line while a memo has the focus: it steps aside until the memo next changes or the hint
    // does.
    Status1->setText(testo);
    avvisoMostrato_ = true;
    puntatoreAvviso_ = QCursor::pos();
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
