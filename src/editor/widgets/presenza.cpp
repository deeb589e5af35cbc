#include "presenza.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace vendrisa
{

namespace
{

// Per window, the field the user is in.
QHash<const QObject*, QPointer<QWidget>>& Correnti()
{
    static QHash<const QObject*, QPointer<QWidget>> correnti;
    return correnti;
}

} // namespace

bool LasciaIlCampo(const QFocusEvent& e)
{
    switch (e.reason()) {
    case Qt::MenuBarFocusReason:
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
        return false;
    default:
        return true;
    }
}

bool PerdeLaSelezione(const QFocusEvent& e)
{
    return e.reason() == Qt::MenuBarFocusReason;
}

QWidget* CampoCorrente(const QWidget* w)
{
    if (!w)
        return nullptr;
    const auto it = Correnti().constFind(w->window());
    return it == Correnti().constEnd() ? nullptr : it->data();
}

QEvent::Type Presenza::TipoCampoLasciato()
{
    static const auto tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
    return tipo;
}

Presenza::~Presenza()
{
    lascia();
}

bool Presenza::entra()
{
    const QWidget* finestra = campo_->window();
    QWidget* prima = CampoCorrente(campo_);
    if (prima && prima != campo_) {
        QEvent lasciato(TipoCampoLasciato());
        QCoreApplication::sendEvent(prima, &lasciato);
    }
    if (!Correnti().contains(finestra)) {
        // Forget the window with it (a later window may get its address).
        QObject::connect(finestra, &QObject::destroyed,
                         [finestra] { Correnti().remove(finestra); });
    }
    Correnti()[finestra] = campo_;
    return !std::exchange(dentro_, true);
}

bool Presenza::esce(const QFocusEvent& e)
{
    if (!dentro_ || !LasciaIlCampo(e))
        return false;
    lascia();
    return true;
}

void Presenza::lascia()
{
    dentro_ = false;
    for (auto it = Correnti().begin(); it != Correnti().end(); ++it) {
        if (it->data() == campo_) {
            *it = nullptr;
            break;
        }
    }
}

SentinellaCampo::SentinellaCampo(QWidget* campo) : QObject(campo), presenza_(campo)
{
    campo->installEventFilter(this);
}

bool SentinellaCampo::eventFilter(QObject* oggetto, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && PerdeLaSelezione(*static_cast<QFocusEvent*>(e))) {
        QFocusEvent comePerMenu(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(oggetto, &comePerMenu);
        return true;
    }
    if (e->type() == QEvent::FocusIn) {
        if (presenza_.entra())
            emit entrata();
    } else if (e->type() == QEvent::FocusOut) {
        if (presenza_.esce(*static_cast<QFocusEvent*>(e)))
            emit uscita();
    } else if (e->type() == Presenza::TipoCampoLasciato()) {
        if (presenza_.dentro()) {
            presenza_.lascia();
            emit uscita();
        }
        return true;
    }
    return QObject::eventFilter(oggetto, e);
}

} // namespace vendrisa
