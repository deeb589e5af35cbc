#include "tmaskedit.h"

#include "ammissione.h"
#include "card/qt/testo_qt.h"
#include "menu_contestuale.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace vendrisa
{

namespace
{

bool eNavigazione(int tasto)
{
    switch (tasto) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

TMaskEdit::TMaskEdit(const std::string& editMask, QWidget* parent)
    : QLineEdit(parent), campo_(Maschera(editMask))
{
    setAcceptDrops(false);
    setDragEnabled(false);
    QLineEdit::setText(DaCp1252(campo_.testo()));
    setCursorPosition(0);
}

QString TMaskEdit::messaggioNonValido()
{
    return QStringLiteral("Invalid input value.  Use escape key to abandon changes");
}

std::string TMaskEdit::valore() const
{
    return campo_.valore();
}

void TMaskEdit::impostaValore(const std::string& v)
{
    campo_.impostaValore(v);
    mostra(0);
}

bool TMaskEdit::puoUscire() const
{
    return !campo_.modificato() || !campo_.primaPosizioneMancante().has_value();
}

// Every way out is named where it is taken, so that Uscita is the list of them; the rule is
// the same for all.
bool TMaskEdit::tentaUscita(Uscita /*via*/)
{
    if (puoUscire())
        return true;
    rifiutaUscita();
    return false;
}

void TMaskEdit::rifiutaUscita()
{
    QApplication::beep();
    const int caret = campo_.primaPosizioneMancante().value_or(0);
    // Whatever the way out, the focus either still is here or is on its way elsewhere.
    if (window()->focusWidget() == this && hasFocus()) {
        setCursorPosition(caret);
    } else {
        // The focus is already on its way elsewhere: take it back once that has settled.
        rifiutoInCorso_ = true;
        QTimer::singleShot(0, this, [this] {
            if (!rifiutoInCorso_)
                return;
            setFocus(Qt::OtherFocusReason);
            if (window()->focusWidget() != this) {
                // Hidden or disabled meanwhile: the field has been left after all.
                rifiutoInCorso_ = false;
                presenza_.lascia();
                sorvegliaClic(false);
                emit uscita();
                return;
            }
            if (hasFocus())
                rifiutoInCorso_ = false;
            setCursorPosition(campo_.primaPosizioneMancante().value_or(0));
        });
    }
    emit erroreValidazione(messaggioNonValido());
}

void TMaskEdit::mostra(int caret)
{
    const QString t = DaCp1252(campo_.testo());
    const bool cambia = t != text();
    if (cambia)
        QLineEdit::setText(t);
    setCursorPosition(std::clamp(caret, 0, static_cast<int>(t.size())));
    if (cambia)
        emit cambiato();
}

bool TMaskEdit::selezione(int& da, int& n) const
{
    if (!hasSelectedText())
        return false;
    da = selectionStart();
    n = static_cast<int>(selectedText().size());
    return n > 0;
}

QString TMaskEdit::testoPosizioni(int da, int n) const
{
    const std::string& buffer = campo_.testo();
    std::string parte = buffer.substr(static_cast<size_t>(da), static_cast<size_t>(n));
    const char vuoto = campo_.maschera().carattereVuoto();
    while (!parte.empty() && parte.back() == vuoto)
        parte.pop_back();
    for (char& c : parte) {
        if (c == vuoto)
            c = ' ';
    }
    return DaCp1252(parte);
}

void TMaskEdit::digitaTesto(const QString& testo)
{
    int da = 0;
    int n = 0;
    bool conSelezione = selezione(da, n);
    int pos = conSelezione ? da : cursorPosition();
    bool entrato = false;
    for (QChar c : testo) {
        const auto byte = ACp1252(QString(c));
        // Tested before the selection goes: a refused first character leaves it in place.
        if (!byte || !campo_.maschera().accetta(pos, (*byte)[0])) {
            QApplication::beep();
            if (AmmettiInCampo(QString(c), true).rifiutati > 0)
                emit nonMemorizzabile();
            break;
        }
        if (conSelezione) {
            campo_.cancella(da, n);
            conSelezione = false;
        }
        pos = campo_.digita(pos, (*byte)[0]).value_or(pos);
        entrato = true;
    }
    if (entrato)
        mostra(pos);
}

void TMaskEdit::cancellaSelezioneOPosizione(bool indietro)
{
    int da = 0;
    int n = 0;
    if (selezione(da, n)) {
        campo_.cancella(da, n);
        mostra(da);
        return;
    }
    const int c = cursorPosition();
    if (indietro) {
        if (c == 0)
            return;
        campo_.cancella(c - 1, 1);
        mostra(c - 1);
    } else {
        if (c >= static_cast<int>(campo_.testo().size()))
            return;
        campo_.cancella(c, 1);
        mostra(c);
    }
}

void TMaskEdit::tagliaInMaschera()
{
    int da = 0;
    int n = 0;
    if (!selezione(da, n))
        return;
    QApplication::clipboard()->setText(testoPosizioni(da, n));
    campo_.cancella(da, n);
    mostra(da);
}

void TMaskEdit::incollaInMaschera()
{
    // As in any single-line field: line breaks become blanks (which the mask then judges),
    // characters a card cannot store are left out.
    const TestoInCampo ammesso = AmmettiInCampo(QApplication::clipboard()->text(), true);
    if (ammesso.rifiutati > 0)
        emit nonMemorizzabile();
    const std::string testo = ACp1252(ammesso.testo).value_or(std::string());
    if (testo.empty())
        return;
    int da = 0;
    int n = 0;
    int pos = cursorPosition();
    if (selezione(da, n)) {
        campo_.cancella(da, n);
        pos = da;
    }
    const int dopo = campo_.incolla(pos, testo);
    if (dopo - pos < static_cast<int>(testo.size()))
        QApplication::beep();
    mostra(dopo);
}

void TMaskEdit::taglia()
{
    tagliaInMaschera();
}

void TMaskEdit::copia()
{
    int da = 0;
    int n = 0;
    if (selezione(da, n))
        QApplication::clipboard()->setText(testoPosizioni(da, n));
}

void TMaskEdit::incolla()
{
    incollaInMaschera();
}

void TMaskEdit::selezionaTutto()
{
    selectAll();
}

void TMaskEdit::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mod = e->modifiers() & ~Qt::KeypadModifier;
    if (e->matches(QKeySequence::Cut) || (e->key() == Qt::Key_Delete && mod == Qt::ShiftModifier)) {
        taglia();
        return;
    }
    if (e->matches(QKeySequence::Copy) ||
        (e->key() == Qt::Key_Insert && mod == Qt::ControlModifier)) {
        copia();
        return;
    }
    if (e->matches(QKeySequence::Paste) ||
        (e->key() == Qt::Key_Insert && mod == Qt::ShiftModifier)) {
        incolla();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        selezionaTutto();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!tentaUscita(Uscita::Invio))
            return;
        QLineEdit::keyPressEvent(e);
        return;
    case Qt::Key_Escape:
        if (campo_.modificato()) {
            campo_.escape();
            mostra(0);
            return;
        }
        e->ignore();
        return;
    case Qt::Key_Backspace:
        cancellaSelezioneOPosizione(true);
        return;
    case Qt::Key_Delete:
        cancellaSelezioneOPosizione(false);
        return;
    default:
        break;
    }
    if (eNavigazione(e->key())) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString t = e->text();
    // A character outside the Basic Multilingual Plane (an emoji) comes as a surrogate pair.
    if (!t.isEmpty() && (t.at(0).isPrint() || t.at(0).isSurrogate()) &&
        !(mod & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        digitaTesto(t);
        return;
    }
    // Anything else that would edit (undo, word deletion ...) would bypass the mask.
    e->ignore();
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* e)
{
    if (!e->commitString().isEmpty())
        digitaTesto(e->commitString());
    e->accept();
}

void TMaskEdit::mousePressEvent(QMouseEvent* e)
{
    // The X11 selection paste would bypass the mask.
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* e)
{
    // Qt's own menu would cut, paste and undo behind the mask: the same entries (in Qt's
    // translated words) go through it instead; there is nothing to undo.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto voce = [&](const char* testo, QKeySequence::StandardKey tasto, bool attiva, auto azione) {
        QString t = QCoreApplication::translate("QLineEdit", testo);
        const QString scorciatoia = QKeySequence(tasto).toString(QKeySequence::NativeText);
        if (!scorciatoia.isEmpty())
            t += QLatin1Char('\t') + scorciatoia;
        QAction* a = menu->addAction(t);
        a->setEnabled(attiva);
        connect(a, &QAction::triggered, this, azione);
        return a;
    };
    const bool sel = hasSelectedText();
    voce("Cu&t", QKeySequence::Cut, sel, &TMaskEdit::taglia)->setObjectName("edit-cut");
    voce("&Copy", QKeySequence::Copy, sel, &TMaskEdit::copia)->setObjectName("edit-copy");
    voce("&Paste", QKeySequence::Paste, !QApplication::clipboard()->text().isEmpty(),
         &TMaskEdit::incolla)
        ->setObjectName("edit-paste");
    voce("Delete", QKeySequence::UnknownKey, sel, [this] {
        cancellaSelezioneOPosizione(false);
    })->setObjectName("edit-delete");
    menu->addSeparator();
    voce("Select All", QKeySequence::SelectAll, !text().isEmpty(), &TMaskEdit::selezionaTutto)
        ->setObjectName("select-all");
    AnnunciaMenu(menu);
    menu->popup(e->globalPos());
}

bool TMaskEdit::focusNextPrevChild(bool next)
{
    if (hasFocus() && !tentaUscita(Uscita::Tabulazione))
        return true;
    return QLineEdit::focusNextPrevChild(next);
}

void TMaskEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    sorvegliaClic(true);
    const bool entrato = presenza_.entra();
    if (rifiutoInCorso_) {
        rifiutoInCorso_ = false;
        deselect();
        setCursorPosition(campo_.primaPosizioneMancante().value_or(0));
        emit ripresa();
        return;
    }
    if (entrato) {
        campo_.entra();
        emit entrata();
    }
}

