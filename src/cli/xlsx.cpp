#include "xlsx.h"

#include "comandi.h"
#include "csv_scrittura.h"
#include "lettura.h"
#include "utf8.h"
#include "xlsx_testo.h"

#include "card/catalogo.h"
#include "card/cp1252.h"
#include "card/errore_io.h"
#include "card/file_sicuro.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vendrisa::cli
{

namespace
{

constexpr double LarghezzaMassima = 60;
constexpr double LarghezzaMemo = 60;
constexpr uint8_t FormatoTesto = 49; // the built-in "@": what one types later stays text too

// The row of one card: the path, then the 27 values in UTF-8, memo lines joined by LF.
std::array<std::string, NumeroCampi + 1> Riga(const std::string& percorso, const Scheda& s)
{
    std::array<std::string, NumeroCampi + 1> r;
    r[0] = Utf8Sostituito(percorso);
    for (const VoceCatalogo& v : Catalogo()) {
        r[static_cast<std::size_t>(indice(v.campo)) + 1] = Cp1252aUtf8(ValoreEsportato(s, v.campo));
    }
    return r;
}

// libxlsxwriter writes a workbook only to a file it opens by name: a private anonymous file,
// named through /proc, from which the workbook goes to its target by the safe road.
class FileAnonimo
{
public:
    FileAnonimo()
    {
        fd_ = ::memfd_create("vd4-xlsx", MFD_CLOEXEC);
        if (fd_ >= 0) {
            nome_ = "/proc/self/fd/" + std::to_string(fd_);
            if (::access(nome_.c_str(), F_OK) == 0) {
                return;
            }
            ::close(fd_);
        }
        // No memfd or no /proc: a private temporary file, gone once read.
        const char* cartella = std::getenv("TMPDIR");
        nome_ = std::string(cartella && *cartella == '/' ? cartella : "/tmp") + "/vd4-xlsx-XXXXXX";
        fd_ = ::mkostemp(nome_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            throw ErroreIO::daErrno(errno);
        }
        daTogliere_ = true;
    }
    ~FileAnonimo()
    {
        if (daTogliere_) {
            ::unlink(nome_.c_str());
        }
        ::close(fd_);
    }
    FileAnonimo(const FileAnonimo&) = delete;
    FileAnonimo& operator=(const FileAnonimo&) = delete;

    const std::string& nome() const { return nome_; }

    // What the writer put there, into the output.
    void copiaIn(ScritturaSicura& uscita)
    {
        if (::lseek(fd_, 0, SEEK_SET) < 0) {
            throw ErroreIO::daErrno(errno);
        }
        std::vector<char> blocco(1 << 16);
        for (;;) {
            const ssize_t n = ::read(fd_, blocco.data(), blocco.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                throw ErroreIO::daErrno(errno);
            }
            if (n == 0) {
                return;
            }
            uscita.Scrivi(std::string_view(blocco.data(), static_cast<std::size_t>(n)));
        }
    }

private:
    int fd_ = -1;
    std::string nome_;
    bool daTogliere_ = false;
};

} // namespace

int ComandoXlsx(const std::vector<std::string>& file, const std::string& uscita, std::ostream& err)
{
    for (const std::string& f : file) {
        if (StessoFile(f, uscita)) {
            err << "vd4 xlsx: il file " << uscita << " è anche una delle schede da leggere\n";
            return EsitoErrore;
        }
    }
    // The target is looked at before any card is read: one that may not be written is refused
    // at once, with the card save's messages.
    std::unique_ptr<ScritturaSicura> scrittura;
    try {
        scrittura = std::make_unique<ScritturaSicura>(uscita);
    } catch (const ErroreIO& e) {
        err << uscita << ": " << e.what() << '\n';
        return EsitoErrore;
    }

    int esito = EsitoOk;
    std::vector<std::array<std::string, NumeroCampi + 1>> righe;
    const auto messaggi = [&]() -> std::ostream& { return err; };
    const int lettura = PerOgniScheda(file, messaggi, [&](std::size_t i, const Scheda& s) {
        const std::string& f = file[i];
        auto riga = Riga(f, s);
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
            return;
        }
        righe.push_back(std::move(riga));
    });
    esito = Peggiore(esito, lettura);
    if (righe.empty()) {
        err << "vd4 xlsx: nessuna scheda valida, " << uscita << " non è stato scritto\n";
        return Peggiore(esito, EsitoNonValido);
    }

    std::unique_ptr<FileAnonimo> provvisorio;
    try {
        provvisorio = std::make_unique<FileAnonimo>();
    } catch (const ErroreIO& e) {
        err << uscita << ": " << e.what() << '\n';
        return EsitoErrore;
    }
    const auto fallito = [&](const std::string& messaggio) {
        err << uscita << ": " << messaggio << '\n';
        return EsitoErrore;
    };

    lxw_workbook* libro = workbook_new(provvisorio->nome().c_str());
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

    // Headed for the people who read and filter it: the editor's labels, not the field names.
    const std::vector<std::string> nomi = TestateColonne(Intestazione::Etichette);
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
    try {
        provvisorio->copiaIn(*scrittura);
        scrittura->Conferma();
    } catch (const ErroreIO& e) {
        return fallito(e.what());
    }
    return esito;
}

} // namespace vendrisa::cli
