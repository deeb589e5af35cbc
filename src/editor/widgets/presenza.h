#pragma once
// Whether the user enters or leaves a field, in the card's sense, as the keyboard focus moves.
//
// Qt moves the focus for things that are neither: an access key gives it to the menu bar and
// takes it back (MenuBarFocusReason), a popup (a menu, a list, a context menu) takes it and
// gives it back (PopupFocusReason), and the window loses it to another window and gets it back
// (ActiveWindowFocusReason). Choosing a menu entry does not move the focus, so none of these
// leaves the field, and a masked field validates only when it is really left.
//
// A field is entered when the focus arrives in it while it is not the field the user is in,
// however the focus arrives: without a window manager the first click into the window brings
// it as a window activation. A window has at most one field the user is in; entering another
// leaves it first, since a focus moved while the window was inactive tells the old field
// nothing.

#include <QEvent>
#include <QObject>

class QFocusEvent;
class QWidget;

namespace vendrisa
{

// The predicate for a focus-out: true when the user leaves the field.
bool LasciaIlCampo(const QFocusEvent& e);

// QLineEdit drops its selection when the menu bar takes the focus for an access key, though
// not when a menu opened by the mouse does: a line edit passes such a focus-out on as a
// popup's, so that Taglia and Copia find the selection the user made.
bool PerdeLaSelezione(const QFocusEvent& e);

// The field of w's window that the user is in, or null.
QWidget* CampoCorrente(const QWidget* w);

// The entry and exit of one field; its widget calls it from its focus events.
class Presenza
{
public:
    explicit Presenza(QWidget* campo) : campo_(campo) {}
    ~Presenza();
    Presenza(const Presenza&) = delete;
    Presenza& operator=(const Presenza&) = delete;

    // On a focus-in: true when it is an entry. The field the user was in before, if another
    // one of the window, receives an event of TipoCampoLasciato() first.
    bool entra();
    // On a focus-out: true when the user leaves the field.
    bool esce(const QFocusEvent& e);
    // The field is left without a focus-out of its own.
    void lascia();
    bool dentro() const { return dentro_; }

    // Sent to a field whose user moved on to another field of the window.
    static QEvent::Type TipoCampoLasciato();

private:
    QWidget* campo_;
    bool dentro_ = false;
};

// Entry and exit signals for a widget with no focus handling of its own (a plain line edit).
class SentinellaCampo : public QObject
{
    Q_OBJECT
public:
    explicit SentinellaCampo(QWidget* campo);

signals:
    void entrata();
    void uscita();

protected:
    bool eventFilter(QObject* oggetto, QEvent* e) override;

private:
    Presenza presenza_;
};

} // namespace vendrisa
