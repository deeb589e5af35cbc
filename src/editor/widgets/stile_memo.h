#pragma once
// The memos' own style: Qt's Fusion with the frame, the scroll bar and the spacing between them
// fixed at the memo's geometry (print/qt/righe_memo.h), whatever style, theme or screen
// resolution the desktop has. The memos follow the desktop's colours all the same.

#include <QProxyStyle>

namespace vendrisa
{

class StileMemo : public QProxyStyle
{
    Q_OBJECT
public:
    // The one instance, owned by the application; built on first use.
    static StileMemo* Condiviso();

    int pixelMetric(PixelMetric metrica, const QStyleOption* opzione = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* opzione = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* ritorno = nullptr) const override;
    QSize sizeFromContents(ContentsType tipo, const QStyleOption* opzione, const QSize& misura,
                           const QWidget* widget) const override;

private:
    StileMemo();
};

} // namespace vendrisa
