#pragma once
// The main window: toolbar, three nested notebooks holding the card's 27 fields, status bar and
// main menu; the document commands, the print command, page navigation and the editing aids.

#include "card/catalogo.h"
#include "card/scheda.h"
#include "documento_scheda.h"
#include "navigazione.h"
#include "print/qt/righe_memo.h"
#include "servizi.h"

#include <QMainWindow>
#include <QPrinter>

#include <array>
#include <exception>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace vendrisa
{

class TGauge;
class TMaskEdit;
class TMemo;
class TTabbedNotebook;

// The PDF file offered for printing a card: its name with ".pdf", in its folder; none for a
// card without a file.
QString FileStampaPer(const QString& nomeScheda);

class TMainForm : public QMainWindow, public VistaScheda
{
    Q_OBJECT
public:
    // Intera builds every control and runs FormCreate here. Differita builds only the bare
    // window, so that the about box can come up sooner: completa() builds the rest, and runs
    // by itself, at the latest, when the window is first shown.
    enum class Costruzione { Intera, Differita };
    TMainForm(Dialoghi& dialoghi, Aiuto& aiuto, QWidget* parent = nullptr,
              Costruzione costruzione = Costruzione::Intera);
    ~TMainForm() override; // FormDestroy

    // The controls, their connections and FormCreate; once only.
    void completa();
    bool completata() const { return completata_; }
    void setVisible(bool visibile) override;

    // The card as the fields hold it now; memo lines at the memos' current width.
    Scheda schedaCorrente() const override;
    // Setting rules: plain values as they are, masked values padded, memos line by line.
    void impostaScheda(const Scheda& scheda) override;
    // The 24 single-line fields in catalogue order, then the three memos.
    void cancellaScheda() override;
    void impostaDatiScuola(const DatiScuola& dati) override;
    QWidget* padreDialoghi() override { return this; }

    const DocumentoScheda& documento() const { return documento_; }
    DocumentoScheda& documento() { return documento_; }
    QWidget* campo(Campo c) const { return campi_[static_cast<size_t>(indice(c))]; }
    TTabbedNotebook* taccuino(Taccuino t) const;
    int LarghezzaMinima() const { return larghezzaMinima_; }
    int AltezzaMinima() const { return altezzaMinima_; }

    // Whether the window may close; asks to save a modified card. An allowed answer holds for
    // the next close of the window, unless the card changes first.
    bool FormCloseQuery();
    // Open without its dialog and without asking to save: reads the named card, with the same
    // messages as Open for a file that is not a card or cannot be read.
    void ApriFile(const QString& nome);
    // Where the window and the file dialogs start, and where they are remembered: takes the
    // window to the place remembered, or at the first start to its designed place, its whole
    // frame on a screen and at its minimum size at least, unless the screen is smaller.
    void usaImpostazioni(Impostazioni* impostazioni);

    // The status line follows the long hint of the widget under the pointer; w stands for it.
    void aggiornaSuggerimentoPer(QWidget* w);
    const QString& suggerimentoApplicazione() const { return suggerimento_; }

    // Toolbar and menu.
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5,
        *SpeedButton6, *SpeedButton7, *SpeedButton8, *SpeedButton9, *SpeedButton10;
    QMenu *File1, *Modifica1, *Visualizza1, *Aiuto1;
    QAction *Nuovo1, *Apri1, *Salva1, *Salvacon1, *N1, *Stampa1, *Anteprima1, *N2, *Esci1;
    QAction *Taglia1, *Copia1, *Incolla1, *Selezionatutto1;
    QAction *Scuola1, *Autori1, *Discipline1, *Descrizione1, *HardSoft1, *Commenti1;
    QAction *Aiuto2, *Informazioni1;

    // Frames and status line.
    QFrame *Panel1, *Panel2, *Status2, *Status4;
    QLabel *Status1, *Status3, *Image1;
    TGauge* Gauge1;
    TTabbedNotebook *TabbedNotebook1, *TabbedNotebook2, *TabbedNotebook3;
    QPushButton* BCopia;

    // Fields, named as the card names them.
    QLineEdit* ETitolo;
    TMaskEdit* MECodice;
    QComboBox* CBTipo;
    QLineEdit *ENomes, *EIndirizzo;
    TMaskEdit* MECap;
    QLineEdit* EComune;
    TMaskEdit *MEProv, *METel;
    QLineEdit *EEmails, *EUrls, *EUrle, *ENomec, *ECognomec, *EEmailc, *EAltri, *EClassi,
        *ECollaboraz;
    QComboBox *CBDisciplina1, *CBDisciplina2, *CBDisciplina3, *CBDIsciplina4, *CBDisciplina5,
        *CBDisciplina6;
    TMemo *MDescriz, *MHardware, *MCommenti;

public slots:
    // Document commands.
    void Nuovo1Click();
    void Apri1Click();
    void Salva1Click();
    void Salvacon1Click();
    void BCopiaClick();
    void Stampa1Click();
    // The print preview, on the printer used last; printing from it runs the print command.
    void Anteprima1Click();
    void Esci1Click();
    // Navigation.
    void PrimoParagrafo();
    void PrecParagrafo();
    void ProssimoParagrafo();
    void Scuola1Click();
    void Autori1Click();
    void Discipline1Click();
    void Descrizione1Click();
    void HardSoft1Click();
    void Commenti1Click();
    // Help.
    void Aiuto2Click();
    void Informazioni1Click();
    // Editing aids.
    void Taglia1Click();
    void Copia1Click();
    void Incolla1Click();
    void Selezionatutto1Click();
    void EnableModifica();
    void DisableModifica();
    void OnModifiche();
    void ResetModifiche();
    void MDescrizChange();
    void MDescrizEnter();
    void MDescrizExit();
    void MHardwareChange();
    void MHardwareEnter();
    void MHardwareExit();
    void MCommentiChange();
    void MCommentiEnter();
    void MCommentiExit();
    void DisplayHint();
    // A field left out characters that a card cannot store: say so on the status line.
    void avvisoNonMemorizzabile();
    // A notice on the status line, in the hint's place until the pointer moves on or the
    // hint changes otherwise.
    void mostraAvviso(const QString& testo);

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void moveEvent(QMoveEvent* evento) override;

private:
    class Superficie;

    void FormCreate();
    void costruisciMenu();
    void costruisciBarraStrumenti();
    void costruisciBarraStato();
    void costruisciTaccuini();
    void costruisciCampi();
    QWidget* costruisciPaginaScuola();
    QWidget* costruisciPaginaAutori();
    QWidget* costruisciPaginaDiscipline();
    // A memo's page: a panel with its caption from the catalogue, the memo below.
    QWidget* costruisciPaginaMemo(Campo memo, const char* nomePannello, const char* nomeEtichetta);
    void collegaCampi();
    void impostaOrdineTabulazione();
    void SetMaxLen();
    struct Adattatore;
    static const Adattatore& adattatore(TipoCampo tipo);
    void applicaDimensioneMinima();
    // What the window manager draws around the window: nothing until it has framed it.
    QMargins cornice() const;
    // Once framed, the place usaImpostazioni chose again, with the frame now known.
    void collocaConLaCornice();

    void naviga(ComandoPagina comando);
    void aggiornaSuggerimento();
    // The application hint takes lunga; the status line shows it when it changed, or anyway.
    void impostaSuggerimento(const QString& lunga, bool riscrivi);
    void aggiornaIndicatore(TMemo* memo);
    void memoEntrata(TMemo* memo);
    void memoUscita();
    void riprendiIndicatore(); // the gauge back after the status line's warning
    enum class OperazioneModifica { Taglia, Copia, Incolla, SelezionaTutto };
    void eseguiModifica(OperazioneModifica op);
    template <class Controllo> static void applicaModifica(Controllo& c, OperazioneModifica op);
    void stampaSuFile(const Scheda& scheda, const QPrinter& scelta);
    void stampaSuStampante(const Scheda& scheda, const QPrinter& scelta);

    // Runs one handler body; a failure goes to the error report instead of the event loop.
    template <class F> void protetto(F&& corpo);

    Dialoghi& dialoghi_;
    Aiuto& aiuto_;
    DocumentoScheda documento_{*this, dialoghi_};
    // The choices of the print dialog (printer, paper, copies, file), kept between prints; built
    // on the first print, since a QPrinter loads the system's printing libraries. Nothing is
    // ever printed on it: each print draws on a device of its own.
    std::unique_ptr<QPrinter> stampante_;
    Impostazioni* impostazioni_ = nullptr;
    std::array<QWidget*, NumeroCampi> campi_{};
    QString suggerimento_;
    bool indicatoreSospeso_ = false; // the gauge hidden for the status line's warning
    bool avvisoMostrato_ = false;    // the status line shows that warning
    QPoint puntatoreAvviso_;         // where the pointer was when it came
    // The minimum outer size FormCreate gives the window, which is also its size at start (the
    // width the memos' lines of a freshly opened card follow).
    static constexpr int LarghezzaFinestra = LarghezzaFinestraNuova;
    static constexpr int AltezzaFinestra = 430;
    int larghezzaMinima_ = 0;
    int altezzaMinima_ = 0;
    bool completata_ = false;
    // The place still to be checked once the frame is known: the remembered one, or the
    // first start's.
    enum class Collocazione { Fatta, Ricordata, Iniziale };
    Collocazione collocazione_ = Collocazione::Fatta;
    // Holds the notebooks: on a screen smaller than the window the pages scroll.
    QScrollArea* areaPagine_ = nullptr;
};

// A device of its own for each print to a printer, so that a printer a failure left in a bad
// state is never used again: it carries the printer, the paper and the copies chosen in the
// dialog (scelta), and asks for the resolution of every PDF.
std::unique_ptr<QPrinter> NuovaStampante(const QPrinter& scelta);

template <class F> void TMainForm::protetto(F&& corpo)
{
    try {
        corpo();
    } catch (const std::exception& e) {
        dialoghi_.errore(this, QString::fromUtf8(e.what()));
    }
}

} // namespace vendrisa
