#include "stampa_scheda.h"

#include "impaginazione.h"
#include "stampa_memo.h"

#include <string>

namespace vendrisa
{

std::string RigaDiscipline(const Scheda& scheda)
{
    std::string riga;
    for (Campo c : {Campo::CBDisciplina1, Campo::CBDisciplina2, Campo::CBDisciplina3,
                    Campo::CBDIsciplina4, Campo::CBDisciplina5}) {
        if (!scheda.valore(c).empty())
            riga += scheda.valore(c) + " ";
    }
    riga += scheda.valore(Campo::CBDisciplina6);
    return riga;
}

void StampaScheda(const Scheda& scheda, SuperficiePagina& superficie)
{
    auto v = [&scheda](Campo c) -> const std::string& { return scheda.valore(c); };
    Impaginazione p(superficie, [&scheda] { return scheda.valore(Campo::ETitolo); });

    p.IniziaStampa();

    p.RigaCentrata("Provveditorato agli Studi - Ostravena");
    p.RigaCentrata("Rassegna di esperienza didattiche con il computer");
    p.RigaCentrata("\"VENDRISA 4.0\"");
    p.RigaCentrata("27-29 Aprile 1999 - Area della ricerca Delmora - Ostravena");
    p.RigaVuota();
    p.RigaVuota();
    p.TitoloCentrato(v(Campo::ETitolo));
    p.RigaVuota();
    p.StampaCorsivo("Codice esperienza : " + v(Campo::MECodice));
    p.RigaVuota();

    p.StampaEtichetta("Scuola", "");
    p.StampaRiga(v(Campo::CBTipo) + " " + v(Campo::ENomes));
    p.StampaRiga(v(Campo::EIndirizzo));
    p.StampaRiga(v(Campo::MECap) + " " + v(Campo::EComune) + " " + v(Campo::MEProv));
    if (!v(Campo::EEmails).empty())
        p.StampaRiga("Tel " + v(Campo::METel) + "       E-mail " + v(Campo::EEmails));
    else
        p.StampaRiga("Tel " + v(Campo::METel));
    if (!v(Campo::EUrls).empty())
        p.StampaRiga("http://" + v(Campo::EUrls));
    p.RigaVuota();

    p.StampaEtichetta("Riferimenti", "");
    if (!v(Campo::EUrle).empty())
        p.StampaRiga("URL specifica dell'esperienza http://" + v(Campo::EUrle));
    p.StampaRiga("Coordinatore: " + v(Campo::ENomec) + " " + v(Campo::ECognomec) + " " +
                 v(Campo::EEmailc));
    if (!v(Campo::EAltri).empty())
        p.StampaRiga("Altri collaboratori : " + v(Campo::EAltri));
    if (!v(Campo::EClassi).empty())
        p.StampaRiga("Classi coinvolte : " + v(Campo::EClassi));
    if (!v(Campo::ECollaboraz).empty())
        p.StampaRiga("Con la collaborazione di " + v(Campo::ECollaboraz));

    const std::string discipline = RigaDiscipline(scheda);
    if (!discipline.empty()) {
        p.RigaVuota();
        p.StampaEtichetta("Discipline coinvolte", "");
        p.StampaRiga(discipline);
    }

    struct Sezione {
        Campo campo;
        const char* etichetta;
    };
    for (const Sezione& s : {Sezione{Campo::MDescriz, "Descrizione :"},
                             Sezione{Campo::MHardware, "Hardware e software :"},
                             Sezione{Campo::MCommenti, "Commenti :"}}) {
        const Righe& righe = scheda.righe(s.campo);
        if (righe.empty())
            continue;
        p.RigaVuota();
        p.StampaEtichetta(s.etichetta, "");
        StampaMemo(p, righe);
    }

    p.FineStampa();
}

} // namespace vendrisa
