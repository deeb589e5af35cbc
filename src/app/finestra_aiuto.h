#pragma once
// The help window: the program's own help pages, compiled in, in a browser that never leaves
// them.

#include "editor/servizi.h"

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace vendrisa
{

// The page of the contents and the page of a context number (empty for an unknown number).
QUrl PaginaContenuto();
QUrl PaginaArgomento(int contesto);
// Every context number that has a page of its own.
QList<int> ContestiConArgomento();

class FinestraAiuto : public QWidget, public Aiuto
{
    Q_OBJECT
public:
    explicit FinestraAiuto(QWidget* parent = nullptr);

    void contenuto() override;
    void argomento(int contesto) override; // unknown numbers show the contents
    void esci() override;

    QTextBrowser* browser() const { return browser_; }

    // A link clicked in a page: followed only when it leads to one of the help's own pages.
    void seguiCollegamento(const QUrl& collegamento);

private:
    void mostra(const QUrl& pagina);
    // Size and place for a showing: wholly on the screen, frame included.
    void adattaAlloSchermo();

    QTextBrowser* browser_;
    bool posizionata_ = false; // centred at its first showing, then where the user left it
};

} // namespace vendrisa
