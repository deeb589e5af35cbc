"""Cards for the site and spreadsheet tests, as the JSON Lines that "vd4 make -d" reads.

Realistic cards first, then cards whose values try to become markup or script: every one of
them must come out as the same text.
"""

import json

CAMPI = [
    "ETitolo", "MECodice", "CBTipo", "ENomes", "EIndirizzo", "MECap", "EComune", "MEProv",
    "METel", "EEmails", "EUrls", "EUrle", "ENomec", "ECognomec", "EEmailc", "EAltri",
    "EClassi", "ECollaboraz", "CBDisciplina1", "CBDisciplina2", "CBDisciplina3",
    "CBDIsciplina4", "CBDisciplina5", "CBDisciplina6", "MDescriz", "MHardware", "MCommenti",
]

OSTILI = [
    '<script>window.__vd4="titolo"</script>',
    '<img src=x onerror="window.__vd4=\'img\'">',
    '"><svg onload="window.__vd4=\'svg\'">',
    "</script><script>window.__vd4='memo'</script>",
    "&amp; &lt;b&gt; &#60;",
    "javascript:window.__vd4='url'",
]


def scheda(titolo, tipo, nome, comune, prov, discipline, descrizione, hardware="",
           commenti="", **altri):
    s = {
        "ETitolo": titolo, "CBTipo": tipo, "ENomes": nome, "EComune": comune, "MEProv": prov,
        "MECap": altri.pop("cap", "00185"), "METel": altri.pop("tel", "0612345678"),
        "MDescriz": descrizione, "MHardware": hardware.split("\n") if hardware else [],
        "MCommenti": commenti.split("\n") if commenti else [],
    }
    for i, d in enumerate(discipline):
        s[CAMPI[18 + i]] = d
    s.update(altri)
    return s


def schede():
    r = [
        scheda("Giornalino di classe in rete", "SM", "G. Pascoli", "Città di Castello", "PG",
               ["Italiano", "Informatica", "Ed. all'immagine"],
               ["Gli alunni della 2ª B hanno scritto un giornalino", "pubblicato sul sito della",
                "scuola, un numero al mese.", "", "Ogni redazione sceglie i temi."],
               "Quattro computer in laboratorio\nuna stampante laser",
               "Esperienza da ripetere.", ENomec="Maria", ECognomec="Rossi",
               EEmailc="m.rossi@example.org", EClassi="2B, 3B", MECodice="GIO01",
               EIndirizzo="Via Roma 1", EEmails="scuola@example.org",
               EUrls="http://www.example.org/scuola"),
        scheda("Acqua e territorio: una mappa interattiva", "ITG", "Leonardo da Vinci", "Roma",
               "RM", ["Geografia", "Scienze", "Informatica"],
               ["Rilievo dei corsi d'acqua del quartiere con una", "base cartografica digitale."],
               "Un GPS e due portatili", cap="00185"),
        scheda("Matematica con il foglio di calcolo", "LS", "Galileo Galilei", "Perugia", "PG",
               ["Matematica", "Informatica"],
               ["Funzioni, grafici e statistica descrittiva con il foglio di calcolo."],
               cap="06121", tel="0755551234"),
        scheda("Musica elettronica in laboratorio", "IC", "Istituto comprensivo Nord", "Rieti",
               "RI", ["Musica", "Ed. al suono e alla musica"],
               ["Composizione di brevi brani con un sequencer."], "Tastiera MIDI"),
        scheda("Ecologia in rete con le scuole gemellate", "SE", "Don Milani", "Roma", "RM",
               ["Scienze", "Inglese", "Ed. ambientale"],
               ["Scambio di osservazioni sul giardino della scuola", "con una scuola inglese."]),
        scheda("Biblioteca digitale della scuola", "ITC", "Enrico Fermi", "Viterbo", "VT",
               ["Informatica gestionale", "Italiano"],
               ["Catalogo dei libri della biblioteca consultabile", "", "dalle classi."]),
        scheda("Zeta " + OSTILI[0], "LS", OSTILI[1], OSTILI[2], "RM", [OSTILI[4]],
               ["Testo " + OSTILI[3], "", OSTILI[1]], OSTILI[0], OSTILI[2],
               EUrls=OSTILI[5], EUrle=OSTILI[5], EAltri="a\u0001b"),
        scheda("Zeta bis " + OSTILI[2], OSTILI[0], "Scuola ostile", OSTILI[4], "<b", [],
               [OSTILI[3]]),
    ]
    return r


def json_lines():
    return "".join(json.dumps(s, ensure_ascii=False) + "\n" for s in schede())
