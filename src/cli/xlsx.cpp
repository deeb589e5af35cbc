#include "xlsx.h"

#include "comandi.h"
#include "lettura.h"
#include "utf8.h"
#include "xlsx_testo.h"

#include "card/catalogo.h"
#include "card/cp1252.h"
#include "card/errore_io.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace vendrisa::cli
{

namespace
{

constexpr double LarghezzaMassima = 60;
constexpr double LarghezzaMemo = 60;
constexpr uint8_t FormatoTesto = 49; // the built-in "@": what one types later stays text too

bool StessoFile(const std::string& a, const std::string& b)
{
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The row of one card: the path, then the 27 values in UTF-8, memo lines joined by LF.
std::array<std::string, NumeroCampi + 1> Riga(const std::string& percorso, const Scheda& s)
{
    std::array<std::string, NumeroCampi + 1> r;
    r[0] = Utf8Sostituito(percorso);
    for (const VoceCatalogo& v : Catalogo()) {
        std::string& cella = r[static_cast<std::size_t>(indice(v.campo)) + 1];
        if (eMemo(v.campo)) {
            std::string unite;
            for (const std::string& riga : s.righe(v.campo)) {
                if (&riga != &s.righe(v.campo).front()) {
                    unite += '\n';
                }
                unite += riga;
            }
            cella = Cp1252aUtf8(unite);
        } else {
            cella = Cp1252aUtf8(s.valore(v.campo));
        }
    }
    return r;
}

mode_t ModoNuovoFile()
{
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    return 0666 & ~maschera;
}

} // namespace

int ComandoXlsx(const std::vector<std::string>& file, const std::string& uscita, std::ostream& err)
{
    for (const std::string& f : file) {
        if (StessoFile(f, uscita)) {
            err << "vd4 xlsx: il file " << uscita << " è anche una delle schede da leggere\n";
            return EsitoErrore;
        }
    }
    struct stat st;
    if (::lstat(uscita.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        err << uscita << ": esiste e non è un file normale, non viene sostituito\n";
        return EsitoErrore;
    }

    int esito = EsitoOk;
    std::vector<std::array<std::string, NumeroCampi + 1>> righe;
    for (const std::string& f : file) {
        const LetturaScheda l = LeggiPerComando(f);
        if (!l.avviso.empty()) {
            err << l.avviso << '\n';
        }
        esito = Peggiore(esito, l.esito);
        if (!l.scheda) {
            err << l.messaggio << '\n';
            continue;
        }
        auto riga = Riga(f, *l.scheda);
        // Measured as written, escapes included: libxlsxwriter counts them, and refuses more.
        std::size_t scritti = 0;
        const auto troppo = std::find_if(riga.begin(), riga.end(), [&](const std::string& c) {
            scritti = Caratteri(TestoCella(c));
            return scritti > CaratteriMassimiCella;
        });
        if (troppo != riga.end()) {
            err << NomePerRiga(f) << ": il valore di "
                << (troppo == riga.begin()
                        ? "file"
                        : Catalogo()[static_cast<std::size_t>(troppo - riga.begin() - 1)].nome)
                << " supera i " << CaratteriMassimiCella << " caratteri di una cella";
            if (Caratteri(*troppo) <= CaratteriMassimiCella) {
                err << " quando è scritto (" << Caratteri(*troppo) << " caratteri, " << scritti
                    << " con le sequenze _xHHHH_ che scrivono i caratteri di controllo e il "
                       "testo _xHHHH_)";
            }
            err << ", scheda saltata\n";
            esito = Peggiore(esito, EsitoNonValido);
            continue;
        }
        righe.push_back(std::move(riga));
    }
    if (righe.empty()) {
        err << "vd4 xlsx: nessuna scheda valida, " << uscita << " non è stato scritto\n";
        return Peggiore(esito, EsitoNonValido);
    }

    // Written beside the target and renamed over it only when complete.
    const auto barra = uscita.rfind('/');
    std::string provvisorio =
        (barra == std::string::npos ? std::string() : uscita.substr(0, barra + 1)) +
        ".vd4-xlsx-XXXXXX";
    const int fd = ::mkstemp(provvisorio.data());
    if (fd < 0) {
        err << uscita << ": " << ErroreIO::daErrno(errno).what() << '\n';
        return EsitoErrore;
    }
    ::close(fd);
    const auto fallito = [&](const std::string& messaggio) {
        ::unlink(provvisorio.c_str());
        err << uscita << ": " << messaggio << '\n';
        return EsitoErrore;
    };

    lxw_workbook* libro = workbook_new(provvisorio.c_str());
    if (!libro) {
        return fallito("impossibile creare il foglio di calcolo");
    }
    lxw_worksheet* foglio = workbook_add_worksheet(libro, "Schede");
    lxw_format* testo = workbook_add_format(libro);
    format_set_num_format_index(testo, FormatoTesto);
    lxw_format* intestazione = workbook_add_format(libro);
    format_set_num_format_index(intestazione, FormatoTesto);
    format_set_bold(intestazione);
    lxw_format* memo = workbook_add_format(libro);
    format_set_num_format_index(memo, FormatoTesto);
    format_set_text_wrap(memo);
    format_set_align(memo, LXW_ALIGN_VERTICAL_TOP);

    std::array<std::string, NumeroCampi + 1> nomi;
    nomi[0] = "file";
    for (const VoceCatalogo& v : Catalogo()) {
        nomi[static_cast<std::size_t>(indice(v.campo)) + 1] = v.nome;
    }
    lxw_error errore = LXW_NO_ERROR;
    for (std::size_t c = 0; c < nomi.size() && !errore; ++c) {
        errore = worksheet_write_string(foglio, 0, static_cast<lxw_col_t>(c), nomi[c].c_str(),
                                        intestazione);
    }
    for (std::size_t r = 0; r < righe.size() && !errore; ++r) {
        for (std::size_t c = 0; c < nomi.size() && !errore; ++c) {
            const bool eUnMemo = c > 0 && eMemo(campoDaIndice(static_cast<int>(c) - 1));
            const std::string& valore = righe[r][c];
            // An empty string would be no cell at all; the cell keeps its text format.
            errore = valore.empty()
                         ? worksheet_write_blank(foglio, static_cast<lxw_row_t>(r + 1),
                                                 static_cast<lxw_col_t>(c), eUnMemo ? memo : testo)
                         : worksheet_write_string(
                               foglio, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c),
                               TestoCella(valore).c_str(), eUnMemo ? memo : testo);
        }
    }
    for (std::size_t c = 0; c < nomi.size() && !errore; ++c) {
        const bool eUnMemo = c > 0 && eMemo(campoDaIndice(static_cast<int>(c) - 1));
        double larghezza = static_cast<double>(Caratteri(nomi[c]));
        for (const auto& riga : righe) {
            std::size_t inizio = 0;
            const std::string& v = riga[c];
            while (inizio <= v.size()) {
                const std::size_t fine = std::min(v.find('\n', inizio), v.size());
                larghezza =
                    std::max(larghezza, static_cast<double>(Caratteri(
                                            std::string_view(v).substr(inizio, fine - inizio))));
                inizio = fine + 1;
            }
        }
        larghezza = eUnMemo ? LarghezzaMemo : std::min(larghezza + 2, LarghezzaMassima);
        errore = worksheet_set_column(foglio, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                      larghezza, eUnMemo ? memo : testo);
    }
    if (!errore) {
        errore = worksheet_autofilter(foglio, 0, 0, static_cast<lxw_row_t>(righe.size()),
                                      static_cast<lxw_col_t>(nomi.size() - 1));
    }
    worksheet_freeze_panes(foglio, 1, 0);
    const lxw_error chiusura = workbook_close(libro);
    if (errore || chiusura) {
        return fallito(lxw_strerror(errore ? errore : chiusura));
    }
    if (::chmod(provvisorio.c_str(), ModoNuovoFile()) != 0 ||
        ::rename(provvisorio.c_str(), uscita.c_str()) != 0) {
        return fallito(ErroreIO::daErrno(errno).what());
    }
    return esito;
}

} // namespace vendrisa::cli
