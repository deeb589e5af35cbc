#pragma once
// The outline and the title of a PDF that QPdfWriter cannot write, added afterwards with qpdf.

#include <stdexcept>
#include <string>
#include <vector>

namespace vendrisa::cli
{

struct VoceIndicePdf {
    int pagina = 0;     // 0-based page the bookmark opens
    std::string titolo; // UTF-8
};

struct ErroreIndicePdf : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The same document with a document title (and viewers told to show it), one top-level
// bookmark per entry, in order, and the outline shown when opened. Throws ErroreIndicePdf
// when the bytes are not a PDF or a page is out of range.
std::string AggiungiIndicePdf(const std::string& pdf, const std::string& titolo,
                              const std::vector<VoceIndicePdf>& voci);

// The bookmark of one card: its title and its school, e.g. "Titolo — SM G. Pascoli".
// Windows-1252 values in, UTF-8 out.
std::string TitoloSegnalibro(const std::string& titolo, const std::string& tipoScuola,
                             const std::string& nomeScuola);

} // namespace vendrisa::cli
