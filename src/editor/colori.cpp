#include "colori.h"

#include <QWidget>

namespace vendrisa
{

QPalette PaletteChiara()
{
    const QColor nero(0, 0, 0);
    const QColor bianco(255, 255, 255);
    const QColor faccia(240, 240, 240); // the face of windows and buttons
    const QColor grigioTesto(109, 109, 109);

    QPalette p;
    for (auto gruppo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool attivo = gruppo != QPalette::Disabled;
        const QColor scritta = attivo ? nero : grigioTesto;
        p.setColor(gruppo, QPalette::Window, faccia);
        p.setColor(gruppo, QPalette::WindowText, scritta);
        p.setColor(gruppo, QPalette::Base, attivo ? bianco : faccia);
        p.setColor(gruppo, QPalette::AlternateBase, QColor(245, 245, 245));
        p.setColor(gruppo, QPalette::Text, scritta);
        p.setColor(gruppo, QPalette::PlaceholderText, grigioTesto);
        p.setColor(gruppo, QPalette::Button, faccia);
        p.setColor(gruppo, QPalette::ButtonText, scritta);
        p.setColor(gruppo, QPalette::BrightText, bianco);
        p.setColor(gruppo, QPalette::Light, bianco);
        p.setColor(gruppo, QPalette::Midlight, QColor(227, 227, 227));
        p.setColor(gruppo, QPalette::Mid, QColor(160, 160, 160));
        p.setColor(gruppo, QPalette::Dark, QColor(105, 105, 105));
        p.setColor(gruppo, QPalette::Shadow, nero);
        p.setColor(gruppo, QPalette::Highlight,
                   gruppo == QPalette::Active ? QColor(0, 84, 166) : QColor(204, 204, 204));
        p.setColor(gruppo, QPalette::HighlightedText, gruppo == QPalette::Active ? bianco : nero);
        p.setColor(gruppo, QPalette::Link, QColor(0, 0, 238));
        p.setColor(gruppo, QPalette::LinkVisited, QColor(85, 26, 139));
        p.setColor(gruppo, QPalette::ToolTipBase, QColor(255, 255, 225));
        p.setColor(gruppo, QPalette::ToolTipText, nero);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        p.setColor(gruppo, QPalette::Accent, p.color(gruppo, QPalette::Highlight));
#endif
    }
    return p;
}

void UsaColoriChiari(QWidget* w)
{
    w->setPalette(PaletteChiara());
    w->setAutoFillBackground(true);
}

} // namespace vendrisa
