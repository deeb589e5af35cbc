// The fingerprint of a card file: what we read or wrote, against what the path names now.

#include "card/formato.h"
#include "card/impronta.h"
#include "file_di_prova.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace vendrisa
{
namespace
{

using test::CartellaTemporanea;
using test::ScriviFile;

Scheda UnaScheda()
{
    Scheda s;
    s.valore(Campo::ETitolo) = "Titolo";
    s.righe(Campo::MDescriz) = {"riga"};
    return s;
}

TEST(Impronta, ReadAndWrittenMatchTheFileOnDisk)
{
    CartellaTemporanea t;
    const std::string nome = t / "s.vd4";
    ImprontaFile scritta;
    ScriviScheda(nome, UnaScheda(), &scritta);
    EXPECT_TRUE(scritta.esiste);
    EXPECT_TRUE(scritta.hashNoto);
    EXPECT_FALSE(CambiatoDa(scritta, ImprontaAttuale(nome)));
    const RisultatoLettura letta = LeggiScheda(nome);
    EXPECT_FALSE(CambiatoDa(letta.impronta, ImprontaAttuale(nome)));
    EXPECT_EQ(letta.impronta.hash, scritta.hash);
    EXPECT_EQ(letta.impronta.hash, HashByte(SerializzaScheda(UnaScheda())));
}

TEST(Impronta, ChangesSeenAndNotSeen)
{
    struct Caso {
        const char* nome;
        std::function<void(const std::string& file, const std::string& cartella)> cambia;
        bool cambiato;
    };
    const std::vector<Caso> casi = {
        {"nothing", [](const std::string&, const std::string&) {}, false},
        {"gone: nothing of it can be lost",
         [](const std::string& f, const std::string&) { ASSERT_EQ(::unlink(f.c_str()), 0); },
         false},
        {"other bytes, same size and time",
         [](const std::string& f, const std::string&) {
             struct stat st = {};
             ASSERT_EQ(::stat(f.c_str(), &st), 0);
             std::string d = test::LeggiFile(f);
             d[d.size() / 2] ^= 1;
             ScriviFile(f, d);
             const timespec tempi[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), tempi, 0), 0);
         },
         true},
        {"same bytes, another inode",
         [](const std::string& f, const std::string& c) {
             ScriviFile(c + "/nuovo", test::LeggiFile(f));
             ASSERT_EQ(::rename((c + "/nuovo").c_str(), f.c_str()), 0);
         },
         true},
        {"a FIFO in its place (looked at without blocking)",
         [](const std::string& f, const std::string&) {
             ASSERT_EQ(::unlink(f.c_str()), 0);
             ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         },
         true},
        {"a folder in its place",
         [](const std::string& f, const std::string&) {
             ASSERT_EQ(::unlink(f.c_str()), 0);
             ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
         },
         true},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        CartellaTemporanea t;
        const std::string nome = t / "s.vd4";
        ImprontaFile scritta;
        ScriviScheda(nome, UnaScheda(), &scritta);
        caso.cambia(nome, t.percorso());
        EXPECT_EQ(CambiatoDa(scritta, ImprontaAttuale(nome)), caso.cambiato);
    }
}

} // namespace
} // namespace vendrisa
