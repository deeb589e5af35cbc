#pragma once
// The memo's document layout: a plain text layout whose lines end where the memo's own line
// breaker ends them (ImpaginaBloccoMemo), so that the memo shows the lines it saves and vd4
// prints.

#include <QPlainTextDocumentLayout>
#include <QPointer>

class QWidget;

namespace vendrisa
{

// QPlainTextEdit takes only a QPlainTextDocumentLayout, which breaks lines by the Unicode
// rules in a private function. This one lays out every block again by the memo's rule before
// the edit reads its lines: a block whose layout was cleared (a new width, a new document) is
// laid out by blockBoundingRect, which the edit asks for before it draws, scrolls or hit-tests
// a block; a block the base class has just laid out after an edit is laid out again at once.
class DisposizioneMemo : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    // vista: the widget whose width the text fills (the edit's viewport).
    DisposizioneMemo(QTextDocument* documento, QWidget* vista);

    QRectF blockBoundingRect(const QTextBlock& blocco) const override;

protected:
    void documentChanged(int da, int rimossi, int aggiunti) override;

private:
    // Lays blocco out by the memo's rule; true when its number of lines changed.
    bool impagina(const QTextBlock& blocco);
    void segnalaDimensione();

    QPointer<QWidget> vista_;
    bool dimensioneInAttesa_ = false;
};

} // namespace vendrisa
