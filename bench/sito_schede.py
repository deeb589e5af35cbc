#!/usr/bin/env python3
"""N varied cards as JSON Lines for "vd4 make -d": titles, schools, places, disciplines and
memos drawn from word lists with a fixed seed, memos near their limits (2000/500/500
characters), so that a search narrows as one types, as with a real exhibition.

Usage: bench/sito_schede.py N > schede.jsonl
"""

import json
import random
import sys

PAROLE = ("scuola classe computer rete progetto alunni didattica laboratorio esperienza "
          "giornalino mappa territorio acqua storia musica lingua inglese francese robot "
          "programmazione foglio calcolo ipertesto biblioteca museo teatro giardino energia "
          "clima ambiente statistica geometria disegno fotografia video radio posta "
          "elettronica gemellaggio europa città quartiere fiume montagna mare scienze "
          "fisica chimica logica gioco squadra ricerca archivio notizie").split()
COMUNI = [("Roma", "RM"), ("Milano", "MI"), ("Napoli", "NA"), ("Torino", "TO"),
          ("Perugia", "PG"), ("Città di Castello", "PG"), ("Bologna", "BO"), ("Firenze", "FI"),
          ("Bari", "BA"), ("Palermo", "PA"), ("Cagliari", "CA"), ("Trento", "TN"),
          ("Aosta", "AO"), ("Genova", "GE"), ("Venezia", "VE"), ("Ancona", "AN"),
          ("Pescara", "PE"), ("Potenza", "PZ"), ("Catanzaro", "CZ"), ("Udine", "UD")]
TIPI = ["MAT", "SE", "SM", "IC", "LG", "LS", "LA", "IA", "ABA", "CM", "IM", "PS", "ITI", "ITC",
        "ITA", "ITG", "ITCG", "IPSAR", "IPSCTP", "IPIA"]
DISCIPLINE = ["Aritmetica", "Chimica", "Diritto", "Disegno", "Ed. ambientale", "Ed. artistica",
              "Ed. fisica", "Fisica", "Francese", "Geografia", "Geometria", "Informatica",
              "Inglese", "Italiano", "Latino", "Lettere", "Matematica", "Musica", "Scienze",
              "Storia", "Statistica", "Spagnolo", "Tedesco", "Religione"]


def frase(r, caratteri):
    parole = []
    while sum(len(p) + 1 for p in parole) < caratteri:
        parole.append(r.choice(PAROLE))
    return " ".join(parole)[:caratteri].rstrip()


def memo(r, limite):
    # Display lines of about 60 characters; each line break counts two against the limit.
    righe, usati = [], 0
    while usati + 62 <= limite:
        righe.append("" if r.random() < 0.08 else frase(r, 60))
        usati += len(righe[-1]) + 2
    return righe


def main():
    n = int(sys.argv[1])
    r = random.Random(4)
    out = sys.stdout
    for i in range(1, n + 1):
        comune, prov = r.choice(COMUNI)
        s = {
            "ETitolo": frase(r, r.randint(20, 70)).capitalize(),
            "MECodice": "%05d" % i, "CBTipo": r.choice(TIPI),
            "ENomes": "Istituto " + frase(r, 30).title(), "EIndirizzo": "Via " + frase(r, 20),
            "MECap": "%05d" % r.randint(100, 98100), "EComune": comune, "MEProv": prov,
            "METel": "0%d" % r.randint(100000000, 999999999),
            "EEmails": "scuola%d@example.org" % i, "EUrls": "http://example.org/%d" % i,
            "ENomec": r.choice(["Maria", "Luca", "Anna", "Paolo"]),
            "ECognomec": r.choice(["Rossi", "Bianchi", "Verdi", "Neri"]),
            "EAltri": frase(r, 120), "EClassi": "%dA, %dB" % (r.randint(1, 5), r.randint(1, 5)),
            "MDescriz": memo(r, 2000), "MHardware": memo(r, 500), "MCommenti": memo(r, 500),
        }
        for k, d in enumerate(r.sample(DISCIPLINE, r.randint(1, 6))):
            s[["CBDisciplina1", "CBDisciplina2", "CBDisciplina3", "CBDIsciplina4",
               "CBDisciplina5", "CBDisciplina6"][k]] = d
        out.write(json.dumps(s, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
