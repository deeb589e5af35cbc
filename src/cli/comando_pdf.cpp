// vd4 pdf: the print-out of many cards into one PDF.
#include "comandi.h"

#include "lettura.h"
#include "pdf_indice.h"
#include "pdf_pagine.h"

#include "card/cp1252.h"
#include "print/qt/superficie_qt.h"
#include "print/stampa_scheda.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QSaveFile>

#include <exception>

#include <sys/stat.h>

namespace vendrisa::cli
{

namespace
{

bool StessoFile(const std::string& a, const std::string& b)
{
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Progress on one terminal line, cleared before any other message.
class Avanzamento
{
public:
    Avanzamento(std::ostream& err, bool attivo, std::size_t totale)
        : err_(err), attivo_(attivo), totale_(totale)
    {
    }
    void mostra(std::size_t fatti)
    {
        if (attivo_) {
            err_ << "\rvd4 pdf: " << fatti << '/' << totale_ << std::flush;
            visibile_ = true;
        }
    }
    // The stream to write a whole-line message to.
    std::ostream& messaggio()
    {
        if (visibile_) {
            err_ << "\r\x1b[K";
            visibile_ = false;
        }
        return err_;
    }

private:
    std::ostream& err_;
    bool attivo_;
    std::size_t totale_;
    bool visibile_ = false;
};

} // namespace

int ComandoPdf(const OpzioniPdf& o, std::ostream& err)
{
    if (!QGuiApplication::instance()) {
        err << "vd4 pdf: manca l'applicazione grafica (QGuiApplication)\n";
        return EsitoErrore;
    }
    const QByteArray nomeLocale(o.uscita.data(), static_cast<int>(o.uscita.size()));
    const QString nomeUscita = QFile::decodeName(nomeLocale);
    if (QFile::encodeName(nomeUscita) != nomeLocale) {
        err << o.uscita << ": nome di file non rappresentabile\n";
        return EsitoErrore;
    }
    for (const std::string& f : o.file) {
        if (StessoFile(f, o.uscita)) {
            err << "vd4 pdf: il file PDF " << o.uscita << " è anche una delle schede da leggere\n";
            return EsitoErrore;
        }
    }

    // Written beside the target and put in place only when complete.
    QSaveFile file(nomeUscita);
    if (!file.open(QIODevice::WriteOnly)) {
        err << o.uscita << ": " << file.errorString().toStdString() << '\n';
        return EsitoErrore;
    }
    // In memory first: the outline is added to the finished bytes.
    QBuffer memoria;
    memoria.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&memoria);
    PreparaPdf(pdf);

    Avanzamento avanzamento(err, o.avanzamento, o.file.size());
    const std::string* corrente = nullptr;
    SuperficieQtContata superficie(pdf, [&](const std::string& testo, const std::string&) {
        avanzamento.messaggio() << *corrente << ": " << Cp1252aUtf8(testo) << '\n';
    });

    int esito = EsitoOk;
    std::size_t stampate = 0;
    std::vector<VoceIndicePdf> segnalibri;
    for (std::size_t i = 0; i < o.file.size(); ++i) {
        avanzamento.mostra(i);
        const LetturaScheda l = LeggiPerComando(o.file[i]);
        esito = Peggiore(esito, l.esito);
        if (!l.scheda) {
            avanzamento.messaggio() << l.messaggio << '\n';
            continue;
        }
        corrente = &o.file[i];
        segnalibri.push_back(
            {superficie.pagineIniziate(),
             TitoloSegnalibro(l.scheda->valore(Campo::ETitolo), l.scheda->valore(Campo::CBTipo),
                              l.scheda->valore(Campo::ENomes))});
        try {
            StampaScheda(*l.scheda, superficie);
        } catch (const std::exception& e) {
            file.cancelWriting();
            avanzamento.messaggio() << o.uscita << ": " << e.what() << '\n';
            return EsitoErrore;
        }
        ++stampate;
    }
    avanzamento.mostra(o.file.size());
    std::ostream& fine = avanzamento.messaggio();

    const bool dipinto = superficie.Chiudi();
    if (stampate == 0) {
        file.cancelWriting();
        fine << "vd4 pdf: nessuna scheda valida, " << o.uscita << " non è stato scritto\n";
        return Peggiore(esito, EsitoNonValido);
    }
    if (!dipinto) {
        file.cancelWriting();
        fine << o.uscita << ": errore nella scrittura del PDF\n";
        return EsitoErrore;
    }
    try {
        const std::string finito = AggiungiIndicePdf(
            memoria.data().toStdString(),
            stampate == 1 ? segnalibri.front().titolo : "Schede di documentazione", segnalibri);
        if (file.write(finito.data(), static_cast<qint64>(finito.size())) !=
            static_cast<qint64>(finito.size())) {
            file.cancelWriting();
            fine << o.uscita << ": " << file.errorString().toStdString() << '\n';
            return EsitoErrore;
        }
    } catch (const ErroreIndicePdf& e) {
        file.cancelWriting();
        fine << o.uscita << ": " << e.what() << '\n';
        return EsitoErrore;
    }
    if (!file.commit()) {
        fine << o.uscita << ": " << file.errorString().toStdString() << '\n';
        return EsitoErrore;
    }
    return esito;
}

} // namespace vendrisa::cli
