#pragma once
// Italian spell checking for the memos: Hunspell with the system's Italian dictionary and the
// user's personal word list, and the highlighter that underlines what it does not know.
// Without an Italian dictionary every word passes and nothing is underlined.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

#include <memory>
#include <optional>
#include <thread>

class Hunspell;
class QMenu;
class QTextDocument;

namespace vendrisa
{

class TMemo;

// A misspelt stretch of a text, in QChar positions.
struct ParolaErrata {
    int inizio = 0;
    int lunghezza = 0;
    bool operator==(const ParolaErrata& o) const
    {
        return inizio == o.inizio && lunghezza == o.lunghezza;
    }
};

// The personal word list at percorso, in the file's order, each word once: lines trimmed,
// the empty ones and those longer than a word can be left out. Empty when there is no file;
// nullopt when there is one the editor must neither read nor write over (not a regular file
// of the user, larger than a list of words, unreadable), *problema then saying why.
std::optional<QStringList> LeggiElencoPersonale(const QString& percorso,
                                                QString* problema = nullptr);

class Ortografia : public QObject
{
    Q_OBJECT
public:
    enum class Caricamento { Subito, InSottofondo };

    // The dictionary is the first it_IT (then any it_*) with both .aff and .dic in one of
    // cartelleDizionari; added words go to the file elencoPersonale, which is read at load.
    explicit Ortografia(const QStringList& cartelleDizionari = CartelleDizionari(),
                        const QString& elencoPersonale = ElencoPersonale(),
                        Caricamento caricamento = Caricamento::Subito, QObject* parent = nullptr);
    ~Ortografia() override;

    // The hunspell and myspell folders under the XDG data folders (/usr/share/hunspell …).
    static QStringList CartelleDizionari();
    // dizionario-personale.txt in the application's data folder (XDG_DATA_HOME/<org>/<app>).
    static QString ElencoPersonale();
    // The checker the memos share: the dictionary loads in the background, so that neither
    // the start nor the first keystroke waits for it.
    static Ortografia* Condivisa();

    // A dictionary is loaded: until then (and for ever without one) there are no errors.
    bool attiva() const { return motore_ != nullptr; }
    // The .dic file in use, or the one being loaded; empty when there is none.
    QString fileDizionario() const { return dic_; }
    QString fileElencoPersonale() const { return elencoPersonale_; }

    // The misspelt words of a text, in order. A word is a run of letters with apostrophes
    // inside; one with an elision the dictionary does not know as a whole ("quest'aula") is
    // checked as its elided article or preposition and the word after the apostrophe.
    QList<ParolaErrata> errori(const QString& testo);
    bool corretta(const QString& parola);
    QStringList suggerimenti(const QString& parola);
    // Accepted until the program ends.
    void ignora(const QString& parola);
    // Accepted now and at every later start; false when the list could not be written, or
    // is a file LeggiElencoPersonale refuses (the word is still accepted until the program
    // ends).
    bool aggiungi(const QString& parola);

signals:
    // The verdict on some words may have changed: the dictionary loaded, a word was
    // ignored or added.
    void cambiata();

private:
    struct Motore;
    void installa(std::shared_ptr<Motore> motore);
    bool correttaNormalizzata(const QString& parola);
    void erroriParola(const QString& testo, int inizio, int fine, bool apostrofoFinale,
                      QList<ParolaErrata>& out);

    QString aff_;
    QString dic_;
    QString elencoPersonale_;
    std::shared_ptr<Motore> motore_;
    std::thread caricamento_;
    QHash<QString, bool> verdetti_;
};

// Underlines the words Ortografia does not know, with a red wavy line. It only sets the
// layout's display formats: the text, its undo stack and its modified flag stay as they are.
class EvidenziatoreOrtografia : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    // Installs itself on the memo's document, which must still be empty: on a document with
    // text, QSyntaxHighlighter re-highlights later with the signals of an edit.
    explicit EvidenziatoreOrtografia(TMemo* memo, Ortografia* ortografia = Ortografia::Condivisa());
    ~EvidenziatoreOrtografia() override;

    static EvidenziatoreOrtografia* di(const TMemo* memo);
    static QTextCharFormat FormatoErrore();

    // nullptr turns the check off.
    void impostaOrtografia(Ortografia* ortografia);
    Ortografia* ortografia() const { return ortografia_; }

    // The spelling entries for the word at posizione (in the document), put before the
    // menu's own entries: suggestions, "Ignora", "Aggiungi al dizionario".
    void aggiungiVoci(QMenu* menu, int posizione);
    // Highlights the whole document again, without the signals an edit would send: a first
    // slice now, the rest a little at a time on the event loop.
    void ridisegna();

    // While it lives, the memo's text is being replaced and no word is checked; afterwards
    // the words are checked a little at a time on the event loop, those in view first, so
    // that opening a long card does not wait for the check of every word in it.
    class Riempimento
    {
    public:
        explicit Riempimento(const TMemo* memo);
        ~Riempimento();
        Riempimento(const Riempimento&) = delete;
        Riempimento& operator=(const Riempimento&) = delete;

    private:
        QPointer<EvidenziatoreOrtografia> evidenziatore_;
        bool staccato_ = false;
    };

    // Some blocks are still to be checked.
    bool inControllo() const { return !daControllare_.isNull(); }

protected:
    void highlightBlock(const QString& testo) override;

private:
    void avviaControllo(bool subito);
    // One slice of the check: the blocks in view, then the next ones in order, for a few ms.
    void passo();

    TMemo* memo_;
    QPointer<Ortografia> ortografia_;
    QMetaObject::Connection collegamento_;
    bool sospeso_ = false;
    // The start of the next block of the check; it follows the edits. Null when done.
    QTextCursor daControllare_;
    // Where the view started when its blocks were last checked.
    int vistaControllata_ = -1;
    QTimer prossimoPasso_;
};

} // namespace vendrisa
