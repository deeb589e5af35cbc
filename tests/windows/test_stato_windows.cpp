// The editor's state files on Windows: what is taken and what is refused, by name and in a
// folder opened before.

#include "card/file_di_stato.h"
#include "file_di_prova.h"
#include "largo.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace vendrisa
{
namespace
{

using test::CartellaTemporanea;
using test::Largo;
using test::ScriviFile;

// Runs each path under both link policies and through both the reader and the checker. None of
// these paths is a link, so the outcome must be the same all four times.
TEST(StatoWindows, CheCosaSiPrendeECheCosaNo)
{
    CartellaTemporanea c;
    // The CR LF has to come back byte for byte: a read in text mode would hand back "a=1\n" and
    // fail the comparison of the data below.
    ScriviFile(c / "impostazioni", "a=1\r\n");
    // 5000 bytes against the 4096 passed as the limit below, so this one is refused for its size
    // alone.
    ScriviFile(c / "grande", std::string(5000, 'x'));
    ASSERT_TRUE(::CreateDirectoryW(Largo(c / "cartella").c_str(), nullptr));
    const struct {
        const char* caso;
        std::string percorso;
        EsitoStato esito;
        const char* descrizione;
    } casi[] = {
        {"un file dell'utente", c / "impostazioni", EsitoStato::Letto, ""},
        {"nulla", c / "manca", EsitoStato::Mancante, "file inesistente"},
        {"una cartella", c / "cartella", EsitoStato::NonRegolare,
         "\xC3\xA8 una cartella, non un file"},
        {"un dispositivo", "NUL", EsitoStato::NonRegolare,
         "non \xC3\xA8 un file regolare ma un dispositivo a caratteri"},
        {"oltre il limite", c / "grande", EsitoStato::TroppoGrande, "supera il limite di 4 KiB"},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        for (const Collegamenti l : {Collegamenti::Rifiutati, Collegamenti::Seguiti}) {
            const FileDiStato f = LeggiFileDiStato(k.percorso, 4096, l);
            EXPECT_EQ(f.esito, k.esito);
            // The limit is passed again because the text quotes it: 4096 comes out as "4 KiB". A
            // file that was read has an empty description.
            EXPECT_EQ(f.descrizione(4096), k.descrizione);
            EXPECT_EQ(ControllaFileDiStato(k.percorso, 4096, l).esito, k.esito);
            if (f.letto()) {
                EXPECT_EQ(f.dati, "a=1\r\n");
            }
        }
    }
}

TEST(StatoWindows, UnNomeInUnaCartellaApertaPrima)
{
    CartellaTemporanea c;
    ASSERT_TRUE(::CreateDirectoryW(Largo(c / "recupero").c_str(), nullptr));
    ScriviFile(c / "recupero/copia", "dati\r\n");
    // Starts from a value the test does not expect, so that Letto below can only come from the
    // call.
    EsitoStato esito = EsitoStato::Errore;
    const int cartella = ApriCartellaDiStato(c / "recupero", &esito);
    ASSERT_GE(cartella, 0);
    EXPECT_EQ(esito, EsitoStato::Letto);
    FileDiStato f = LeggiFileDiStato(cartella, "copia", 4096, Collegamenti::Rifiutati);
    ASSERT_TRUE(f.letto()) << f.descrizione(4096);
    EXPECT_EQ(f.dati, "dati\r\n");
    EXPECT_EQ(LeggiFileDiStato(cartella, "manca", 4096, Collegamenti::Rifiutati).esito,
              EsitoStato::Mancante);
    // There is no "a" in the folder, so a plain lookup would end in Mancante; Errore shows that
    // the name itself is refused for its separator.
    EXPECT_EQ(LeggiFileDiStato(cartella, "a/b", 4096, Collegamenti::Rifiutati).esito,
              EsitoStato::Errore);
    // Renamed meanwhile, and another folder put in its place: it is still the folder that
    // was opened.
    ASSERT_TRUE(::MoveFileExW(Largo(c / "recupero").c_str(), Largo(c / "spostata").c_str(), 0))
        << ::GetLastError();
    ASSERT_TRUE(::CreateDirectoryW(Largo(c / "recupero").c_str(), nullptr));
    // Same path and name but other content: a reader that went back to the path instead of the
    // open folder would return this text.
    ScriviFile(c / "recupero/copia", "di un altro\r\n");
    f = LeggiFileDiStato(cartella, "copia", 4096, Collegamenti::Rifiutati);
    ASSERT_TRUE(f.letto()) << f.descrizione(4096);
    EXPECT_EQ(f.dati, "dati\r\n");
    ChiudiCartellaDiStato(cartella);

    // The second case relies on the rename above, which left the first "copia" under "spostata".
    const struct {
        const char* caso;
        std::string percorso;
        EsitoStato esito;
    } rifiutate[] = {
        {"nulla", c / "manca", EsitoStato::Mancante},
        {"un file", c / "spostata/copia", EsitoStato::NonRegolare},
        {"nessun nome", "", EsitoStato::Mancante},
    };
    for (const auto& k : rifiutate) {
        SCOPED_TRACE(k.caso);
        // No case expects Letto, so an outcome left unset on failure would be noticed.
        EsitoStato e = EsitoStato::Letto;
        EXPECT_EQ(ApriCartellaDiStato(k.percorso, &e), -1);
        EXPECT_EQ(e, k.esito);
    }
}

} // namespace
} // namespace vendrisa
