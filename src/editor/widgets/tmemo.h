#pragma once
// A multi-line field: word wrap at the widget width, a typing limit in which a line break counts
// two, and display lines computed at the width the memo has in the window now (Qt lays out a
// hidden page lazily, at a stale width).

#include "card/scheda.h"
#include "presenza.h"
#include "print/qt/righe_memo.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextOption>

#include <string>
#include <vector>

class QContextMenuEvent;
class QFocusEvent;
class QKeyEvent;
class QMimeData;
class QResizeEvent;

namespace vendrisa
{

class TMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMemo(int lunghezzaMassima, QWidget* parent = nullptr);

    int lunghezzaMassima() const { return lunghezzaMassima_; }
    void setLunghezzaMassima(int n) { lunghezzaMassima_ = n; }

    // Display lines (cp1252 bytes) at the width the memo has in the window now.
    Righe righe() const;
    int numeroRighe() const;
    // Sum of the line lengths plus two per line; incremental, cheap on every keystroke.
    int conteggioCaratteri() const;
    // A lower bound of conteggioCaratteri() found without laying the text out: every block is
    // at least one display line, and only an empty last block is none.
    long long conteggioMinimo() const;

    void cancella();
    // Appends r as a new last line; not limited by the typing limit.
    void aggiungiRiga(const std::string& r);
    void impostaRighe(const Righe& righe);

    // Viewport width the text is wrapped at: the one of the memo as it is now, or the one it
    // would have in the window as it is now when its page is hidden.
    int larghezzaTesto() const;
    // Viewport width of this memo for a given outer width (LarghezzaViewportMemo).
    int larghezzaViewportPer(int larghezzaEsterna) const;

    // Whether putting testo in place of c's selection keeps the text within the typing limit
    // (or does not grow it).
    bool entraNelLimite(const QTextCursor& c, const QString& testo) const;

signals:
    void cambiato();
    void entrata();
    void uscita();
    // Typed or pasted characters were left out because a card cannot store them.
    void nonMemorizzabile();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool event(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Keeps the viewport larghezzaViewportPer(width()) wide.
    void fissaViewport();
    // What the display lines depend on besides the text, as the memo is now.
    GeometriaMemo geometria() const;
    void contenutoCambiato(int posizione, int rimossi, int aggiunti);
    void aggiornaCache() const;
    void azzeraCache() const;
    // Length of the text against the limit (a line break counts two).
    int lunghezzaPerLimite() const;
    // Characters of testo that fit when it replaces the selection.
    QString taglioPerLimite(const QString& testo) const;
    // Arriving text as the memo takes it (line breaks as its own, nothing a card cannot
    // store); signals a refusal.
    QString ammetti(const QString& arrivo);

    int lunghezzaMassima_;
    Presenza presenza_{this};
    // Display lines per block (-1 = to be laid out) and their sum over the known blocks.
    mutable std::vector<int> righePerBlocco_;
    mutable long long sommaRighe_ = 0;
    mutable int daRifare_ = 0;
    mutable GeometriaMemo geometriaCache_{-1, {}, {}, 0};
};

// Lengths of the memo's lines plus two per line; 0 when it has no lines.
int ContaCaratteri(const TMemo& memo);
// ContaCaratteri * 100 / limit (integer division).
int PercentualeMemo(const TMemo& memo);

} // namespace vendrisa
