#pragma once
// A card with every field filled, for the print-out tests and benchmarks.

#include "card/scheda.h"

#include <string>

namespace vendrisa
{

inline Scheda SchedaCompleta()
{
    Scheda s;
    s.valore(Campo::ETitolo) = "Il giornalino di classe in rete";
    s.valore(Campo::MECodice) = "AB123";
    s.valore(Campo::CBTipo) = "SM";
    s.valore(Campo::ENomes) = "Scuola media statale G. Pascoli";
    s.valore(Campo::EIndirizzo) = "Via dei Mille 12";
    s.valore(Campo::MECap) = "40100";
    s.valore(Campo::EComune) = "Ostravena";
    s.valore(Campo::MEProv) = "OS";
    s.valore(Campo::METel) = "051123456";
    s.valore(Campo::EEmails) = "segreteria@pascoli.example";
    s.valore(Campo::EUrls) = "www.pascoli.example";
    s.valore(Campo::EUrle) = "www.pascoli.example/giornalino";
    s.valore(Campo::ENomec) = "Maria";
    s.valore(Campo::ECognomec) = "Bianchi";
    s.valore(Campo::EEmailc) = "m.bianchi@pascoli.example";
    s.valore(Campo::EAltri) = "Luca Verdi, Anna Neri";
    s.valore(Campo::EClassi) = "2A, 2B, 3C";
    s.valore(Campo::ECollaboraz) = "Biblioteca comunale";
    s.valore(Campo::CBDisciplina1) = "Italiano";
    s.valore(Campo::CBDisciplina2) = "Informatica";
    s.valore(Campo::CBDisciplina3) = "Ed. artistica";
    s.valore(Campo::CBDIsciplina4) = "Storia";
    s.valore(Campo::CBDisciplina5) = "Geografia";
    s.valore(Campo::CBDisciplina6) = "Inglese";
    // Display lines as a memo about 80 characters wide reports them.
    const std::string frase = "Gli alunni hanno scritto, impaginato e pubblicato un giornalino ";
    for (int i = 0; i < 12; ++i)
        s.righe(Campo::MDescriz)
            .push_back(frase + "di classe, numero " + std::to_string(i + 1) + ".");
    s.righe(Campo::MDescriz).push_back("");
    s.righe(Campo::MDescriz).push_back("Citt\xe0 e attivit\xe0: perch\xe9 no?");
    s.righe(Campo::MHardware) = {"Dieci PC con Windows 95, una stampante laser, uno scanner.",
                                 "Programmi: videoscrittura, impaginazione, navigatore."};
    s.righe(Campo::MCommenti) = {"Esperienza da ripetere.", "", "Consigliata alle terze."};
    return s;
}

} // namespace vendrisa
