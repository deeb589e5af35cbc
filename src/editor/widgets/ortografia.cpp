#include "ortografia.h"

#include "card/file_di_stato.h"
#include "card/qt/testo_qt.h"
#include "tmemo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QSet>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <hunspell.hxx>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace vendrisa
{

namespace
{

// Longer runs of letters are not words Hunspell can judge (nor suggest for in good time).
constexpr qsizetype LunghezzaMassimaParola = 64;
// A list of 300,000 words of up to 55 bytes each (Italian words average under 12 letters):
// far more than anyone adds by hand, and read in well under a second.
constexpr size_t LimiteElencoPersonale = size_t{16} << 20;
// Suggestions shown in the menu, the best first.
constexpr int SuggerimentiNelMenu = 5;
// Verdicts kept between keystrokes; past this many the cache starts again.
constexpr qsizetype VerdettiMassimi = 50000;
// Time a slice of the check of a whole memo may take from the event loop: short enough that
// a keystroke meanwhile is not felt.
constexpr qint64 MillisecondiPerPasso = 3;

bool Lettera(QChar c)
{
    return c.isLetter() || c.isMark();
}

// The typewriter apostrophe and the typographic one (cp1252 0x92).
bool Apostrofo(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

// The dictionary spells elisions with the typewriter apostrophe.
QString Normalizza(QString parola)
{
    parola.replace(QChar(0x2019), QLatin1Char('\''));
    return parola;
}

// Articles, prepositions, pronouns and adjectives that elide before a vowel whatever the
// word's gender: with the apostrophe, what comes after it is a word of its own. The
// feminine-only ones ("un'", "nessun'" ...) are left to the dictionary, which knows that
// "un'alunno" is wrong.
bool Elisione(const QString& elisa)
{
    static const QSet<QString> elisioni = [] {
        QSet<QString> s;
        for (const char* e :
             {"l'",    "gl'",   "dell'",  "all'",   "dall'", "nell'",  "sull'", "coll'",  "pell'",
              "d'",    "c'",    "m'",     "t'",     "s'",    "v'",     "n'",    "quest'", "quell'",
              "bell'", "sant'", "grand'", "tutt'",  "null'", "senz'",  "mezz'", "anch'",  "com'",
              "dov'",  "cos'",  "quand'", "nient'", "tant'", "quant'", "dev'",  "sott'"})
            s.insert(QString::fromLatin1(e));
        return s;
    }();
    return elisioni.contains(Normalizza(elisa).toLower());
}

// A web or mail address is not Italian; its pieces are not checked.
bool Indirizzo(QStringView pezzo)
{
    return pezzo.contains(QLatin1Char('@')) || pezzo.contains(QLatin1String("://")) ||
           pezzo.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

struct Dizionario {
    QString aff;
    QString dic;
};

bool Leggibile(const QString& percorso)
{
    const QFileInfo i(percorso);
    return i.isFile() && i.isReadable();
}

// it_IT in any folder before another Italian variant (it_CH) in the first.
Dizionario TrovaDizionario(const QStringList& cartelle)
{
    auto coppia = [](const QDir& d, const QString& base) -> Dizionario {
        const QString aff = d.filePath(base + QLatin1String(".aff"));
        const QString dic = d.filePath(base + QLatin1String(".dic"));
        if (Leggibile(aff) && Leggibile(dic))
            return {aff, dic};
        return {};
    };
    for (const QString& c : cartelle) {
        const Dizionario d = coppia(QDir(c), QStringLiteral("it_IT"));
        if (!d.dic.isEmpty())
            return d;
    }
    for (const QString& c : cartelle) {
        const QDir dir(c);
        const QStringList nomi =
            dir.entryList({QStringLiteral("it_*.dic")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& nome : nomi) {
            const Dizionario d = coppia(dir, QFileInfo(nome).completeBaseName());
            if (!d.dic.isEmpty())
                return d;
        }
    }
    return {};
}

} // namespace

std::optional<QStringList> LeggiElencoPersonale(const QString& percorso, QString* problema)
{
    if (percorso.isEmpty())
        return QStringList();
    const FileDiStato f = LeggiFileDiStato(QFile::encodeName(percorso).toStdString(),
                                           LimiteElencoPersonale, Collegamenti::Seguiti);
    if (f.esito == EsitoStato::Mancante)
        return QStringList();
    if (!f.letto()) {
        if (problema)
            *problema = QString::fromUtf8(f.descrizione(LimiteElencoPersonale).c_str());
        return std::nullopt;
    }
    const std::string& dati = f.dati;
    const auto righe = std::count(dati.begin(), dati.end(), '\n') + 1;
    QStringList parole;
    parole.reserve(righe);
    QSet<QString> viste;
    viste.reserve(righe);
    for (size_t inizio = 0; inizio < dati.size();) {
        size_t fine = dati.find('\n', inizio);
        if (fine == std::string::npos)
            fine = dati.size();
        const QString parola =
            QString::fromUtf8(dati.data() + inizio, static_cast<qsizetype>(fine - inizio))
                .trimmed();
        if (!parola.isEmpty() && parola.size() <= LunghezzaMassimaParola &&
            !viste.contains(parola)) {
            viste.insert(parola);
            parole << parola;
        }
        inizio = fine + 1;
    }
    return parole;
}

// Hunspell and the conversions to and from the dictionary's encoding (its SET line).
struct Ortografia::Motore {
    std::unique_ptr<Hunspell> hunspell;
    QStringEncoder versoDizionario;
    QStringDecoder dalDizionario;

    // nullopt when the word has a character the dictionary's encoding lacks.
    std::optional<std::string> codifica(const QString& parola)
    {
        const QByteArray b = versoDizionario.encode(parola);
        if (versoDizionario.hasError()) {
            versoDizionario.resetState();
            return std::nullopt;
        }
        return b.toStdString();
    }

    static std::shared_ptr<Motore> Carica(const Dizionario& d, const QString& elenco)
    {
        auto m = std::make_shared<Motore>();
        m->hunspell = std::make_unique<Hunspell>(QFile::encodeName(d.aff).constData(),
                                                 QFile::encodeName(d.dic).constData());
        const QByteArray nome = QByteArray::fromStdString(m->hunspell->get_dict_encoding());
        m->versoDizionario = QStringEncoder(nome.constData(), QStringConverter::Flag::Stateless);
        m->dalDizionario = QStringDecoder(nome.constData(), QStringConverter::Flag::Stateless);
        if (!m->versoDizionario.isValid() || !m->dalDizionario.isValid())
            return nullptr;
        QString problema;
        const std::optional<QStringList> parole = LeggiElencoPersonale(elenco, &problema);
        if (!parole)
            std::fprintf(stderr, "vendrisa: dizionario personale non letto: %s %s\n",
                         QFile::encodeName(elenco).constData(), problema.toUtf8().constData());
        for (const QString& parola : parole.value_or(QStringList())) {
            if (auto b = m->codifica(Normalizza(parola)))
                m->hunspell->add(*b);
        }
        return m;
    }
};

Ortografia::Ortografia(const QStringList& cartelleDizionari, const QString& elencoPersonale,
                       Caricamento caricamento, QObject* parent)
    : QObject(parent), elencoPersonale_(elencoPersonale)
{
    const Dizionario d = TrovaDizionario(cartelleDizionari);
    if (d.dic.isEmpty())
        return; // no Italian dictionary: silently off
    aff_ = d.aff;
    dic_ = d.dic;
    if (caricamento == Caricamento::Subito) {
        installa(Motore::Carica(d, elencoPersonale_));
        return;
    }
    caricamento_ = std::thread([this, d, elenco = elencoPersonale_] {
        std::shared_ptr<Motore> m = Motore::Carica(d, elenco);
        const auto installaQui = [this, m] { installa(m); };
        QMetaObject::invokeMethod(this, installaQui, Qt::QueuedConnection);
    });
}

Ortografia::~Ortografia()
{
    // The loader posts to this object; the posted call dies with it.
    if (caricamento_.joinable())
        caricamento_.join();
}

QStringList Ortografia::CartelleDizionari()
{
    QStringList out;
    for (const QString& base :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        for (const char* sotto : {"hunspell", "myspell", "myspell/dicts"}) {
            const QString c = QDir(base).filePath(QString::fromLatin1(sotto));
            if (!out.contains(c))
                out << c;
        }
    }
    return out;
}

QString Ortografia::ElencoPersonale()
{
    const QString cartella = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (cartella.isEmpty())
        return {};
    return QDir(cartella).filePath(QStringLiteral("dizionario-personale.txt"));
}

Ortografia* Ortografia::Condivisa()
{
    static QPointer<Ortografia> condivisa;
    if (!condivisa && QCoreApplication::instance())
        condivisa = new Ortografia(CartelleDizionari(), ElencoPersonale(),
                                   Caricamento::InSottofondo, QCoreApplication::instance());
    return condivisa;
}

void Ortografia::installa(std::shared_ptr<Motore> motore)
{
    if (caricamento_.joinable())
        caricamento_.join();
    if (!motore)
        return;
    motore_ = std::move(motore);
    verdetti_.clear();
    emit cambiata();
}

bool Ortografia::correttaNormalizzata(const QString& parola)
{
    if (!motore_)
        return true;
    const auto trovato = verdetti_.constFind(parola);
    if (trovato != verdetti_.constEnd())
        return *trovato;
    const std::optional<std::string> b = motore_->codifica(parola);
    // A character outside the dictionary's encoding: not a word it could judge.
    const bool esito = !b || motore_->hunspell->spell(*b);
    if (verdetti_.size() >= VerdettiMassimi)
        verdetti_.clear();
    verdetti_.insert(parola, esito);
    return esito;
}

bool Ortografia::corretta(const QString& parola)
{
    return correttaNormalizzata(Normalizza(parola));
}

void Ortografia::erroriParola(const QString& testo, int inizio, int fine, bool apostrofoFinale,
                              QList<ParolaErrata>& out)
{
    const QString parola = Normalizza(testo.mid(inizio, fine - inizio));
    if (correttaNormalizzata(parola))
        return;
    // "po'", "di'": the apostrophe after the word belongs to it.
    if (apostrofoFinale && correttaNormalizzata(parola + QLatin1Char('\'')))
        return;
    const qsizetype apostrofo = parola.indexOf(QLatin1Char('\''));
    if (apostrofo > 0) {
        const QString elisa = parola.left(apostrofo + 1);
        if (Elisione(elisa) || correttaNormalizzata(elisa)) {
            erroriParola(testo, inizio + static_cast<int>(apostrofo) + 1, fine, apostrofoFinale,
                         out);
            return;
        }
    }
    out.append({inizio, fine - inizio});
}

QList<ParolaErrata> Ortografia::errori(const QString& testo)
{
    QList<ParolaErrata> out;
    if (!motore_)
        return out;
    const int n = static_cast<int>(testo.size());
    int i = 0;
    while (i < n) {
        while (i < n && testo.at(i).isSpace())
            ++i;
        int fine = i;
        while (fine < n && !testo.at(fine).isSpace())
            ++fine;
        if (!Indirizzo(QStringView(testo).mid(i, fine - i))) {
            // Words in the stretch between two spaces: letters and digits, with apostrophes
            // between letters; one with a digit is a code or a measure, not a word.
            int j = i;
            while (j < fine) {
                const QChar c = testo.at(j);
                if (!Lettera(c) && !c.isDigit()) {
                    ++j;
                    continue;
                }
                int k = j;
                bool cifre = false;
                while (k < fine) {
                    const QChar d = testo.at(k);
                    if (Lettera(d)) {
                        ++k;
                    } else if (d.isDigit()) {
                        cifre = true;
                        ++k;
                    } else if (Apostrofo(d) && k + 1 < fine && Lettera(testo.at(k + 1))) {
                        ++k;
                    } else {
                        break;
                    }
                }
                const bool apostrofoFinale = k < fine && Apostrofo(testo.at(k));
                if (!cifre && k - j <= LunghezzaMassimaParola)
                    erroriParola(testo, j, k, apostrofoFinale, out);
                j = k;
            }
        }
        i = fine;
    }
    return out;
}

QStringList Ortografia::suggerimenti(const QString& parola)
{
    QStringList out;
    if (!motore_)
        return out;
    const std::optional<std::string> b = motore_->codifica(Normalizza(parola));
    if (!b)
        return out;
    // The word's own apostrophe in the suggestions too.
    const bool tipografico = parola.contains(QChar(0x2019));
    for (const std::string& s : motore_->hunspell->suggest(*b)) {
        QString t = motore_->dalDizionario.decode(QByteArray::fromStdString(s));
        if (motore_->dalDizionario.hasError()) {
            motore_->dalDizionario.resetState();
            continue;
        }
        if (tipografico)
            t.replace(QLatin1Char('\''), QChar(0x2019));
        if (!out.contains(t))
            out << t;
    }
    return out;
}

void Ortografia::ignora(const QString& parola)
{
    if (!motore_)
        return;
    if (auto b = motore_->codifica(Normalizza(parola)))
        motore_->hunspell->add(*b);
    verdetti_.clear();
    emit cambiata();
}

bool Ortografia::aggiungi(const QString& parola)
{
    if (!motore_)
        return false;
    ignora(parola);
    const QString voce = Normalizza(parola).trimmed();
    if (elencoPersonale_.isEmpty() || voce.isEmpty())
        return false;
    // Read again: another window may have added words since this one started. A file that
    // cannot be read as the list is not replaced by one that would lose it.
    const std::optional<QStringList> letto = LeggiElencoPersonale(elencoPersonale_);
    if (!letto)
        return false;
    QStringList parole = *letto;
    if (parole.contains(voce))
        return true;
    parole << voce;
    if (!QDir().mkpath(QFileInfo(elencoPersonale_).absolutePath()))
        return false;
    QSaveFile f(elencoPersonale_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString& p : parole) {
        const QByteArray riga = p.toUtf8() + '\n';
        if (f.write(riga) != riga.size()) {
            f.cancelWriting();
            return false;
        }
    }
    return f.commit();
}

// ---------------------------------------------------------------------------------------------

EvidenziatoreOrtografia::EvidenziatoreOrtografia(TMemo* memo, Ortografia* ortografia)
    : QSyntaxHighlighter(static_cast<QObject*>(memo)), memo_(memo)
{
    prossimoPasso_.setSingleShot(true);
    prossimoPasso_.setInterval(0);
    connect(&prossimoPasso_, &QTimer::timeout, this, &EvidenziatoreOrtografia::passo);
    setDocument(memo->document());
    impostaOrtografia(ortografia);
}

EvidenziatoreOrtografia::~EvidenziatoreOrtografia()
{
    // Taking the formats off is an edit block too.
    if (QTextDocument* d = document()) {
        const QSignalBlocker blocco(d);
        setDocument(nullptr);
    }
}

EvidenziatoreOrtografia* EvidenziatoreOrtografia::di(const TMemo* memo)
{
    return memo->findChild<EvidenziatoreOrtografia*>(QString(), Qt::FindDirectChildrenOnly);
}

QTextCharFormat EvidenziatoreOrtografia::FormatoErrore()
{
    QTextCharFormat f;
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.setUnderlineColor(Qt::red);
    return f;
}

void EvidenziatoreOrtografia::impostaOrtografia(Ortografia* ortografia)
{
    if (ortografia == ortografia_)
        return;
    disconnect(collegamento_);
    ortografia_ = ortografia;
    if (ortografia)
        collegamento_ =
            connect(ortografia, &Ortografia::cambiata, this, &EvidenziatoreOrtografia::ridisegna);
    ridisegna();
}

void EvidenziatoreOrtografia::ridisegna()
{
    avviaControllo(true);
}

void EvidenziatoreOrtografia::avviaControllo(bool subito)
{
    QTextDocument* d = document();
    if (!d || d->isEmpty()) {
        daControllare_ = QTextCursor();
        prossimoPasso_.stop();
        return;
    }
    daControllare_ = QTextCursor(d);
    vistaControllata_ = -1;
    if (subito)
        passo(); // a short memo is done at once
    else
        prossimoPasso_.start();
}

void EvidenziatoreOrtografia::passo()
{
    QTextDocument* d = document();
    if (!d || daControllare_.isNull())
        return;
    QElapsedTimer tempo;
    tempo.start();
    // rehighlightBlock() ends an edit block of its own: the document would announce a change
    // of contents (the memo's change signal, the card's modified mark) for what is only a
    // change of display formats. The layout is told directly, so the screen still updates.
    const QSignalBlocker blocco(d);
    const bool modificato = d->isModified();
    QTextBlock b = daControllare_.block();
    // What the user sees first, once for each place the view is at.
    if (memo_->isVisible()) {
        const QTextBlock primo = memo_->cursorForPosition(QPoint(0, 0)).block();
        if (primo.isValid() && primo.position() > b.position() &&
            primo.position() != vistaControllata_) {
            const QWidget* v = memo_->viewport();
            const int ultimo =
                memo_->cursorForPosition(QPoint(v->width(), v->height())).block().blockNumber();
            for (QTextBlock c = primo; c.isValid() && c.blockNumber() <= ultimo; c = c.next())
                rehighlightBlock(c);
            vistaControllata_ = primo.position();
        }
    }
    while (b.isValid() && tempo.elapsed() < MillisecondiPerPasso) {
        rehighlightBlock(b);
        b = b.next();
    }
    if (d->isModified() != modificato)
        d->setModified(modificato);
    if (b.isValid()) {
        daControllare_.setPosition(b.position());
        prossimoPasso_.start();
    } else {
        daControllare_ = QTextCursor();
    }
}

EvidenziatoreOrtografia::Riempimento::Riempimento(const TMemo* memo)
    : evidenziatore_(EvidenziatoreOrtografia::di(memo))
{
    if (!evidenziatore_)
        return;
    // A check still running was for the text that is going.
    evidenziatore_->daControllare_ = QTextCursor();
    evidenziatore_->prossimoPasso_.stop();
    evidenziatore_->sospeso_ = true;
    // QSyntaxHighlighter answers a change of contents by filling and comparing a format for
    // every character it covers, even when highlightBlock() sets none: for a whole card
    // that is most of its cost. It is not told of the fill at all; the flag above still
    // holds should its slot ever be missing.
    if (QTextDocument* d = evidenziatore_->document())
        staccato_ = QObject::disconnect(d, SIGNAL(contentsChange(int, int, int)), evidenziatore_,
                                        SLOT(_q_reformatBlocks(int, int, int)));
}

EvidenziatoreOrtografia::Riempimento::~Riempimento()
{
    if (!evidenziatore_)
        return;
    if (QTextDocument* d = evidenziatore_->document(); d && staccato_)
        QObject::connect(d, SIGNAL(contentsChange(int, int, int)), evidenziatore_,
                         SLOT(_q_reformatBlocks(int, int, int)));
    evidenziatore_->sospeso_ = false;
    evidenziatore_->avviaControllo(false);
}

void EvidenziatoreOrtografia::highlightBlock(const QString& testo)
{
    if (!ortografia_ || sospeso_)
        return;
    const QTextCharFormat formato = FormatoErrore();
    for (const ParolaErrata& e : ortografia_->errori(testo))
        setFormat(e.inizio, e.lunghezza, formato);
}

void EvidenziatoreOrtografia::aggiungiVoci(QMenu* menu, int posizione)
{
    if (!ortografia_ || !ortografia_->attiva() || !document())
        return;
    const QTextBlock blocco = document()->findBlock(posizione);
    if (!blocco.isValid())
        return;
    const int nelBlocco = posizione - blocco.position();
    const QList<ParolaErrata> errori = ortografia_->errori(blocco.text());
    // The word the position is in, or the one it ends.
    const ParolaErrata* scelta = nullptr;
    for (const ParolaErrata& e : errori) {
        if (nelBlocco >= e.inizio && nelBlocco < e.inizio + e.lunghezza) {
            scelta = &e;
            break;
        }
        if (nelBlocco == e.inizio + e.lunghezza)
            scelta = &e;
    }
    if (!scelta)
        return;

    QTextCursor parola(document());
    parola.setPosition(blocco.position() + scelta->inizio);
    parola.setPosition(blocco.position() + scelta->inizio + scelta->lunghezza,
                       QTextCursor::KeepAnchor);
    const QString testo = parola.selectedText();

    QAction* prima = menu->actions().value(0);
    auto inserisci = [&](QAction* a) { menu->insertAction(prima, a); };
    QPointer<Ortografia> ortografia = ortografia_;
    int mostrati = 0;
    for (const QString& s : ortografia_->suggerimenti(testo)) {
        if (mostrati == SuggerimentiNelMenu)
            break;
        // Only what a card can store.
        bool cp1252 = true;
        for (QChar c : s)
            cp1252 = cp1252 && RappresentabileCp1252(c);
        if (!cp1252)
            continue;
        auto* a = new QAction(s, menu);
        a->setObjectName(QStringLiteral("ortografia-suggerimento"));
        // A font with bold suggestions, as word processors show them.
        QFont grassetto = a->font();
        grassetto.setBold(true);
        a->setFont(grassetto);
        a->setEnabled(!memo_->isReadOnly() && memo_->entraNelLimite(parola, s));
        connect(a, &QAction::triggered, memo_, [parola, testo, s]() mutable {
            // The text cannot change under an open menu; a stale one is left alone.
            if (parola.selectedText() == testo)
                parola.insertText(s);
        });
        inserisci(a);
        ++mostrati;
    }
    if (mostrati == 0) {
        auto* nessuno = new QAction(QStringLiteral("(nessun suggerimento)"), menu);
        nessuno->setObjectName(QStringLiteral("ortografia-nessun-suggerimento"));
        nessuno->setEnabled(false);
        inserisci(nessuno);
    }
    auto* ignora = new QAction(QStringLiteral("Ignora"), menu);
    ignora->setObjectName(QStringLiteral("ortografia-ignora"));
    connect(ignora, &QAction::triggered, this, [ortografia, testo] {
        if (ortografia)
            ortografia->ignora(testo);
    });
    inserisci(ignora);
    auto* aggiungi = new QAction(QStringLiteral("Aggiungi al dizionario"), menu);
    aggiungi->setObjectName(QStringLiteral("ortografia-aggiungi"));
    connect(aggiungi, &QAction::triggered, this, [ortografia, testo] {
        if (ortografia && !ortografia->aggiungi(testo))
            qWarning("Dizionario personale non scritto: %s",
                     qPrintable(ortografia->fileElencoPersonale()));
    });
    inserisci(aggiungi);
    if (prima)
        menu->insertSeparator(prima);
}

} // namespace vendrisa
