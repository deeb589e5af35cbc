#include "suggerimenti.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

namespace vendrisa
{

namespace
{

constexpr int AttesaSuggerimento = 500;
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
}

} // namespace vendrisa
