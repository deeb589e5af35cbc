#pragma once
// The catalogue booklet over a page surface: a cover with the title and the introduction, the
// contents, and every card from an odd page, laid out exactly as it prints on its own, so that
// a two-sided print keeps each card on sheets of its own. Every page but the cover carries
// the booklet's page number in a footer below the lowest line a card's layout can reach.

#include "superficie.h"
#include "superficie_differita.h"

#include "card/scheda.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vendrisa
{

struct PresentazioneLibretto {
    std::string titolo;                 // Windows-1252
    std::vector<std::string> paragrafi; // of the introduction, Windows-1252; may be none
};

// 0-based pages; a page's booklet number is its index + 1.
struct PagineLibretto {
    int indice = 0;          // the first page of the contents
    std::vector<int> schede; // the first page of each card, in the order added
    int pagine = 0;          // in all
};

// A card's entry in the contents: its title, "(senza titolo)" when blank, and its school.
// Windows-1252, blanks at the ends dropped.
std::string TitoloInIndice(const Scheda& scheda);
std::string ScuolaInIndice(const Scheda& scheda);

class Libretto
{
public:
    // The booklet is measured on superficie and drawn there by Componi; superficie must
    // outlive it.
    explicit Libretto(SuperficiePagina& superficie);
    ~Libretto();
    Libretto(const Libretto&) = delete;
    Libretto& operator=(const Libretto&) = delete;

    // The card is laid out now, as its own print-out (its warnings are given now), and kept
    // for Componi: its pages are known before the contents are written.
    void Aggiungi(const Scheda& scheda);
    std::size_t Schede() const { return schede_.size(); }

    // Draws the whole booklet, from BeginDoc to EndDoc, and gives where each part begins.
    // Nothing is drawn without a card.
    PagineLibretto Componi(const PresentazioneLibretto& presentazione);

private:
    struct SchedaImpaginata {
        std::unique_ptr<SuperficieDifferita> impaginata;
        int pagine = 0;
        std::string titolo;
        std::string scuola;
    };

    SuperficiePagina& superficie_;
    std::vector<SchedaImpaginata> schede_;
};

} // namespace vendrisa
