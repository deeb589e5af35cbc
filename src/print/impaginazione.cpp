/*
 * Lays text on a page surface line by line, moving a vertical cursor down after each one.
 * IniziaStampa must run first, since it opens the document and measures the line pitch; FineStampa
 * closes it. StampaRiga, StampaEtichetta and StampaCorsivo test for a full page before drawing,
 * and a break draws the running header and resets the cursor. The centred lines and RigaVuota move
 * the cursor without that test.
 */
#include "impaginazione.h"

#include <utility>

namespace vendrisa
{

Impaginazione::Impaginazione(SuperficiePagina& superficie, LettoreTitolo titolo)
    : superficie_(superficie), titolo_(std::move(titolo))
{
}

void Impaginazione::IniziaStampa()
{
    superficie_.BeginDoc();
    superficie_.SetFontName("Arial");
    superficie_.SetFontSize(10);
    const int h = superficie_.TextHeight("Ag");
    // Text height plus a fifth, in integer division: a height of 48 gives 48 + 9 = 57. It holds
    // only for the font set just above.
    stato_.AltezzaRiga = h + h / 5;
    stato_.MargineSinistro = MarginePagina;
    stato_.MargineSuperiore = MarginePagina;
    stato_.PosizioneY = stato_.MargineSuperiore;
}

void Impaginazione::FineStampa()
{
    superficie_.EndDoc();
}

// Strictly greater, so a line starting exactly on the threshold still prints: with a page height
// of 3508 the limit is 3333, and 3334 breaks.
bool Impaginazione::PaginaPiena() const
{
    // Compared in floating point: with a top margin of 250 the threshold is exactly H - 175.
    return static_cast<double>(stato_.PosizioneY) >
           static_cast<double>(superficie_.PageHeight()) - 0.7 * stato_.MargineSuperiore;
}

void Impaginazione::IntestazionePagina()
{
    stato_.PosizioneY = stato_.MargineSuperiore;
    superficie_.Arredo(true);
    superficie_.TextOut(stato_.MargineSinistro, stato_.PosizioneY, titolo_ ? titolo_() : "");
    const std::string pagina = "pag. " + std::to_string(superficie_.PageNumber());
    superficie_.TextOut(superficie_.PageWidth() - superficie_.TextWidth(pagina) -
                            stato_.MargineSinistro,
                        stato_.PosizioneY, pagina);
    superficie_.Arredo(false);
    if (superficie_.PageNumber() == 3)
        superficie_.MessageBox(TestoAvvisoTerzaPagina, TitoloAvvisoTerzaPagina);
    stato_.PosizioneY += 2 * stato_.AltezzaRiga;
}

void Impaginazione::InterrompiSePiena()
{
    if (PaginaPiena()) {
        superficie_.NewPage();
        IntestazionePagina();
    }
}

int Impaginazione::XCentrato(const std::string& testo)
{
    // C++ division truncates toward zero, as the centring needs for texts wider than the page.
    return (superficie_.PageWidth() - superficie_.TextWidth(testo)) / 2;
}

void Impaginazione::RigaCentrata(const std::string& testo)
{
    superficie_.NuovaParte(ParteTesto::Paragrafo);
    superficie_.TextOut(XCentrato(testo), stato_.PosizioneY, testo);
    stato_.PosizioneY += stato_.AltezzaRiga;
}

void Impaginazione::TitoloCentrato(const std::string& testo)
{
    // The size is doubled before XCentrato measures, so the width is that of the font drawn, then
    // put back for the following lines.
    const int dimensione = superficie_.FontSize();
    superficie_.SetFontSize(2 * dimensione);
    superficie_.NuovaParte(ParteTesto::Titolo);
    superficie_.TextOut(XCentrato(testo), stato_.PosizioneY, testo);
    superficie_.SetFontSize(dimensione);
    stato_.PosizioneY += 2 * stato_.AltezzaRiga;
}

void Impaginazione::StampaRiga(const std::string& testo)
{
    // The break comes before the flag is consumed, and the header leaves continua_ alone, so a
    // paragraph can run on over a new page. The flag serves one line only.
    InterrompiSePiena();
    if (!std::exchange(continua_, false))
        superficie_.NuovaParte(ParteTesto::Paragrafo);
    superficie_.TextOut(stato_.MargineSinistro, stato_.PosizioneY, testo);
    stato_.PosizioneY += stato_.AltezzaRiga;
}

void Impaginazione::StampaEtichetta(const std::string& etichetta, const std::string& valore)
{
    // Break while the style is still regular, or the running header would come out bold.
    InterrompiSePiena();
    superficie_.SetFontStyle(StileCarattere::Grassetto);
    superficie_.NuovaParte(ParteTesto::Etichetta);
    superficie_.TextOut(stato_.MargineSinistro, stato_.PosizioneY, etichetta);
    superficie_.SetFontStyle(StileCarattere::Normale);
    superficie_.NuovaParte(ParteTesto::Paragrafo);
    // The label is measured in the regular style, after the style is set back.
    superficie_.TextOut(stato_.MargineSinistro + superficie_.TextWidth(etichetta),
                        stato_.PosizioneY, valore);
    stato_.PosizioneY += stato_.AltezzaRiga;
}

void Impaginazione::StampaCorsivo(const std::string& testo)
{
    InterrompiSePiena();
    superficie_.SetFontStyle(StileCarattere::Corsivo);
    superficie_.NuovaParte(ParteTesto::Paragrafo);
    superficie_.TextOut(stato_.MargineSinistro, stato_.PosizioneY, testo);
    superficie_.SetFontStyle(StileCarattere::Normale);
    stato_.PosizioneY += stato_.AltezzaRiga;
}

void Impaginazione::RigaVuota()
{
    stato_.PosizioneY += stato_.AltezzaRiga;
}

} // namespace vendrisa
