#pragma once
// A single-line field driven by the mask rules of the card layer. Qt's own input masks have
// other semantics (digit classes swapped, blanks dropped, no refused leave), so the content is a
// CampoMascherato and this widget is only its view.

#include "card/maschera.h"
#include "presenza.h"

#include <QLineEdit>
#include <QString>

#include <string>

class QContextMenuEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

namespace vendrisa
{

class TMaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    TMaskEdit(const std::string& editMask, QWidget* parent = nullptr);

    // Value by the reading rule (trailing blanks dropped, inner blanks as spaces).
    std::string valore() const;
    // Value from a file: padded, untested, nothing cut. Not an edit.
    void impostaValore(const std::string& v);

    // False when the field was edited and a required position is blank.
    bool puoUscire() const;

    // Every way out of the field, each held by the one rule of tentaUscita.
    enum class Uscita {
        Invio,        // Return or Enter
        Tabulazione,  // Tab, Shift+Tab
        FuocoAltrove, // the focus went (or another field was entered)
        Clic,         // a click on another control of the window, before the focus moves
        CambioPagina, // the notebook holding the field turns its page
    };
    // True when the field may be left that way; otherwise refuses: beep, caret to the first
    // missing position, erroreValidazione.
    bool tentaUscita(Uscita via);

    const CampoMascherato& campo() const { return campo_; }

    // Edit commands through the mask (QLineEdit::cut/paste are not virtual).
    void tagliaInMaschera();
    void incollaInMaschera();

    static QString messaggioNonValido();

public slots:
    void taglia();
    void copia();
    void incolla();
    void selezionaTutto();

signals:
    void cambiato();
    void entrata();
    void uscita();
    // The focus came back after a refused leave: the user is still in the field.
    void ripresa();
    void erroreValidazione(const QString& messaggio);
    // A typed or pasted character was refused because a card cannot store it.
    void nonMemorizzabile();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* oggetto, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Shows the buffer, puts the caret and emits cambiato when the text changed.
    void mostra(int caret);
    void digitaTesto(const QString& testo);
    void cancellaSelezioneOPosizione(bool indietro);
    // Clipboard text of positions [da, da+n): blanks as spaces, trailing blanks dropped.
    QString testoPosizioni(int da, int n) const;
    // The user leaves the field (focus-out or another field entered): validation first.
    void esci();
    void rifiutaUscita();
    // A click in our window that would give the focus to another control.
    bool clicToglieFuoco(QObject* finestra, QEvent* e) const;
    void sorvegliaClic(bool attiva);
    // Selected positions as [da, da+n) within the buffer.
    bool selezione(int& da, int& n) const;

    CampoMascherato campo_;
    bool rifiutoInCorso_ = false; // a refused leave is taking the focus back
    Presenza presenza_{this};     // between entrata and uscita
    bool sorveglia_ = false;      // application event filter installed
};

} // namespace vendrisa
