// vd4 pdf: the print-out of many cards into one PDF.
#include "comandi.h"

#include "avanzamento.h"
#include "introduzione.h"
#include "lettura.h"
#include "pdf_indice.h"

#include "card/cp1252.h"
#include "card/file_sicuro.h"
#include "print/qt/libretto_pdf.h"
#include "print/qt/righe_memo.h"
#include "print/qt/stampa_qt.h"
#include "print/scrittura_pdf.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include <sys/stat.h>

namespace vendrisa::cli
{

namespace
{

// The PDF goes to its file as it is written, through the safe road: memory does not grow with
// the PDF, and the old file stays whole unless every byte was written, flushed and closed.
class UscitaSuFile : public UscitaPdf
{
public:
    explicit UscitaSuFile(ScritturaSicura& file) : file_(file) {}
    void Scrivi(std::string_view byte) override { file_.Scrivi(byte); }

private:
    ScritturaSicura& file_;
};

// The PDF of every valid card, laid out as the editor lays it out after opening the card.
struct PdfComposto {
    std::size_t schede = 0; // cards printed
    int esito = EsitoOk;    // of the reading
};

// The print's warnings, each on the file of the card being added (*corrente).
SuperficieQt::Avviso AvvisiSulFile(Avanzamento& avanzamento, const std::string*& corrente)
{
    return [&avanzamento, &corrente](const std::string& testo, const std::string&) {
        avanzamento.messaggio() << *corrente << ": " << Cp1252aUtf8(testo) << '\n';
    };
}

// Reads the files in order with the progress shown and reports those that are no card; every
// card goes, as a freshly opened window holds it, to aggiungi with its bookmark title, with
// corrente naming its file. Gives the reading's outcome.
template <class Aggiungi>
int PerOgniScheda(const OpzioniPdf& o, Avanzamento& avanzamento, const std::string*& corrente,
                  Aggiungi&& aggiungi)
{
    const auto messaggi = [&]() -> std::ostream& { return avanzamento.messaggio(); };
    // The progress is shown before each file is read: the next file's number once a card is
    // done, the first before the loop.
    avanzamento.mostra("schede", 0, o.file.size());
    return PerOgniFile(o.file, messaggi, [&](std::size_t i, const LetturaScheda& l) {
        if (!l.scheda) {
            avanzamento.messaggio() << l.messaggio << '\n';
        } else {
            corrente = &o.file[i];
            aggiungi(SchedaDopoApertura(*l.scheda),
                     TitoloSegnalibro(l.scheda->valore(Campo::ETitolo),
                                      l.scheda->valore(Campo::CBTipo),
                                      l.scheda->valore(Campo::ENomes)));
        }
        avanzamento.mostra("schede", i + 1, o.file.size());
    });
}

// Reports the cards it cannot read and goes on; throws std::runtime_error when the PDF writer
// fails, ErroreIO when the file does.
PdfComposto ComponiPdf(const OpzioniPdf& o, UscitaPdf& uscita, Avanzamento& avanzamento)
{
    const std::string* corrente = nullptr;
    DocumentoPdf documento(uscita, AvvisiSulFile(avanzamento, corrente));
    PdfComposto r;
    std::vector<SegnalibroPdf> segnalibri; // one per card, at its first page
    r.esito =
        PerOgniScheda(o, avanzamento, corrente, [&](const Scheda& scheda, std::string titolo) {
            segnalibri.push_back({documento.Pagine(), std::move(titolo)});
            documento.Aggiungi(scheda);
        });
    r.schede = static_cast<std::size_t>(documento.Stampe());
    if (r.schede > 0)
        documento.Chiudi(r.schede == 1 ? segnalibri.front().titolo : "Schede di documentazione",
                         segnalibri);
    return r;
}

constexpr const char* TitoloLibretto = "Catalogo delle schede";

// The booklet: every valid card laid out as it is read, the whole PDF written at the end,
// once the pages of every card, and so the contents, are known.
PdfComposto ComponiLibretto(const OpzioniPdf& o, const PresentazioneLibretto& presentazione,
                            UscitaPdf& uscita, Avanzamento& avanzamento)
{
    const std::string* corrente = nullptr;
    LibrettoPdf libretto(uscita, AvvisiSulFile(avanzamento, corrente));
    PdfComposto r;
    r.esito =
        PerOgniScheda(o, avanzamento, corrente, [&](const Scheda& scheda, std::string titolo) {
            libretto.Aggiungi(scheda, std::move(titolo));
        });
    r.schede = libretto.Schede();
    if (r.schede > 0)
        libretto.Chiudi(presentazione, o.titolo.empty() ? TitoloLibretto : o.titolo);
    return r;
}

// A character the print-out cannot draw, as a message names it.
std::string Carattere(char32_t c)
{
    char codice[16];
    std::snprintf(codice, sizeof codice, "U+%04X", static_cast<unsigned>(c));
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return std::string("di controllo ") + codice;
    std::string r = "\xC2\xAB";
    AggiungiUtf8(r, c);
    return r + "\xC2\xBB (" + codice + ")";
}

// UTF-8 text for the cover in the print-out's Windows-1252, tabs and the like as blanks.
// Nullopt, with the character named in errore, for one that the print-out cannot draw: never
// dropped or replaced without a word.
std::optional<std::string> PerLaStampa(const std::string& utf8, std::string& errore)
{
    std::string r;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t n = DecodificaUtf8(utf8, i, c);
        if (n == 0) {
            errore = "un byte che non è UTF-8";
            return std::nullopt;
        }
        i += n;
        if (c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n')
            c = U' ';
        const std::optional<unsigned char> b =
            (c < 0x20 || (c >= 0x7F && c <= 0x9F)) ? std::nullopt : ByteDaCarattere(c);
        if (!b) {
            errore = "il carattere " + Carattere(c);
            return std::nullopt;
        }
        r += static_cast<char>(*b);
    }
    return r;
}

// The cover of the booklet, read and checked before anything is written.
std::optional<PresentazioneLibretto> Presentazione(const OpzioniPdf& o, std::ostream& err)
{
    PresentazioneLibretto p;
    std::string errore;
    const auto titolo = PerLaStampa(o.titolo.empty() ? TitoloLibretto : o.titolo, errore);
    if (!titolo) {
        err << "vd4 pdf: il titolo contiene " << errore
            << ", che la stampa non può scrivere (solo i caratteri di Windows-1252)\n";
        return std::nullopt;
    }
    p.titolo = *titolo;
    if (o.introduzione.empty())
        return p;
    auto paragrafi = LeggiIntroduzione(o.introduzione, "vd4 pdf", err);
    if (!paragrafi)
        return std::nullopt;
    for (std::size_t i = 0; i < paragrafi->size(); ++i) {
        const auto paragrafo = PerLaStampa((*paragrafi)[i], errore);
        if (!paragrafo) {
            err << "vd4 pdf: " << o.introduzione << ": il paragrafo " << i + 1
                << " dell'introduzione contiene " << errore
                << ", che la stampa non può scrivere (solo i caratteri di Windows-1252)\n";
            return std::nullopt;
        }
        p.paragrafi.push_back(*paragrafo);
    }
    return p;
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

    if (o.libretto && !o.introduzione.empty() && StessoFile(o.introduzione, o.uscita)) {
        err << "vd4 pdf: il file PDF " << o.uscita << " è anche l'introduzione da leggere\n";
        return EsitoErrore;
    }
    std::optional<PresentazioneLibretto> presentazione;
    if (o.libretto) {
        presentazione = Presentazione(o, err);
        if (!presentazione)
            return EsitoErrore;
    }

    // The target is looked at before any card is read: one that may not be written is refused
    // at once.
    std::unique_ptr<ScritturaSicura> file;
    try {
        file = std::make_unique<ScritturaSicura>(o.uscita);
    } catch (const std::exception& e) {
        err << o.uscita << ": " << e.what() << '\n';
        return EsitoErrore;
    }
    UscitaSuFile uscita(*file);
    Avanzamento avanzamento(err, o.avanzamento, "vd4 pdf");
    PdfComposto pdf;
    try {
        pdf = presentazione ? ComponiLibretto(o, *presentazione, uscita, avanzamento)
                            : ComponiPdf(o, uscita, avanzamento);
        if (pdf.schede > 0)
            file->Conferma();
    } catch (const std::exception& e) {
        // Unconfirmed, the target stays as it was.
        avanzamento.messaggio() << o.uscita << ": " << e.what() << '\n';
        return EsitoErrore;
    }
    if (pdf.schede == 0) {
        avanzamento.messaggio() << "vd4 pdf: nessuna scheda valida, " << o.uscita
                                << " non è stato scritto\n";
        return Peggiore(pdf.esito, EsitoNonValido);
    }
    return pdf.esito;
}

} // namespace vendrisa::cli
