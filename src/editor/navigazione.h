#pragma once
// Page navigation as data: a command and the three page indices give the ordered list of
// PageIndex writes; the window applies them one after another through its notebooks.

#include <vector>

namespace vendrisa
{

enum class ComandoPagina {
    PrimoParagrafo,
    PrecParagrafo,
    ProssimoParagrafo,
    Scuola,
    Autori,
    Discipline,
    Descrizione,
    HardSoft,
    Commenti,
};

// TabbedNotebook1 (O: "1 - Dati", "2 - Descrizione", "3 - Commenti"), TabbedNotebook2 (A) and
// TabbedNotebook3 (B).
enum class Taccuino { Esterno, Dati, Descrizione };

struct Scrittura {
    Taccuino taccuino;
    int indice;
    bool operator==(const Scrittura& o) const
    {
        return taccuino == o.taccuino && indice == o.indice;
    }
};

int NumeroPagine(Taccuino t);

// o, a, b: the current indices of the three notebooks. Only the indices the command reads
// matter; an index it reads that lies outside its notebook's pages gives no writes.
std::vector<Scrittura> Navigazione(ComandoPagina comando, int o, int a, int b);

} // namespace vendrisa
