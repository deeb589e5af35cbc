#include "superficie_qt.h"

#include "testo_qt.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>

#include <stdexcept>
#include <utility>

namespace vendrisa
{

void PreparaPdf(QPdfWriter& pdf)
{
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

SuperficieQt::SuperficieQt(QPagedPaintDevice& dispositivo, Avviso avviso)
    : dispositivo_(dispositivo), avviso_(std::move(avviso))
{
    AggiornaFont();
}

SuperficieQt::~SuperficieQt()
{
    if (painter_.isActive())
        painter_.end();
}

bool SuperficieQt::Chiudi()
{
    pagina_ = 0;
    if (!painter_.isActive())
        return true;
    return painter_.end();
}

void SuperficieQt::BeginDoc()
{
    if (!painter_.isActive()) {
        if (!painter_.begin(&dispositivo_))
            throw std::runtime_error("Impossibile avviare la stampa");
    } else if (!dispositivo_.newPage()) {
        throw std::runtime_error("Impossibile avviare una nuova pagina di stampa");
    }
    pagina_ = 1;
    painter_.setFont(font_);
}

void SuperficieQt::NewPage()
{
    if (!dispositivo_.newPage())
        throw std::runtime_error("Impossibile avviare una nuova pagina di stampa");
    ++pagina_;
    painter_.setFont(font_);
}

void SuperficieQt::EndDoc()
{
    pagina_ = 0;
}

int SuperficieQt::PageWidth() const
{
    return dispositivo_.width();
}
int SuperficieQt::PageHeight() const
{
    return dispositivo_.height();
}

void SuperficieQt::TextOut(int x, int y, const std::string& testo)
{
    if (testo.empty() || !painter_.isActive())
        return;
    // Qt places text by its baseline; the layout gives the top of the character cell.
    painter_.drawText(QPoint(x, y + metriche_->ascent()), DaCp1252(testo));
}

int SuperficieQt::TextWidth(const std::string& testo)
{
    if (testo.empty())
        return 0;
    return metriche_->horizontalAdvance(DaCp1252(testo));
}

int SuperficieQt::TextHeight(const std::string&)
{
    return metriche_->ascent() + metriche_->descent();
}

void SuperficieQt::SetFontName(const std::string& nome)
{
    nome_ = nome;
    AggiornaFont();
}

void SuperficieQt::SetFontSize(int punti)
{
    punti_ = punti;
    AggiornaFont();
}

void SuperficieQt::SetFontStyle(StileCarattere s)
{
    stile_ = s;
    AggiornaFont();
}

void SuperficieQt::AggiornaFont()
{
    QFont f(DaCp1252(nome_));
    f.setPixelSize(qMax(1, qRound(punti_ * dispositivo_.logicalDpiY() / 72.0)));
    f.setBold(stile_ == StileCarattere::Grassetto);
    f.setItalic(stile_ == StileCarattere::Corsivo);
    // Widths must be plain sums of advances, as the reflow and the centring expect.
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferNoShaping);
    font_ = f;
    // Measured on the device itself, never on the screen.
    metriche_.emplace(font_, &dispositivo_);
    if (painter_.isActive())
        painter_.setFont(font_);
}

void SuperficieQt::MessageBox(const std::string& testo, const std::string& titolo)
{
    if (avviso_)
        avviso_(testo, titolo);
}

} // namespace vendrisa
