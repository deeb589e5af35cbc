// The fixed files of the catalogue site: its style sheet and its search script.
#include "sito_html.h"

namespace vendrisa::cli
{

std::string_view FoglioStile()
{
    static constexpr std::string_view testo =
        R"css(/* Catalogo delle schede: one sheet for screen and print. */
:root {
    --testo: #1a1a1a;
    --tenue: #555;
    --sfondo: #fff;
    --riga: #f2f4f7;
    --bordo: #c4c9d0;
    --collegamento: #0b4f9c;
    --fuoco: #b35900;
}
* { box-sizing: border-box; }
html { font-family: Arial, "Liberation Sans", Helvetica, sans-serif; color: var(--testo);
       background: var(--sfondo); line-height: 1.45; }
body { margin: 0 auto; max-width: 72rem; padding: 0 1rem 2rem; }
a { color: var(--collegamento); }
a:focus-visible, input:focus-visible, select:focus-visible, button:focus-visible {
    outline: 3px solid var(--fuoco); outline-offset: 2px; }
.salta { position: absolute; left: -100rem; top: 0; background: var(--sfondo); padding: .5rem; }
.salta:focus { left: 1rem; }
h1 { font-size: 1.6rem; margin: 1.2rem 0 .4rem; }
h2 { font-size: 1.15rem; margin: 1.4rem 0 .4rem; border-bottom: 1px solid var(--bordo); }
header p, footer p { color: var(--tenue); margin: .2rem 0; }
footer { margin-top: 2rem; border-top: 1px solid var(--bordo); padding-top: .5rem; }
form { display: flex; flex-wrap: wrap; gap: .8rem 1.2rem; align-items: flex-end;
       margin: 1rem 0; padding: .8rem; background: var(--riga); border: 1px solid var(--bordo); }
form[hidden] { display: none; }
.campo { display: flex; flex-direction: column; gap: .2rem; }
.campo.cerca { flex: 1 1 20rem; }
label { font-weight: bold; font-size: .95rem; }
input, select, button { font: inherit; padding: .3rem .4rem; border: 1px solid #767676;
                        border-radius: 3px; background: var(--sfondo); color: var(--testo); }
button { cursor: pointer; }
#conteggio { font-weight: bold; margin: .6rem 0; }
table { border-collapse: collapse; width: 100%; }
caption { text-align: left; font-weight: bold; padding: .3rem 0; }
th, td { text-align: left; vertical-align: top; padding: .35rem .5rem;
         border-bottom: 1px solid var(--bordo); }
thead th { background: var(--riga); }
tbody tr:nth-child(even) { background: #fafbfc; }
dl { display: grid; grid-template-columns: minmax(10rem, 18rem) 1fr; gap: .25rem 1rem;
     margin: 0; }
dt { font-weight: bold; }
dd { margin: 0; overflow-wrap: anywhere; }
.vuoto { color: var(--tenue); font-style: italic; }
header nav { margin: .8rem 0 0; }
.etichetta-memo { font-style: italic; color: var(--tenue); margin: .2rem 0 .4rem; }
.memo p { margin: 0 0 .5rem; overflow-wrap: anywhere; }
ol.discipline { margin: 0; padding-left: 1.6rem; }
@media print {
    @page { size: A4; margin: 12mm 14mm; }
    html { font-size: 10pt; line-height: 1.25; }
    body { max-width: none; padding: 0; }
    nav, footer, .salta, form, #conteggio { display: none; }
    a { color: inherit; text-decoration: none; }
    h1 { font-size: 14pt; text-align: center; margin: 0 0 4pt; }
    h2 { font-size: 11pt; margin: 6pt 0 2pt; break-after: avoid; }
    section { break-inside: avoid; }
    dl { grid-template-columns: 40% 60%; gap: 0 6pt; }
    .memo p { margin: 0 0 2pt; }
    table { font-size: 9pt; }
    tbody tr:nth-child(even) { background: none; }
}
)css";
    return testo;
}

std::string_view ScriptRicerca()
{
    static constexpr std::string_view testo = R"js("use strict";
// Search as one types and the three filters of the index, over the rows of dati.js.
(function () {
    var righe = window.VD4_SCHEDE;
    var modulo = document.getElementById("ricerca");
    var tabella = document.getElementById("elenco");
    if (!righe || !modulo || !tabella) {
        return;
    }
    var trs = tabella.tBodies[0].rows;
    var campoTesto = document.getElementById("testo");
    var filtri = ["provincia", "tipo", "disciplina"].map(function (id) {
        var sel = document.getElementById(id);
        var opzioni = Array.prototype.map.call(sel.options, function (o) {
            return { opzione: o, nome: o.textContent.replace(/ \(\d+\)$/, "") };
        });
        return { sel: sel, opzioni: opzioni };
    });
    var conteggio = document.getElementById("conteggio");
    var nessuna = document.getElementById("nessuna");

    // Case and accents folded, as the site writer folds the titles it sorts.
    function piega(s) {
        return s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
    }
    var testi = righe.map(function (r) { return piega(r[3]); });
    var visibile = new Uint8Array(righe.length).fill(1);
    var cerca = new Uint8Array(righe.length);
    var nOpzioni = filtri.map(function (f) { return f.opzioni.length - 1; });

    function aggiorna() {
        var parole = piega(campoTesto.value).split(/\s+/).filter(Boolean);
        var scelti = filtri.map(function (f) {
            return f.sel.value === "" ? -1 : Number(f.sel.value);
        });
        // Each list counts the cards that pass the search and the other two filters; the
        // first entry of a list counts them whatever their value.
        var conta = nOpzioni.map(function (n) { return new Uint32Array(n); });
        var tutte = [0, 0, 0];
        var mostrate = 0;
        for (var i = 0; i < righe.length; ++i) {
            var t = testi[i];
            var ok = 1;
            for (var p = 0; p < parole.length && ok; ++p) {
                if (t.indexOf(parole[p]) < 0) {
                    ok = 0;
                }
            }
            cerca[i] = 0;
            if (!ok) {
                continue;
            }
            var r = righe[i];
            var d = r[2];
            var p0 = scelti[0] < 0 || r[0] === scelti[0];
            var p1 = scelti[1] < 0 || r[1] === scelti[1];
            var p2 = scelti[2] < 0 || d.indexOf(scelti[2]) >= 0;
            if (p1 && p2) {
                conta[0][r[0]]++;
                tutte[0]++;
            }
            if (p0 && p2) {
                conta[1][r[1]]++;
                tutte[1]++;
            }
            if (p0 && p1) {
                tutte[2]++;
                for (var k = 0; k < d.length; ++k) {
                    if (d.indexOf(d[k]) === k) {
                        conta[2][d[k]]++;
                    }
                }
            }
            if (p0 && p1 && p2) {
                cerca[i] = 1;
                mostrate++;
            }
        }
        // Only the rows that change are touched: the layout of a long table is the costly part.
        for (i = 0; i < righe.length; ++i) {
            if (cerca[i] !== visibile[i]) {
                visibile[i] = cerca[i];
                trs[i].hidden = !cerca[i];
            }
        }
        filtri.forEach(function (f, n) {
            for (var j = 0; j < f.opzioni.length; ++j) {
                var quante = j === 0 ? tutte[n] : conta[n][j - 1];
                var testo = f.opzioni[j].nome + " (" + quante + ")";
                if (f.opzioni[j].opzione.textContent !== testo) {
                    f.opzioni[j].opzione.textContent = testo;
                }
            }
        });
        conteggio.textContent = "Schede mostrate: " + mostrate + " su " + righe.length;
        nessuna.hidden = mostrate !== 0;
        tabella.hidden = mostrate === 0;
    }

    campoTesto.addEventListener("input", aggiorna);
    filtri.forEach(function (f) { f.sel.addEventListener("change", aggiorna); });
    modulo.addEventListener("submit", function (e) { e.preventDefault(); });
    modulo.addEventListener("reset", function () { setTimeout(aggiorna, 0); });
    modulo.hidden = false;
    aggiorna();
})();
)js";
    return testo;
}

} // namespace vendrisa::cli
