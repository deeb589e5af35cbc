// vd4 pdf: the print-out of many cards into one PDF.
#include "comandi.h"

#include "avanzamento.h"
#include "lettura.h"
#include "pdf_indice.h"

#include "card/cp1252.h"
#include "card/file_sicuro.h"
#include "print/qt/righe_memo.h"
#include "print/qt/stampa_qt.h"

#include <QGuiApplication>

#include <exception>
#include <string_view>

#include <sys/stat.h>

namespace vendrisa::cli
{

namespace
{

// The PDF of every valid card, laid out as the editor lays it out after opening the card.
struct PdfComposto {
    std::string dati;
    std::vector<SegnalibroPdf> segnalibri; // one per card, at its first page
    std::size_t schede = 0;                // cards printed
    int esito = EsitoOk;                   // of the reading
};

// Reports the cards it cannot read and goes on; throws std::runtime_error when the PDF writer
// fails.
PdfComposto ComponiPdf(const OpzioniPdf& o, Avanzamento& avanzamento)
{
    const std::string* corrente = nullptr;
    DocumentoPdf documento([&](const std::string& testo, const std::string&) {
        avanzamento.messaggio() << *corrente << ": " << Cp1252aUtf8(testo) << '\n';
    });
    PdfComposto r;
    for (std::size_t i = 0; i < o.file.size(); ++i) {
        avanzamento.mostra("schede", i, o.file.size());
        const LetturaScheda l = LeggiPerComando(o.file[i]);
        if (!l.avviso.empty()) {
            avanzamento.messaggio() << l.avviso << '\n';
        }
        r.esito = Peggiore(r.esito, l.esito);
        if (!l.scheda) {
            avanzamento.messaggio() << l.messaggio << '\n';
            continue;
        }
        corrente = &o.file[i];
        r.segnalibri.push_back(
            {documento.Pagine(),
             TitoloSegnalibro(l.scheda->valore(Campo::ETitolo), l.scheda->valore(Campo::CBTipo),
                              l.scheda->valore(Campo::ENomes))});
        documento.Aggiungi(SchedaDopoApertura(*l.scheda));
    }
    avanzamento.mostra("schede", o.file.size(), o.file.size());
    r.schede = static_cast<std::size_t>(documento.Stampe());
    if (r.schede > 0)
        r.dati = documento.Chiudi(
            r.schede == 1 ? r.segnalibri.front().titolo : "Schede di documentazione", r.segnalibri);
    return r;
}

// Puts the PDF in place through the card layer's safe save: the old file stays whole unless
// every byte was written, flushed and closed.
int ScriviPdf(const std::string& uscita, std::string_view dati, std::ostream& err)
{
    try {
        SalvaFileSicuro(uscita, dati);
    } catch (const std::exception& e) {
        err << uscita << ": " << e.what() << '\n';
        return EsitoErrore;
    }
    return EsitoOk;
}

} // namespace

int ComandoPdf(const OpzioniPdf& o, std::ostream& err)
{
    if (!QGuiApplication::instance()) {
        err << "vd4 pdf: manca l'applicazione grafica (QGuiApplication)\n";
        return EsitoErrore;
    }
    for (const std::string& f : o.file) {
        if (StessoFile(f, o.uscita)) {
            err << "vd4 pdf: il file PDF " << o.uscita << " è anche una delle schede da leggere\n";
            return EsitoErrore;
        }
    }

    Avanzamento avanzamento(err, o.avanzamento, "vd4 pdf");
    PdfComposto pdf;
    try {
        pdf = ComponiPdf(o, avanzamento);
    } catch (const std::exception& e) {
        avanzamento.messaggio() << o.uscita << ": " << e.what() << '\n';
        return EsitoErrore;
    }
    std::ostream& fine = avanzamento.messaggio();
    if (pdf.schede == 0) {
        fine << "vd4 pdf: nessuna scheda valida, " << o.uscita << " non è stato scritto\n";
        return Peggiore(pdf.esito, EsitoNonValido);
    }
    return Peggiore(pdf.esito, ScriviPdf(o.uscita, pdf.dati, fine));
}

} // namespace vendrisa::cli
