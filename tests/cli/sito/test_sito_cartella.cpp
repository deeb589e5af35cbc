// vd4 sito over hostile folders, through the built binary: what stands where the site or its
// lock should be, another user's site and parent, a site's mode, group and ACL, a hand-made
// marker, the hidden folders that killed runs left next to a live run's, and runs at once.

#include "card/formato.h"
#include "file_di_prova.h"
#include "processi_sito.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

namespace vendrisa
{
namespace
{

using namespace vendrisa::test;

const std::string Blocco = ".sito.vd4-sito.lock";

bool Root()
{
    return ::geteuid() == 0;
}

bool Programma(const char* nome)
{
    return std::system(("command -v " + std::string(nome) + " >/dev/null 2>&1").c_str()) == 0;
}

// The standard output of a shell command (paths in a temporary folder need no quoting).
std::string Uscita(const std::string& comando)
{
    std::string r;
    if (FILE* f = ::popen(comando.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            r.append(buf, n);
        }
        ::pclose(f);
    }
    return r;
}

// The ACL as getfacl prints it, numeric, without the header.
std::string Acl(const std::string& p)
{
    return Uscita("getfacl -n --omit-header -p '" + p + "' 2>/dev/null");
}

void Comando(const std::string& comando)
{
    ASSERT_EQ(std::system(comando.c_str()), 0) << comando;
}

std::string NuovaScheda(const std::string& file, const std::string& titolo)
{
    vendrisa::Scheda s;
    s.valore(Campo::ETitolo) = titolo;
    s.righe(Campo::MDescriz) = {"Il testo di " + titolo};
    ScriviScheda(file, s);
    ::chmod(file.c_str(), 0644);
    return file;
}

// The keys whose values differ between two snapshots, one a line; "" when they are equal.
std::string Differenze(const std::map<std::string, std::string>& a,
                       const std::map<std::string, std::string>& b)
{
    std::string d;
    for (const auto& [k, v] : a) {
        const auto i = b.find(k);
        if (i == b.end()) {
            d += "tolto: " + k + "\n";
        } else if (i->second != v) {
            d += "cambiato: " + k + "\n";
        }
    }
    for (const auto& [k, v] : b) {
        if (!a.count(k)) {
            d += "aggiunto: " + k + "\n";
        }
    }
    return d;
}

// radice/dove holds the site "sito"; radice/schede the cards; radice/casa is HOME.
struct Ambiente {
    CartellaTemporanea radice;
    std::string casa = radice / "casa";
    std::string schede = radice / "schede";
    std::string dove = radice / "dove";
    std::string sito = dove + "/sito";
    std::string nuova;
    std::vector<std::string> vecchie;
    int viva = -1; // a lock held as a live run holds its folder
    std::string acl;

