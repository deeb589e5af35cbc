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
/* A word longer than its line is cut rather than pushing the page wider: a title, a name, an
   address written without blanks. */
body { margin: 0 auto; max-width: 72rem; padding: 0 1rem 2rem; overflow-wrap: break-word; }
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
/* The script shows the form once it runs; with it on its way the form takes its place from
   the first frame, so nothing below moves when it comes. */
.con-script #ricerca[hidden] { display: flex; }
.campo { display: flex; flex-direction: column; gap: .2rem; }
.campo.cerca { flex: 1 1 20rem; }
/* Until the script takes the rows over, only the first page is laid out. */
.con-script #elenco tbody tr:nth-child(n+26) { display: none; }
#altre { margin: .8rem 0; }
#altre[hidden] { display: none; }
label { font-weight: bold; font-size: .95rem; }
input, select, button { font: inherit; padding: .3rem .4rem; border: 1px solid #767676;
                        border-radius: 3px; background: var(--sfondo); color: var(--testo); }
button { cursor: pointer; }
/* A long value among the options does not widen the list past the form. */
.campo { max-width: 100%; }
select { max-width: 100%; }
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
/* break-word, not anywhere: a word is cut only when it is longer than the line, and the
   column is not squeezed to the width of one letter. */
dd { margin: 0; overflow-wrap: break-word; min-width: 0; }
td { overflow-wrap: break-word; }
.vuoto { color: var(--tenue); font-style: italic; }
header nav { margin: .8rem 0 0; }
.etichetta-memo { font-style: italic; color: var(--tenue); margin: .2rem 0 .4rem; }
.memo p { margin: 0 0 .5rem; overflow-wrap: break-word; }
/* A phone: labels above their values, the whole width for each. */
@media screen and (max-width: 40rem) {
    body { padding: 0 .75rem 1.5rem; }
    dl { grid-template-columns: minmax(0, 1fr); gap: 0; }
    dt { margin-top: .6rem; }
    .campo.cerca { flex-basis: 100%; }
    /* Four columns do not fit: each card of the list is a block, its title first and then
       its school, place and disciplines, each the whole width. The column headings stay
       for screen readers. */
    #elenco tr, #elenco td { display: block; }
    #elenco thead { position: absolute; width: 1px; height: 1px; overflow: hidden;
                    clip-path: inset(50%); white-space: nowrap; }
    #elenco tr { padding: .4rem 0; border-bottom: 1px solid var(--bordo); }
    #elenco td { border: 0; padding: .1rem .3rem; }
    #elenco td:first-child { font-weight: bold; }
}
ol.discipline { margin: 0; padding-left: 1.6rem; }
@media print {
    @page { size: A4; margin: 12mm 14mm; }
    html { font-size: 10pt; line-height: 1.25; }
    body { max-width: none; padding: 0; }
    nav, footer, .salta, form, #conteggio, #altre { display: none; }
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

std::string_view ScriptAvvio()
{
    static constexpr std::string_view testo = R"js("use strict";
// Read in the head: the style sheet then lays out one page of rows only.
document.documentElement.classList.add("con-script");
// A card page opened from the index carries the index's search in its address (#da=...):
// its links back to the index return to that search. Without it they stay plain links.
document.addEventListener("DOMContentLoaded", function () {
    var m = /^#da=(.*)$/.exec(location.hash);
    if (!m || !document.body.classList.contains("pagina-scheda")) {
        return;
    }
    var stato;
    try {
        stato = decodeURIComponent(m[1]);
    } catch (e) {
        return;
    }
    Array.prototype.forEach.call(document.querySelectorAll("a[href='../index.html']"),
        function (a) { a.setAttribute("href", "../index.html#" + stato); });
});
)js";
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
    // The rows leave the document and only one page of the found ones is put back: laying
    // out thousands of rows takes seconds, one page takes a frame.
    var PAGINA = 25;
    var corpo = tabella.tBodies[0];
    var trs = Array.prototype.slice.call(corpo.rows);
    var elencate = PAGINA;
    var trovate = [];
    var altre = document.getElementById("altre");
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
    var collegamenti = trs.map(function (tr) { return tr.cells[0].querySelector("a"); });
    var pagine = collegamenti.map(function (a) { return a.getAttribute("href"); });
    var CHIAVI = ["testo", "provincia", "tipo", "disciplina"];
    var coda = ""; // what each card link carries of the search, for its way back

    // The search and the filters, kept in the address: a filtered view can be bookmarked or
    // sent, the browser's Back finds it again, and each card's page can return to it.
    function statoDaIndirizzo() {
        var valori = {};
        location.hash.replace(/^#/, "").split("&").forEach(function (coppia) {
            var i = coppia.indexOf("=");
            if (i > 0 && CHIAVI.indexOf(coppia.slice(0, i)) >= 0) {
                try {
                    valori[coppia.slice(0, i)] = decodeURIComponent(coppia.slice(i + 1));
                } catch (e) {
                    // Not ours: ignored.
                }
            }
        });
        campoTesto.value = valori.testo || "";
        filtri.forEach(function (f, n) {
            var v = valori[CHIAVI[n + 1]] || "";
            var esiste = Array.prototype.some.call(f.sel.options, function (o) {
                return o.value === v;
            });
            f.sel.value = esiste ? v : "";
        });
    }
    function statoInIndirizzo() {
        var parti = [];
        if (campoTesto.value !== "") {
            parti.push("testo=" + encodeURIComponent(campoTesto.value));
        }
        filtri.forEach(function (f, n) {
            if (f.sel.value !== "") {
                parti.push(CHIAVI[n + 1] + "=" + f.sel.value);
            }
        });
        var stato = parti.join("&");
        if (location.hash.replace(/^#/, "") !== stato) {
            try {
                history.replaceState(null, "", stato ? "#" + stato :
                                     location.pathname + location.search);
            } catch (e) {
                // An address that cannot change: the view still works.
            }
        }
        return stato;
    }

    // Case and accents folded, as the site writer folds the titles it sorts.
    function piega(s) {
        return s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
    }
    var testi = righe.map(function (r) { return piega(r[3]); });
    var nOpzioni = filtri.map(function (f) { return f.opzioni.length - 1; });

    // Which rows hold every word of a search, kept for the last searches: typing on narrows
    // the rows of the search before, going back finds its answer ready.
    var memoria = [];
    function ricerca(testo) {
        for (var m = 0; m < memoria.length; ++m) {
            if (memoria[m].testo === testo) {
                return memoria[m].righe;
            }
        }
        var base = null;
        for (m = 0; m < memoria.length; ++m) {
            if (testo.indexOf(memoria[m].testo) === 0 &&
                (!base || memoria[m].testo.length > base.testo.length)) {
                base = memoria[m];
            }
        }
        var parole = testo.split(/\s+/).filter(Boolean);
        var esito = new Uint8Array(righe.length);
        for (var i = 0; i < righe.length; ++i) {
            if (base && !base.righe[i]) {
                continue;
            }
            var t = testi[i];
            var ok = 1;
            for (var p = 0; p < parole.length && ok; ++p) {
                if (t.indexOf(parole[p]) < 0) {
                    ok = 0;
                }
            }
            esito[i] = ok;
        }
        memoria.unshift({ testo: testo, righe: esito });
        memoria.length = Math.min(memoria.length, 64);
        return esito;
    }

    function aggiorna() {
        var trovato = ricerca(piega(campoTesto.value));
        var scelti = filtri.map(function (f) {
            return f.sel.value === "" ? -1 : Number(f.sel.value);
        });
        // Each list counts the cards that pass the search and the other two filters; the
        // first entry of a list counts them whatever their value.
        var conta = nOpzioni.map(function (n) { return new Uint32Array(n); });
        var tutte = [0, 0, 0];
        var mostrate = 0;
        trovate = [];
        for (var i = 0; i < righe.length; ++i) {
            if (!trovato[i]) {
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
                mostrate++;
                trovate.push(i);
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
        elencate = PAGINA;
        var stato = statoInIndirizzo();
        coda = stato ? "#da=" + encodeURIComponent(stato) : "";
        elenca();
    }

    function elenca() {
        var n = Math.min(elencate, trovate.length);
        var uguale = n === corpo.rows.length;
        var pagina = new Array(n);
        for (var i = 0; i < n; ++i) {
            pagina[i] = trs[trovate[i]];
            uguale = uguale && corpo.rows[i] === pagina[i];
            // Only the links on show: thousands of rows wait outside the document.
            var href = pagine[trovate[i]] + coda;
            if (collegamenti[trovate[i]].getAttribute("href") !== href) {
                collegamenti[trovate[i]].setAttribute("href", href);
            }
        }
        if (!uguale) {
            corpo.replaceChildren.apply(corpo, pagina);
        }
        var testo = "Schede trovate: " + trovate.length + " su " + righe.length;
        if (n < trovate.length) {
            testo += ", elencate le prime " + n;
        }
        conteggio.textContent = testo;
        nessuna.hidden = trovate.length !== 0;
        tabella.hidden = trovate.length === 0;
        altre.hidden = n >= trovate.length;
        altre.textContent = "Mostra altre " + Math.min(PAGINA, trovate.length - n) + " schede";
    }

    campoTesto.addEventListener("input", aggiorna);
    filtri.forEach(function (f) { f.sel.addEventListener("change", aggiorna); });
    modulo.addEventListener("submit", function (e) { e.preventDefault(); });
    modulo.addEventListener("reset", function () { setTimeout(aggiorna, 0); });
    altre.addEventListener("click", function () {
        var prima = corpo.rows.length;
        elencate += PAGINA;
        elenca();
        // The keyboard goes on from the first of the rows just added.
        var nuova = corpo.rows[prima];
        if (nuova) {
            nuova.cells[0].querySelector("a").focus();
        }
    });
    window.addEventListener("hashchange", function () {
        // A fragment that names a place on the page, as the skip link's does, is a jump
        // within the page: the search stays as it is.
        var posto = location.hash.replace(/^#/, "");
        if (posto !== "" && document.getElementById(posto)) {
            return;
        }
        statoDaIndirizzo();
        aggiorna();
    });
    modulo.hidden = false;
    statoDaIndirizzo();
    aggiorna();
    document.documentElement.classList.remove("con-script");
})();
)js";
    return testo;
}

std::string_view Icona()
{
    // A card with its lines of text, in the site's colours.
    static constexpr std::string_view testo =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
        "<rect x=\"5\" y=\"2\" width=\"22\" height=\"28\" rx=\"2\" fill=\"#fff\" "
        "stroke=\"#0b4f9c\" stroke-width=\"2\"/>"
        "<path d=\"M10 10h12M10 15h12M10 20h8\" stroke=\"#0b4f9c\" stroke-width=\"2\"/>"
        "</svg>\n";
    return testo;
}

} // namespace vendrisa::cli
