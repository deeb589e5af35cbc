#pragma once
// The print preview: the card as a printer and paper chosen here will print it, laid out once
// by the print-out itself against that printer's measurements, and drawn again on every
// repaint of the preview.

#include "card/scheda.h"

#include <QDialog>
#include <QPageLayout>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vendrisa
{

class Dialoghi;
class StampaImpaginata;

// The device a print gets on the printer named (empty: a PDF file) with the page given: the
// printer's printable area at the resolution of every print, or for a PDF the whole sheet.
// An invalid page takes the printer's own paper (A4 for a PDF).
std::unique_ptr<QPrinter> DispositivoDiStampa(const QString& stampante, const QPageLayout& pagina);

class TAnteprima : public QDialog
{
    Q_OBJECT
public:
    // Starts on ultima, the print dialog's last choices; without them on the system's default
    // printer, and with no printer at all on a PDF on A4.
    TAnteprima(const Scheda& scheda, Dialoghi& dialoghi, const QPrinter* ultima,
               QWidget* padre = nullptr);
    ~TAnteprima() override;

    // The printer and paper shown, for the print dialog that follows.
    void applicaScelta(QPrinter& stampante) const;
    // Shows the card as it comes out on dispositivo, a device prepared elsewhere (a printer
    // state of another program, or one whose printable area is known): laid out anew against
    // its measurements.
    void mostraDispositivo(std::unique_ptr<QPrinter> dispositivo);

    QString nomeStampante() const { return stampante_; } // empty for a PDF file
    const QPageLayout& pagina() const { return pagina_; }
    const QPrinter& dispositivo() const { return *dispositivo_; }
    QPrintPreviewWidget* vista() const { return vista_; }
    int pagine() const;                                  // of the layout shown, 0 before it
    int impaginazioni() const { return impaginazioni_; } // layouts run so far

    QComboBox *CBStampante, *CBCarta;
    QLabel* LPagine;
    QToolButton *Ingrandisci, *Riduci, *PaginaIntera;
    QPushButton *BStampa, *BChiudi;

private:
    void scegliStampante();
    void scegliCarta();
    void elencaCarte();
    // A new device for stampante_ and pagina_, and a new preview of it.
    void prepara() { mostraDispositivo(DispositivoDiStampa(stampante_, pagina_)); }
    void disegna(QPrinter* dispositivo);
    void aggiornaPagine();
    void mostraMessaggi();

    const Scheda scheda_;
    Dialoghi& dialoghi_;
    QString stampante_;
    QPageLayout pagina_;
    std::unique_ptr<QPrinter> dispositivo_;
    std::unique_ptr<StampaImpaginata> impaginata_; // for dispositivo_; dies before it
    QPrintPreviewWidget* vista_ = nullptr;
    QVBoxLayout* colonna_ = nullptr;
    int impaginazioni_ = 0;
    bool avvisoDato_ = false; // the third-page warning comes once per preview
    QString avviso_, titoloAvviso_, errore_;
};

} // namespace vendrisa
