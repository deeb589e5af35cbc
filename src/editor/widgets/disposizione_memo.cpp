#include "disposizione_memo.h"

#include "print/qt/righe_memo.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>

namespace vendrisa
{

DisposizioneMemo::DisposizioneMemo(QTextDocument* documento, QWidget* vista)
    : QPlainTextDocumentLayout(documento), vista_(vista)
{
}

bool DisposizioneMemo::impagina(const QTextBlock& blocco)
{
    const QTextDocument* doc = document();
    // The width the plain text layout would give the block's lines.
    GeometriaMemo g;
    g.larghezza = vista_ ? vista_->width() : 0;
    g.font = blocco.charFormat().font();
    g.opzione = doc->defaultTextOption();
    g.margine = doc->documentMargin();
    QTextLayout* layout = blocco.layout();
    const int prima = blocco.lineCount();
    ImpaginaBloccoMemo(*layout, blocco.text(), g.opzione, LarghezzaRigaMemo(g), g.margine);
    const int dopo = blocco.isVisible() ? layout->lineCount() : 0;
    const_cast<QTextBlock&>(blocco).setLineCount(dopo);
    return dopo != prima;
}

QRectF DisposizioneMemo::blockBoundingRect(const QTextBlock& blocco) const
{
    if (blocco.isValid() && blocco.layout()->lineCount() == 0) {
        auto* io = const_cast<DisposizioneMemo*>(this);
        if (io->impagina(blocco))
            io->segnalaDimensione();
    }
    return QPlainTextDocumentLayout::blockBoundingRect(blocco);
}

void DisposizioneMemo::documentChanged(int da, int rimossi, int aggiunti)
{
    QPlainTextDocumentLayout::documentChanged(da, rimossi, aggiunti);
    // The base class lays out the changed block when the change stays inside one block, and
    // clears the layouts of the changed blocks otherwise; the ones it laid out are laid out
    // again here, before anything draws them.
    const QTextDocument* doc = document();
    const int righe = doc->lineCount();
    QTextBlock blocco = doc->findBlock(da);
    const QTextBlock ultimo = doc->findBlock(qMax(0, da + rimossi + aggiunti - 1));
    bool rifatti = false;
    for (; blocco.isValid(); blocco = blocco.next()) {
        if (blocco.layout()->lineCount() > 0) {
            impagina(blocco);
            rifatti = true;
            emit updateBlock(blocco);
        }
        if (blocco == ultimo)
            break;
    }
    if (rifatti && doc->lineCount() != righe)
        emit documentSizeChanged(documentSize());
}

void DisposizioneMemo::segnalaDimensione()
{
    // A block laid out while the edit reads its geometry (for its scroll bar, say) changes the
    // document's height; the edit hears of it once it is done.
    if (dimensioneInAttesa_)
        return;
    dimensioneInAttesa_ = true;
    QTimer::singleShot(0, this, [this] {
        dimensioneInAttesa_ = false;
        emit documentSizeChanged(documentSize());
    });
}

} // namespace vendrisa
