#include "dialoghi_qt.h"

#include "taboutbox.h"
#include "tapplication.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace vendrisa
{

namespace
{

QMessageBox::Icon iconaDi(Dialoghi::Icona icona)
{
    switch (icona) {
    case Dialoghi::Icona::Informazione:
        return QMessageBox::Information;
    case Dialoghi::Icona::Avviso:
        return QMessageBox::Warning;
    case Dialoghi::Icona::Domanda:
        return QMessageBox::Question;
    case Dialoghi::Icona::Errore:
        return QMessageBox::Critical;
    case Dialoghi::Icona::Nessuna:
        break;
    }
    return QMessageBox::NoIcon;
}

// Keeps the widget it filters hidden.
class SempreNascosto : public QObject
{
public:
    explicit SempreNascosto(QWidget* w) : QObject(w) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            static_cast<QWidget*>(o)->hide();
        return QObject::eventFilter(o, e);
    }
};

} // namespace

Dialoghi::Risposta DialoghiQt::messaggio(QWidget* padre, const QString& testo,
                                         const QString& titolo, Pulsanti pulsanti, Icona icona)
{
    QMessageBox box(iconaDi(icona), titolo, testo, QMessageBox::NoButton, padre);
    box.setTextFormat(Qt::PlainText);
    switch (pulsanti) {
    case Pulsanti::SiNoAnnulla:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case Pulsanti::SiNo:
        // Escape and the close box answer neither: Qt would take them for No, and a No here
        // throws something away (a recovery copy). A hidden Cancel stands for "not now".
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Cancel)->hide();
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case Pulsanti::OkAnnulla:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case Pulsanti::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return Risposta::Si;
    case QMessageBox::No:
        return Risposta::No;
    case QMessageBox::Ok:
        return Risposta::Ok;
    default:
        break;
    }
    // Closed some other way: the box's escape answer.
    return pulsanti == Pulsanti::Ok ? Risposta::Ok : Risposta::Annulla;
}

void DialoghiQt::ConfiguraDialogoFile(QFileDialog& dialogo, const OpzioniFile& opzioni)
{
    dialogo.setWindowTitle(opzioni.titolo);
    // Qt's own dialog: it honours every setting below and speaks Italian with qtbase_it.
    dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
    dialogo.setAcceptMode(opzioni.salva ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open takes a name that does not exist too; the open command reports it.
    dialogo.setFileMode(QFileDialog::AnyFile);
    // Save as asks its own overwrite question.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialogo.setNameFilter(opzioni.filtro);
    // The entry reads "Scheda docum. *.vd4", without Qt repeating the pattern after it.
    dialogo.setOption(QFileDialog::HideNameFilterDetails, true);
    dialogo.setDefaultSuffix(opzioni.estensione);
    dialogo.setDirectory(opzioni.cartellaIniziale.isEmpty() ? QStringLiteral(".")
                                                            : opzioni.cartellaIniziale);
    if (!opzioni.nomeIniziale.isEmpty())
        dialogo.selectFile(opzioni.nomeIniziale);
}

QString DialoghiQt::nomeFile(QWidget* padre, const OpzioniFile& opzioni)
{
    QFileDialog dialogo(padre);
    ConfiguraDialogoFile(dialogo, opzioni);
    if (dialogo.exec() != QDialog::Accepted)
        return {};
    const QStringList scelti = dialogo.selectedFiles();
    return scelti.isEmpty() ? QString() : scelti.first();
}

void DialoghiQt::ConfiguraDialogoStampa(QPrintDialog& dialogo, const QString& fileSuggerito)
{
    // Printer, its settings and copies; the card is always printed whole.
    auto opzioni = dialogo.options();
    opzioni &= ~(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection |
                 QAbstractPrintDialog::PrintCurrentPage);
    opzioni |= QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize;
    dialogo.setOptions(opzioni);
    dialogo.setPrintRange(QAbstractPrintDialog::AllPages);
    // Qt's own dialog shows its page range ("Pages from ... to", a page list, odd or even pages)
    // whatever the options say, and shows it again each time the dialog is shown; the print-out
    // ignores all of it.
    for (QWidget* w : dialogo.findChildren<QWidget*>(QStringLiteral("gbPrintRange"))) {
        w->hide();
        w->installEventFilter(new SempreNascosto(w));
    }
    // Qt offers print.pdf in the home folder; a file chosen before stays as it is.
    for (auto* nome : dialogo.findChildren<QLineEdit*>(QStringLiteral("filename"))) {
        if (!fileSuggerito.isEmpty() && dialogo.printer()->outputFileName().isEmpty())
            nome->setText(fileSuggerito);
        // A bare name typed over the proposal belongs beside it, not in the program's working
        // folder: it is made whole once typed, before the dialog checks it can be written.
        const QString proposto = nome->text();
        QObject::connect(nome, &QLineEdit::editingFinished, nome, [nome, proposto] {
            const QString intero = NomeFileStampaIntero(nome->text(), proposto);
            if (intero != nome->text())
                nome->setText(intero);
        });
    }
}

QString NomeFileStampaIntero(const QString& scritto, const QString& proposto)
{
    if (scritto.isEmpty() || !QFileInfo(proposto).isAbsolute() || QFileInfo(scritto).isAbsolute())
        return scritto;
    return QDir::cleanPath(QFileInfo(proposto).dir().absoluteFilePath(scritto));
}

bool DialoghiQt::stampa(QWidget* padre, QPrinter& stampante, const QString& fileSuggerito)
{
    QPrintDialog dialogo(&stampante, padre);
    ConfiguraDialogoStampa(dialogo, fileSuggerito);
    auto* campo = dialogo.findChild<QLineEdit*>(QStringLiteral("filename"));
    const QString proposto = campo ? campo->text() : QString();
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    // A name set without the keyboard's editing finishing (an accessibility tool) is made
    // whole all the same.
    if (stampante.outputFormat() == QPrinter::PdfFormat)
        stampante.setOutputFileName(NomeFileStampaIntero(stampante.outputFileName(), proposto));
    return true;
}

bool DialoghiQt::anteprima(QDialog& anteprima)
{
    return anteprima.exec() == QDialog::Accepted;
}

void DialoghiQt::informazioni(QWidget* /*padre*/)
{
    if (informazioni_)
        informazioni_->exec();
}

void DialoghiQt::errore(QWidget* padre, const QString& messaggio)
{
    MostraBoxErrore(padre, messaggio);
}

void MostraBoxErrore(QWidget* padre, const QString& messaggio)
{
    QMessageBox box(QMessageBox::Critical, TApplication::titolo(), TestoErrore(messaggio),
                    QMessageBox::Ok, padre);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace vendrisa