    Ambiente()
    {
        ::chmod(radice.percorso().c_str(), 0755);
        ::mkdir(casa.c_str(), 0777);
        ::chmod(casa.c_str(), 0777);
        ::mkdir(schede.c_str(), 0755);
        ::mkdir(dove.c_str(), 0755);
        nuova = NuovaScheda(schede + "/nuova.vd4", "Scheda nuova");
        for (const char* t : {"Vecchia uno", "Vecchia due", "Vecchia tre"}) {
            vecchie.push_back(NuovaScheda(schede + "/" + t + ".vd4", t));
        }
    }
    ~Ambiente()
    {
        if (viva >= 0) {
            ::close(viva);
        }
    }
    std::string accanto(const std::string& nome) const { return dove + "/" + nome; }
};

// The site an earlier run wrote, of three pages.
void SitoVecchio(Ambiente& a, bool comeNessuno = false)
{
    const Esecuzione e = EseguiSito(a.sito, a.vecchie, a.casa, comeNessuno);
    ASSERT_EQ(e.codice, 0) << e.errore;
    ASSERT_EQ(VociDi(a.sito + "/schede").size(), 3u);
}

// What a run killed while writing pages leaves: a folder of pages, no marker.
void CartellaDiPagine(const std::string& p)
{
    ASSERT_EQ(::mkdir(p.c_str(), 0700), 0) << p;
    ASSERT_EQ(::mkdir((p + "/schede").c_str(), 0777), 0);
    ScriviFile(p + "/schede/00001.html", "<p>uno</p>");
    ScriviFile(p + "/schede/00002.html", "<p>due</p>");
}

void DaiATutto(const std::string& p, uid_t u, gid_t g)
{
    for (const auto& [rel, v] : Istantanea(p)) {
        const std::string q = rel.empty() ? p : p + "/" + rel;
        ASSERT_EQ(::lchown(q.c_str(), u, g), 0) << q;
    }
}

std::string Attributo(const std::string& p, const char* nome)
{
    char buf[256];
    const ssize_t n = ::getxattr(p.c_str(), nome, buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

struct stat Stato(const std::string& p)
{
    struct stat st = {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

// 0777 less the umask, as a new site gets.
mode_t ModoNuovo()
{
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    return 0777 & ~maschera;
}

enum Richiede : unsigned { Niente = 0, SoloRoot = 1, ConSetfacl = 2 };

struct CasoCartella {
    const char* nome;
    unsigned richiede;
    bool comeNessuno; // the run under test is user 65534's (through setpriv)
    std::function<void(Ambiente&)> prepara;
    int esito;
    std::string messaggio;         // on standard error ("" for a run that says nothing)
    std::set<std::string> restano; // the hidden names beside the site afterwards
    std::function<void(Ambiente&)> verifica;
};

void PrintTo(const CasoCartella& c, std::ostream* os)
{
    *os << c.nome;
}

class CartellaOstile : public ::testing::TestWithParam<CasoCartella>
{
};

// Refused: nothing beside the site changed, not even a lock file. Written: the new site in
// place, holding only its own pages. Either way, only the listed hidden names are left.
TEST_P(CartellaOstile, RifiutataSenzaToccareNullaOSostituitaTenendoQuelloCheAveva)
{
    const CasoCartella& c = GetParam();
    if ((c.richiede & SoloRoot || c.comeNessuno) && !Root()) {
        GTEST_SKIP() << "serve root (dispositivi, chown, setpriv)";
    }
    if (c.comeNessuno && !Programma("setpriv")) {
        GTEST_SKIP() << "manca setpriv";
    }
    if (c.richiede & ConSetfacl && !Programma("setfacl")) {
        GTEST_SKIP() << "manca setfacl (pacchetto acl): la ACL non si può preparare";
    }
    Ambiente a;
    c.prepara(a);
    if (HasFatalFailure()) {
        return;
    }
    const auto prima = Istantanea(a.dove);
    const Esecuzione e = EseguiSito(a.sito, {a.nuova}, a.casa, c.comeNessuno);
    EXPECT_EQ(e.codice, c.esito) << e.errore;
    if (c.messaggio.empty()) {
        EXPECT_EQ(e.errore, "");
    } else {
        EXPECT_NE(e.errore.find(c.messaggio), std::string::npos) << e.errore;
    }
    if (c.esito != 0) {
        EXPECT_EQ(Differenze(prima, Istantanea(a.dove)), "");
    } else {
        EXPECT_NE(LeggiFile(a.sito + "/index.html").find("Scheda nuova"), std::string::npos);
        EXPECT_EQ(VociDi(a.sito + "/schede"), std::set<std::string>{"00001.html"});
    }
    EXPECT_EQ(VociCon(a.dove, ".sito."), c.restano);
    if (c.verifica) {
        c.verifica(a);
    }
}

const char* const NonCartella = "esiste e non è una cartella, non viene sostituito";
const char* const NonBlocco = "non è un file: vd4 sito lo usa come blocco del sito";
const char* const NonScritto = " non è stato scritto da vd4 sito)";

const CasoCartella kCartelle[] = {
    {"fifo_al_posto_della_cartella",
     Niente,
     false,
     [](Ambiente& a) { ASSERT_EQ(::mkfifo(a.sito.c_str(), 0644), 0); },
     2,
     NonCartella,
     {},
     nullptr},
    // The number of /dev/null; the node is never opened.
    {"dispositivo_al_posto_della_cartella",
     SoloRoot,
     false,
     [](Ambiente& a) { ASSERT_EQ(::mknod(a.sito.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
     2,
     NonCartella,
     {},
     nullptr},
    {"file_al_posto_della_cartella",
     Niente,
     false,
     [](Ambiente& a) { ScriviFile(a.sito, "un file mio"); },
     2,
     NonCartella,
     {},
     nullptr},
    {"fifo_al_posto_del_blocco",
     Niente,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         ASSERT_EQ(::mkfifo(a.accanto(Blocco).c_str(), 0644), 0);
     },
     2,
     NonBlocco,
     {Blocco},
     nullptr},
    {"dispositivo_al_posto_del_blocco",
     SoloRoot,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         ASSERT_EQ(::mknod(a.accanto(Blocco).c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
     },
     2,
     NonBlocco,
     {Blocco},
     nullptr},
    {"collegamento_al_posto_del_blocco",
     Niente,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         ScriviFile(a.radice / "prezioso.txt", "mio");
         ASSERT_EQ(::symlink((a.radice / "prezioso.txt").c_str(), a.accanto(Blocco).c_str()), 0);
     },
     2,
     NonBlocco,
     {Blocco},
     [](Ambiente& a) { EXPECT_EQ(LeggiFile(a.radice / "prezioso.txt"), "mio"); }},
    // Things with the name of a left folder that are not one: left alone, never opened.
    {"sosia_delle_cartelle_rimaste",
     Niente,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         CartellaDiPagine(a.accanto(".sito.vd4-sito-m0rta1"));
         ASSERT_EQ(::mkfifo(a.accanto(".sito.vd4-sito-fifo01").c_str(), 0600), 0);
         ScriviFile(a.accanto(".sito.vd4-sito-file01"), "mio");
         ASSERT_EQ(::mkdir((a.radice / "altrove").c_str(), 0755), 0);
         ScriviFile(a.radice / "altrove/index.html", "mio");
         ASSERT_EQ(
             ::symlink((a.radice / "altrove").c_str(), a.accanto(".sito.vd4-sito-link01").c_str()),
             0);
         CartellaDiPagine(a.accanto(".sito.vd4-sito-lunga77")); // not six characters
     },
     0,
     "",
     {".sito.vd4-sito-fifo01", ".sito.vd4-sito-file01", ".sito.vd4-sito-link01",
      ".sito.vd4-sito-lunga77"},
     [](Ambiente& a) {
         EXPECT_EQ(LeggiFile(a.radice / "altrove/index.html"), "mio");
         EXPECT_EQ(LeggiFile(a.accanto(".sito.vd4-sito-file01")), "mio");
     }},
    {"dispositivo_al_posto_di_una_cartella_rimasta",
     SoloRoot,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         CartellaDiPagine(a.accanto(".sito.vd4-sito-m0rta1"));
         ASSERT_EQ(
             ::mknod(a.accanto(".sito.vd4-sito-disp01").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
     },
     0,
     "",
     {".sito.vd4-sito-disp01"},
     nullptr},
    // Killed while writing pages, after the swap (a whole old site), after the mode was given
    // (read-only): all removed; the one a live run holds locked and the one that holds a
    // file of the user's stay, and so does another site's.
    {"cartelle_rimaste_di_esecuzioni_uccise_accanto_a_una_viva",
     Niente,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         CartellaDiPagine(a.accanto(".sito.vd4-sito-pagine"));
         Comando("cp -a '" + a.sito + "' '" + a.accanto(".sito.vd4-sito-intero") + "'");
         CartellaDiPagine(a.accanto(".sito.vd4-sito-chiusa"));
         ScriviFile(a.accanto(".sito.vd4-sito-chiusa/index.html"), "<p>indice</p>");
         ASSERT_EQ(::chmod(a.accanto(".sito.vd4-sito-chiusa/schede").c_str(), 0500), 0);
         ASSERT_EQ(::chmod(a.accanto(".sito.vd4-sito-chiusa").c_str(), 0500), 0);
         CartellaDiPagine(a.accanto(".sito.vd4-sito-viva01"));
         a.viva =
             ::open(a.accanto(".sito.vd4-sito-viva01").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         ASSERT_EQ(::flock(a.viva, LOCK_EX | LOCK_NB), 0);
         CartellaDiPagine(a.accanto(".sito.vd4-sito-estran"));
         ScriviFile(a.accanto(".sito.vd4-sito-estran/tesi.odt"), "mia");
         CartellaDiPagine(a.accanto(".altro.vd4-sito-pagine"));
     },
     0,
     ".sito.vd4-sito-estran resta: contiene tesi.odt, che vd4 sito non scrive",
     {".sito.vd4-sito-viva01", ".sito.vd4-sito-estran"},
     [](Ambiente& a) {
         EXPECT_EQ(VociDi(a.accanto(".sito.vd4-sito-viva01/schede")),
                   (std::set<std::string>{"00001.html", "00002.html"}));
         EXPECT_EQ(LeggiFile(a.accanto(".sito.vd4-sito-estran/tesi.odt")), "mia");
         EXPECT_EQ(VociDi(a.accanto(".altro.vd4-sito-pagine/schede")).size(), 2u);
     }},
    {"genitore_di_sola_lettura",
     SoloRoot,
     true,
     [](Ambiente& a) {
         ASSERT_EQ(::chown(a.dove.c_str(), Nessuno, Nessuno), 0);
         SitoVecchio(a, true);
         ASSERT_EQ(::chmod(a.dove.c_str(), 0555), 0);
     },
     2,
     "dove: File access denied",
     {},
     nullptr},
    // Root publishing over a user's site: the site stays the user's, files and all.
    {"sito_di_un_altro_utente",
     SoloRoot,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         DaiATutto(a.sito, Nessuno, Nessuno);
     },
     0,
     "",
     {},
     [](Ambiente& a) {
         for (const auto& [rel, v] : Istantanea(a.sito)) {
             EXPECT_NE(v.find(" 65534:65534"), std::string::npos) << rel << ": " << v;
         }
     }},
    // The old site's files are root's: user 65534 could swap the folders, never empty the
    // old one, which would stay whole under its hidden name.
    {"sito_di_root_per_un_altro_utente",
     SoloRoot,
     true,
     [](Ambiente& a) {
         ASSERT_EQ(::chmod(a.dove.c_str(), 0777), 0);
         SitoVecchio(a);
     },
     2,
     "il sito precedente non può essere tolto, non viene sostituito",
     {},
     nullptr},
    {"setgid_gruppo_e_acl",
     SoloRoot | ConSetfacl,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         ASSERT_EQ(::chown(a.sito.c_str(), 0, Nessuno), 0);
         ASSERT_EQ(::chmod(a.sito.c_str(), 02750), 0);
         // The mask keeps the group bits r-x: the ACL lives in the mode too.
         Comando("setfacl -m u:65534:rwx,m::r-x,d:u:65534:r-x '" + a.sito + "'");
         ASSERT_EQ(Stato(a.sito).st_mode, S_IFDIR | 02750);
         a.acl = Acl(a.sito);
         ASSERT_NE(a.acl.find("default:user:65534:r-x"), std::string::npos) << a.acl;
     },
     0,
     "",
     {},
     [](Ambiente& a) {
         const struct stat st = Stato(a.sito);
         EXPECT_EQ(st.st_mode, S_IFDIR | 02750);
         EXPECT_EQ(st.st_gid, Nessuno);
         EXPECT_EQ(Acl(a.sito), a.acl);
         // What is written in it is as if written in the old folder: its group and the
         // default ACL.
         const struct stat schede = Stato(a.sito + "/schede");
         EXPECT_EQ(schede.st_gid, Nessuno);
         EXPECT_TRUE(schede.st_mode & S_ISGID);
         EXPECT_NE(Acl(a.sito + "/schede").find("user:65534:r-x"), std::string::npos);
         EXPECT_EQ(Stato(a.sito + "/index.html").st_gid, Nessuno);
     }},
    {"attributo_esteso",
     Niente,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         ASSERT_EQ(::setxattr(a.sito.c_str(), "user.vendrisa.nota", "da tenere", 9, 0), 0);
     },
     0,
     "",
     {},
     [](Ambiente& a) { EXPECT_EQ(Attributo(a.sito, "user.vendrisa.nota"), "da tenere"); }},
    // The new folder is born with the parent's default ACL; the old one had none.
    {"acl_del_genitore_non_aggiunta",
     ConSetfacl,
     false,
     [](Ambiente& a) {
         Comando("setfacl -d -m u:65534:rwx '" + a.dove + "'");
         SitoVecchio(a);
         Comando("setfacl -b '" + a.sito + "'");
         ASSERT_EQ(::chmod(a.sito.c_str(), 0751), 0);
     },
     0,
     "",
     {},
     [](Ambiente& a) {
         EXPECT_EQ(Stato(a.sito).st_mode, S_IFDIR | 0751);
         EXPECT_EQ(Attributo(a.sito, "system.posix_acl_access"), "");
         EXPECT_EQ(Attributo(a.sito, "system.posix_acl_default"), "");
     }},
    {"cartella_vuota_con_setgid_e_gruppo",
     SoloRoot,
     false,
     [](Ambiente& a) {
         ASSERT_EQ(::mkdir(a.sito.c_str(), 0700), 0);
         ASSERT_EQ(::chown(a.sito.c_str(), 0, Nessuno), 0);
         ASSERT_EQ(::chmod(a.sito.c_str(), 02775), 0);
     },
     0,
     "",
     {},
     [](Ambiente& a) {
         const struct stat st = Stato(a.sito);
         EXPECT_EQ(st.st_mode, S_IFDIR | 02775);
         EXPECT_EQ(st.st_gid, Nessuno);
     }},
    // A new site in a shared folder is made as mkdir makes a folder there.
    {"sito_nuovo_in_cartella_con_setgid",
     SoloRoot,
     false,
     [](Ambiente& a) {
         ASSERT_EQ(::chown(a.dove.c_str(), 0, Nessuno), 0);
         ASSERT_EQ(::chmod(a.dove.c_str(), 02775), 0);
     },
     0,
     "",
     {},
     [](Ambiente& a) {
         const struct stat st = Stato(a.sito);
         EXPECT_EQ(st.st_mode & 07777, ModoNuovo() | S_ISGID);
         EXPECT_EQ(st.st_gid, Nessuno);
     }},
    // A marker made by hand that lists the user's own files.
    {"marcatore_fatto_a_mano",
     Niente,
     false,
     [](Ambiente& a) {
         ASSERT_EQ(::mkdir(a.sito.c_str(), 0755), 0);
         ScriviFile(a.sito + "/lettera.odt", "mia");
         ScriviFile(a.sito + "/.vd4-sito", "vd4 sito 1\nlettera.odt\n");
     },
     2,
     "sito/lettera.odt" + std::string(NonScritto),
     {},
     nullptr},
    {"marcatore_fatto_a_mano_in_schede",
     Niente,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         ScriviFile(a.sito + "/schede/foto.jpg", "mia");
         ScriviFile(a.sito + "/.vd4-sito", LeggiFile(a.sito + "/.vd4-sito") + "schede/foto.jpg\n");
     },
     2,
     "sito/schede/foto.jpg" + std::string(NonScritto),
     {},
     nullptr},
    // A page name that NomePagina never writes, listed by hand.
    {"marcatore_con_pagina_non_del_sito",
     Niente,
     false,
     [](Ambiente& a) {
         SitoVecchio(a);
         ScriviFile(a.sito + "/schede/1.html", "mia");
         ScriviFile(a.sito + "/.vd4-sito", LeggiFile(a.sito + "/.vd4-sito") + "schede/1.html\n");
     },
     2,
     "sito/schede/1.html" + std::string(NonScritto),
     {},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Casi, CartellaOstile, ::testing::ValuesIn(kCartelle),
                         [](const auto& i) { return std::string(i.param.nome); });

// Where folders take no flock (NFS), the target's lock keeps runs apart: a run neither fails
// nor leaves a killed run's folder behind.
TEST(SitoSenzaBloccoDiCartelle, ComeSuNfs)
{
    if (!Programma("flock")) {
        GTEST_SKIP() << "manca flock (util-linux): non si può vedere che il blocco manca";
    }
    std::vector<std::string> ambiente = {"LD_PRELOAD=" VD4_SENZA_FLOCK_DI_CARTELLE};
    // The sanitizer build wants its runtime first of all libraries.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ambiente.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                       (asan && *asan ? ":" : "") + "verify_asan_link_order=0");
    Ambiente a;
    SitoVecchio(a);
    CartellaDiPagine(a.accanto(".sito.vd4-sito-pagine"));
    if (HasFatalFailure()) {
        return;
    }
    Processo prova({"/bin/sh", "-c", "exec flock -n -x \"$0\" true", a.dove}, a.casa, false,
                   ambiente);
    ASSERT_NE(prova.attendi().codice, 0) << "flock su una cartella riesce: il blocco c'è";
    Processo p(ComandoSito(a.sito, {a.nuova}), a.casa, false, ambiente);
    const Esecuzione e = p.attendi();
    EXPECT_EQ(e.codice, 0) << e.errore;
    EXPECT_EQ(e.errore, "");
    EXPECT_NE(LeggiFile(a.sito + "/index.html").find("Scheda nuova"), std::string::npos);
    EXPECT_EQ(VociCon(a.dove, ".sito."), std::set<std::string>{});
}

const char* const Attesa = "è in scrittura da un altro vd4 sito, attendo che finisca";

// A lock held as another run holds it: the run waits, says so, and then replaces the site;
// the lock file it waited on was removed meanwhile, as a run removes it.
TEST(SitoConcorrente, AttendeChiTieneIlBloccoPoiSostituisce)
{
    Ambiente a;
    SitoVecchio(a);
    if (HasFatalFailure()) {
        return;
    }
    const int blocco = ::open(a.accanto(Blocco).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(blocco, 0);
    ASSERT_EQ(::flock(blocco, LOCK_EX), 0);
    Processo p(ComandoSito(a.sito, {a.nuova}), a.casa);
    const bool avvisato = p.attendiMessaggio(Attesa, 30);
    EXPECT_TRUE(avvisato);
    EXPECT_TRUE(p.vivo());
    EXPECT_NE(LeggiFile(a.sito + "/index.html").find("Vecchia uno"), std::string::npos);
    ::unlink(a.accanto(Blocco).c_str());
    ::close(blocco);
    const Esecuzione e = p.attendi();
    EXPECT_EQ(e.codice, 0) << e.errore;
    EXPECT_NE(LeggiFile(a.sito + "/index.html").find("Scheda nuova"), std::string::npos);
    EXPECT_EQ(VociCon(a.dove, ".sito."), std::set<std::string>{});
}

// Two runs at once on one site, many times: both succeed without a false message, the site
// is one of the two whole, and nothing hidden is left.
TEST(SitoConcorrente, DueEsecuzioniSullaStessaCartellaSiAlternano)
{
    Ambiente a;
    std::vector<std::string> alfa, beta;
    for (int i = 0; i < 300 / QuotaSchede; ++i) {
        alfa.push_back(
            NuovaScheda(a.schede + "/a" + std::to_string(i) + ".vd4", "Alfa " + std::to_string(i)));
    }
    for (int i = 0; i < 200 / QuotaSchede; ++i) {
        beta.push_back(
            NuovaScheda(a.schede + "/b" + std::to_string(i) + ".vd4", "Beta " + std::to_string(i)));
    }
    std::map<std::string, std::string> riferimenti[2];
    for (int i = 0; i < 2; ++i) {
        const std::string r = a.radice / ("rif" + std::to_string(i));
        ASSERT_EQ(::mkdir(r.c_str(), 0755), 0);
        const Esecuzione e = EseguiSito(r + "/sito", i ? beta : alfa, a.casa);
        ASSERT_EQ(e.codice, 0) << e.errore;
        riferimenti[i] = Istantanea(r + "/sito");
        riferimenti[i].erase("");
    }
    int attese = 0;
    for (int giro = 0; giro < 12; ++giro) {
        SCOPED_TRACE("giro " + std::to_string(giro));
        Processo uno(ComandoSito(a.sito, alfa), a.casa);
        Processo due(ComandoSito(a.sito, beta), a.casa);
        for (Processo* p : {&uno, &due}) {
            const Esecuzione e = p->attendi();
            EXPECT_EQ(e.codice, 0) << e.errore;
            if (!e.errore.empty()) {
                EXPECT_EQ(e.errore, "vd4 sito: " + a.sito + " " + Attesa + "\n");
                ++attese;
            }
        }
        auto sito = Istantanea(a.sito);
        sito.erase("");
        EXPECT_TRUE(sito == riferimenti[0] || sito == riferimenti[1])
            << Differenze(riferimenti[0], sito);
        EXPECT_EQ(VociCon(a.dove, "."), std::set<std::string>{});
    }
    std::printf("%d attese su 12 giri di due esecuzioni insieme\n", attese);
}

} // namespace
} // namespace vendrisa