void TMaskEdit::focusOutEvent(QFocusEvent* e)
{
    if (PerdeLaSelezione(*e)) {
        QFocusEvent comePerMenu(QEvent::FocusOut, Qt::PopupFocusReason);
        QLineEdit::focusOutEvent(&comePerMenu);
    } else {
        QLineEdit::focusOutEvent(e);
    }
    if (!LasciaIlCampo(*e))
        return;
    esci();
}

bool TMaskEdit::event(QEvent* e)
{
    if (e->type() == Presenza::TipoCampoLasciato()) {
        esci();
        return true;
    }
    return QLineEdit::event(e);
}

void TMaskEdit::esci()
{
    if (!presenza_.dentro() || rifiutoInCorso_)
        return;
    if (!tentaUscita(Uscita::FuocoAltrove))
        return;
    presenza_.lascia();
    sorvegliaClic(false);
    emit uscita();
}

void TMaskEdit::sorvegliaClic(bool attiva)
{
    if (attiva == sorveglia_)
        return;
    sorveglia_ = attiva;
    if (attiva)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TMaskEdit::clicToglieFuoco(QObject* finestra, QEvent* e) const
{
    QWidget* mia = window();
    if (!mia->windowHandle() || finestra != mia->windowHandle())
        return false;
    const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
    QWidget* w = mia->childAt(pos);
    if (!w)
        return false;
    // The control that the click would focus, found the way Qt looks for it.
    for (; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            QWidget* destinazione = w;
            while (destinazione->focusProxy())
                destinazione = destinazione->focusProxy();
            return destinazione != this;
        }
        if (w->isWindow())
            break;
    }
    return false;
}

bool TMaskEdit::eventFilter(QObject* oggetto, QEvent* e)
{
    // A click that would move the focus away from a field that cannot be left is refused
    // before the focus moves, so no other control sees an entry and an exit.
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
        oggetto->isWindowType() && presenza_.dentro() && !puoUscire() &&
        clicToglieFuoco(oggetto, e)) {
        return !tentaUscita(Uscita::Clic);
    }
    return QLineEdit::eventFilter(oggetto, e);
}

} // namespace vendrisa
