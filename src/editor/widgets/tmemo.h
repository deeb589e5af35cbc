#pragma once
// A multi-line field: word wrap at the widget width, a typing limit in which a line break counts
// two, and display lines computed at the width the memo has in the window now (Qt lays out a
// hidden page lazily, at a stale width).

#include "card/scheda.h"

#include <QPlainTextEdit>

#include <string>
#include <vector>

class QFocusEvent;
class QKeyEvent;
class QMimeData;

namespace vendrisa
{

class TMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMemo(int lunghezzaMassima, QWidget* parent = nullptr);

    int lunghezzaMassima() const { return lunghezzaMassima_; }
    void setLunghezzaMassima(int n) { lunghezzaMassima_ = n; }

    // Display lines (cp1252 bytes) at the width the memo has in the window now.
    Righe righe() const;
    int numeroRighe() const;
    // Sum of the line lengths plus two per line, kept up to date incrementally.
    int conteggioCaratteri() const;

    void cancella();
    // Appends r as a new last line; not limited by the typing limit.
    void aggiungiRiga(const std::string& r);
    void impostaRighe(const Righe& righe);

    // Width the text is wrapped to: the viewport now, or the one the memo would have when its
    // page is hidden.
    int larghezzaTesto() const;

signals:
    void cambiato();
    void entrata();
    void uscita();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    bool event(QEvent* e) override;

private:
    struct Blocco {
        int righe = -1;    // display lines of the block at larghezzaCache_; -1 = unknown
        int lunghezza = 0; // characters of the block
    };
    void contenutoCambiato(int posizione, int rimossi, int aggiunti);
    void aggiornaCache() const;
    int righeBlocco(const QString& testo, int larghezza) const;
    std::vector<int> interruzioniBlocco(const QString& testo, int larghezza) const;
    // Characters that can still be typed (the limit counts a line break two).
    int spazioLibero() const;
    QString filtra(const QString& testo) const;
    void inserisciLimitato(const QString& testo);

    int lunghezzaMassima_;
    int lunghezzaCorrente_ = 0; // LunghezzaPerLimite of the whole text
    mutable std::vector<Blocco> blocchi_;
    mutable int larghezzaCache_ = -1;
    mutable bool cacheValida_ = false;
};

// Lengths of the memo's lines plus two per line; 0 when it has no lines.
int ContaCaratteri(const TMemo& memo);
// ContaCaratteri * 100 / limit (integer division).
int PercentualeMemo(const TMemo& memo);

} // namespace vendrisa
