#include "pdf_indice.h"

#include "card/cp1252.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace vendrisa::cli
{

namespace
{

std::string Rifilato(const std::string& s)
{
    const auto inizio = s.find_first_not_of(' ');
    if (inizio == std::string::npos) {
        return {};
    }
    return s.substr(inizio, s.find_last_not_of(' ') - inizio + 1);
}

// Characters that a viewer would show as boxes or take for line ends.
std::string SenzaControlli(const std::string& utf8)
{
    std::string r;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        const std::size_t n = DecodificaUtf8(utf8, i, c);
        if (n == 0) {
            r += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        AggiungiUtf8(r, c < 0x20 || (c >= 0x7F && c <= 0x9F) ? U' ' : c);
        i += n;
    }
    return r;
}

} // namespace

std::string TitoloSegnalibro(const std::string& titolo, const std::string& tipoScuola,
                             const std::string& nomeScuola)
{
    std::string t = Rifilato(titolo);
    std::string scuola = Rifilato(tipoScuola);
    const std::string nome = Rifilato(nomeScuola);
    if (!scuola.empty() && !nome.empty()) {
        scuola += ' ';
    }
    scuola += nome;
    std::string r = t.empty() ? "(senza titolo)" : Cp1252aUtf8(t);
    if (!scuola.empty()) {
        r += " \xE2\x80\x94 " + Cp1252aUtf8(scuola);
    }
    return SenzaControlli(r);
}

std::string AggiungiIndicePdf(const std::string& pdf, const std::string& titolo,
                              const std::vector<VoceIndicePdf>& voci)
{
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        q.processMemoryFile("vd4.pdf", pdf.data(), pdf.size());
        const std::vector<QPDFObjectHandle>& pagine = q.getAllPages();
        QPDFObjectHandle radice = q.getRoot();

        if (!voci.empty()) {
            QPDFObjectHandle indice = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            indice.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
            std::vector<QPDFObjectHandle> segnalibri;
            for (const VoceIndicePdf& v : voci) {
                if (v.pagina < 0 || static_cast<std::size_t>(v.pagina) >= pagine.size()) {
                    throw ErroreIndicePdf("segnalibro oltre l'ultima pagina");
                }
                QPDFObjectHandle s = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
                s.replaceKey("/Title",
                             QPDFObjectHandle::newUnicodeString(SenzaControlli(v.titolo)));
                s.replaceKey("/Parent", indice);
                s.replaceKey("/Dest", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                          pagine[static_cast<std::size_t>(v.pagina)],
                                          QPDFObjectHandle::newName("/Fit")}));
                if (!segnalibri.empty()) {
                    s.replaceKey("/Prev", segnalibri.back());
                    segnalibri.back().replaceKey("/Next", s);
                }
                segnalibri.push_back(s);
            }
            indice.replaceKey("/First", segnalibri.front());
            indice.replaceKey("/Last", segnalibri.back());
            indice.replaceKey("/Count",
                              QPDFObjectHandle::newInteger(static_cast<long long>(voci.size())));
            radice.replaceKey("/Outlines", indice);
            radice.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
        }

        QPDFObjectHandle trailer = q.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(SenzaControlli(titolo)));
        QPDFObjectHandle preferenze = radice.getKey("/ViewerPreferences");
        if (!preferenze.isDictionary()) {
            preferenze = QPDFObjectHandle::newDictionary();
            radice.replaceKey("/ViewerPreferences", preferenze);
        }
        preferenze.replaceKey("/DisplayDocTitle", QPDFObjectHandle::newBool(true));

        QPDFWriter w(q);
        w.setOutputMemory();
        // The same bytes for the same cards: no random document id.
        w.setDeterministicID(true);
        w.write();
        const std::shared_ptr<Buffer> dati = w.getBufferSharedPointer();
        return std::string(reinterpret_cast<const char*>(dati->getBuffer()), dati->getSize());
    } catch (const ErroreIndicePdf&) {
        throw;
    } catch (const std::exception& e) {
        throw ErroreIndicePdf(e.what());
    }
}

} // namespace vendrisa::cli
