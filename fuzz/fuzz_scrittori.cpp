// The JSON and CSV writers over odd cards (any bytes in any field, CR and byte 26 too) and odd
// file names. The output is valid UTF-8; a CSV record parsed as RFC 4180 gives back the fields
// (with the guard: the same after one leading apostrophe is removed from the cells that looked
// like formulas); the JSON object reads back to the card; the name of a check line is one line
// and tells the name back.

#include "verifica.h"

#include "cli/csv_scrittura.h"
#include "cli/json_lettura.h"
#include "cli/json_scrittura.h"
#include "cli/scheda_json.h"
#include "cli/utf8.h"

#include "card/catalogo.h"
#include "card/cp1252.h"
#include "card/formato.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using namespace vendrisa;
using namespace vendrisa::cli;

void Verifica(bool condizione, const char* cosa)
{
    vendrisa::fuzz::Verifica(condizione, "fuzz_scrittori", cosa);
}

bool Utf8Valido(std::string_view t)
{
    for (std::size_t i = 0; i < t.size();) {
        char32_t c;
        const std::size_t n = DecodificaUtf8(t, i, c);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

// One RFC 4180 record ending with CR LF, which must be all of the text.
std::vector<std::string> CampiCsv(std::string_view t)
{
    std::vector<std::string> campi(1);
    std::size_t i = 0;
    for (;;) {
        Verifica(i < t.size(), "CSV record without its CR LF");
        std::string& campo = campi.back();
        if (t[i] == '"') {
            ++i;
            for (;;) {
                Verifica(i < t.size(), "CSV quote not closed");
                if (t[i] == '"') {
                    if (i + 1 < t.size() && t[i + 1] == '"') {
                        campo += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += t[i++];
            }
        } else {
            while (i < t.size() && t[i] != ',' && t[i] != '\r' && t[i] != '"') {
                Verifica(t[i] != '\n', "LF in an unquoted CSV field");
                campo += t[i++];
            }
            Verifica(i < t.size() && t[i] != '"', "quote inside an unquoted CSV field");
        }
        if (t[i] == ',') {
            ++i;
            campi.emplace_back();
            continue;
        }
        Verifica(t.substr(i) == "\r\n", "CSV record does not end with its one CR LF");
        return campi;
    }
}

// The bytes of a name back from a JSON string written with \udc80..\udcff for raw bytes.
std::string NomeDaJson(const std::u32string& testo)
{
    std::string r;
    for (char32_t c : testo) {
        if (c >= 0xDC80 && c <= 0xDCFF) {
            r += static_cast<char>(c - 0xDC00);
        } else {
            AggiungiUtf8(r, c);
        }
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider dati(data, size);
    const std::string percorso = dati.ConsumeRandomLengthString(64);
    Scheda scheda;
    for (std::string& v : scheda.valori) {
        v = dati.ConsumeRandomLengthString(32);
    }
    for (Righe& m : scheda.memo) {
        const int n = dati.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < n; ++i) {
            m.push_back(dati.ConsumeRandomLengthString(32));
        }
    }

    // The fields as the CSV should give them back.
    std::vector<std::string> attesi = {Utf8Sostituito(percorso)};
    for (const VoceCatalogo& voce : Catalogo()) {
        if (!eMemo(voce.campo)) {
            attesi.push_back(Cp1252aUtf8(scheda.valore(voce.campo)));
            continue;
        }
        std::string unite;
        for (std::size_t i = 0; i < scheda.righe(voce.campo).size(); ++i) {
            unite += (i ? "\n" : "") + scheda.righe(voce.campo)[i];
        }
        attesi.push_back(Cp1252aUtf8(unite));
    }

    const std::string grezzo = RecordCsv(percorso, scheda, TestoCsv::Grezzo);
    Verifica(Utf8Valido(grezzo), "raw CSV is not UTF-8");
    Verifica(CampiCsv(grezzo) == attesi, "raw CSV fields differ from the card");

    const std::string protetto = RecordCsv(percorso, scheda, TestoCsv::Protetto);
    Verifica(Utf8Valido(protetto), "guarded CSV is not UTF-8");
    std::vector<std::string> campi = CampiCsv(protetto);
    Verifica(campi.size() == attesi.size(), "guarded CSV has another number of fields");
    for (std::size_t i = 0; i < campi.size(); ++i) {
        const bool formula = SembraFormula(attesi[i]);
        Verifica(!SembraFormula(campi[i]), "a guarded cell still looks like a formula");
        if (formula) {
            Verifica(!campi[i].empty() && campi[i][0] == '\'', "formula without its apostrophe");
            campi[i].erase(0, 1);
        }
        Verifica(campi[i] == attesi[i], "guarded CSV field differs from the card");
    }

    const std::string json = OggettoJson(percorso, scheda);
    Verifica(Utf8Valido(json), "JSON output is not UTF-8");
    Verifica(json.find_first_of("\r\n") == std::string::npos, "JSON line split");
    cli::ErroreJson errore;
    const std::optional<ValoreJson> v = AnalizzaJson(json, errore);
    Verifica(v && v->tipo == ValoreJson::Tipo::Oggetto && v->membri.size() == 28,
             "JSON output does not read as the object of a card");
    Verifica(NomeDaJson(v->membri[0].valore.testo) == percorso, "file name not given back");
    std::vector<std::string> errori;
    const std::optional<Scheda> copia = SchedaDaJson(json, errori);
    if (ControllaScrivibile(scheda).presente) {
        Verifica(!copia, "make took a value a card cannot hold");
    } else {
        Verifica(copia && *copia == scheda, "the card changed through json and make");
    }

    const std::string nome = NomePerRiga(percorso);
    Verifica(Utf8Valido(nome), "check name is not UTF-8");
    Verifica(nome.find_first_of("\r\n") == std::string::npos, "check name splits the line");
    if (!nome.empty() && nome[0] == '"') {
        const std::optional<ValoreJson> s = AnalizzaJson(nome, errore);
        Verifica(s && s->tipo == ValoreJson::Tipo::Stringa, "quoted name is not a JSON string");
        Verifica(NomeDaJson(s->testo) == percorso, "quoted name does not give the name back");
    } else {
        Verifica(nome == percorso && nome.find(": ") == std::string::npos,
                 "bare name changed or ambiguous");
    }
    return 0;
}
