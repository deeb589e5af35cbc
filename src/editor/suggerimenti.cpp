#include "suggerimenti.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace vendrisa
{

namespace
{

constexpr int AttesaSuggerimento = 500;
constexpr int AttesaBreveSuggerimento = 50;
constexpr int DurataSuggerimento = 2500;

class StileSuggerimenti : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* opzione, const QWidget* widget,
                  QStyleHintReturn* ritorno) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return AttesaSuggerimento;
        return QProxyStyle::styleHint(hint, opzione, widget, ritorno);
    }
};

// Qt shows the next tooltip 20 ms after the pointer stops when one was showing just before;
// ours waits 50. A tooltip request that comes sooner than that after the last move is held
// back and sent again when the 50 ms are up, unless the pointer has moved meanwhile.
class AttesaBreve : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() == QEvent::MouseMove) {
            ++movimenti_;
            dalMovimento_.start();
        } else if (evento->type() == QEvent::ToolTip && !reinvio_ && dalMovimento_.isValid() &&
                   oggetto->isWidgetType()) {
            const qint64 trascorsi = dalMovimento_.elapsed();
            if (trascorsi < AttesaBreveSuggerimento) {
                const auto* aiuto = static_cast<QHelpEvent*>(evento);
                trattieni(static_cast<QWidget*>(oggetto), aiuto->pos(), aiuto->globalPos(),
                          static_cast<int>(AttesaBreveSuggerimento - trascorsi));
                return true;
            }
        }
        return false;
    }

private:
    void trattieni(QWidget* w, QPoint pos, QPoint globale, int attesa)
    {
        const quint64 movimenti = movimenti_;
        QTimer::singleShot(attesa, this,
                           [this, bersaglio = QPointer<QWidget>(w), pos, globale, movimenti] {
                               if (!bersaglio || movimenti != movimenti_)
                                   return;
                               QHelpEvent richiesta(QEvent::ToolTip, pos, globale);
                               reinvio_ = true;
                               QCoreApplication::sendEvent(bersaglio, &richiesta);
                               reinvio_ = false;
                           });
    }

    QElapsedTimer dalMovimento_;
    quint64 movimenti_ = 0;
    bool reinvio_ = false;
};

} // namespace

PartiSuggerimento DividiSuggerimento(const QString& hint)
{
    const qsizetype barra = hint.indexOf(u'|');
    if (barra < 0)
        return {hint, hint};
    return {hint.left(barra), hint.mid(barra + 1)};
}

void ImpostaSuggerimento(QWidget* w, const QString& hint, bool conTooltip)
{
    w->setProperty(ProprietaSuggerimento, hint);
    if (conTooltip) {
        w->setToolTip(DividiSuggerimento(hint).breve);
        w->setToolTipDuration(DurataSuggerimento);
    }
}

QString SuggerimentoDi(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        const QString hint = w->property(ProprietaSuggerimento).toString();
        if (!hint.isEmpty())
            return hint;
        if (w->isWindow())
            break;
    }
    return QString();
}

void InstallaStileSuggerimenti(QApplication& app)
{
    QStyle* base = QStyleFactory::create(app.style()->name());
    app.setStyle(new StileSuggerimenti(base));
    app.installEventFilter(new AttesaBreve(&app));
}

} // namespace vendrisa
