#include "tmemo.h"

#include "ammissione.h"
#include "card/catalogo.h"
#include "card/qt/testo_qt.h"
#include "disposizione_memo.h"
#include "menu_contestuale.h"
#include "ortografia.h"
#include "stile_memo.h"
#include "ttabbednotebook.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace vendrisa
{

namespace
{

QString SoloCp1252(const QString& t)
{
    QString out;
    out.reserve(t.size());
    for (QChar c : t) {
        if (RappresentabileCp1252(c))
            out.append(c);
    }
    return out;
}

std::string ByteDaTesto(const QString& t)
{
    if (auto b = ACp1252(t))
        return *b;
    // Only a setPlainText from outside can bring such characters in; drop them.
    return ACp1252(SoloCp1252(t)).value_or(std::string());
}

bool InterruzioneRiga(QChar c)
{
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator;
}

// The card's memo length rule over a text of the widget (a selection breaks its lines with
// U+2029).
int LunghezzaPerLimite(const QString& t)
{
    int n = 0;
    for (QChar c : t)
        n += PesoPerLimite(InterruzioneRiga(c));
    return n;
}

} // namespace

TMemo::TMemo(int lunghezzaMassima, QWidget* parent)
    : QPlainTextEdit(parent), lunghezzaMassima_(lunghezzaMassima)
{
    // A document laid out by the memo's own line breaker, as the saved lines are.
    auto* documento = new QTextDocument(this);
    auto* disposizione = new DisposizioneMemo(documento, viewport());
    disposizione->setPaintDevice(viewport());
    documento->setDocumentLayout(disposizione);
    setDocument(documento);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Always shown, so that the line width never depends on the content.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The same geometry on every desktop: a style of the memo's own for the frame and the
    // scroll bars, and the font, margin and wrapping vd4 assumes.
    for (QWidget* w :
         {static_cast<QWidget*>(this), viewport(), static_cast<QWidget*>(verticalScrollBar()),
          static_cast<QWidget*>(horizontalScrollBar())})
        w->setStyle(StileMemo::Condiviso());
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    const GeometriaMemo g = GeometriaMemoFinestraNuova();
    setFont(g.font);
    document()->setDefaultFont(g.font);
    document()->setDocumentMargin(g.margine);
    document()->setDefaultTextOption(g.opzione);
    fissaViewport();
    // Tab moves on to the next control, as in every other field.
    setTabChangesFocus(true);
    azzeraCache();
    connect(document(), &QTextDocument::contentsChange, this, &TMemo::contenutoCambiato);
    connect(this, &QPlainTextEdit::textChanged, this, &TMemo::cambiato);
    // Italian spell check; the document is still empty, as the highlighter needs.
    new EvidenziatoreOrtografia(this);
}

int TMemo::larghezzaViewportPer(int larghezzaEsterna) const
{
    return LarghezzaViewportMemo(larghezzaEsterna);
}

int TMemo::larghezzaTesto() const
{
    if (isVisible())
        return larghezzaViewportPer(width());
    // A hidden page keeps the geometry it had when it was last shown; the memos fill the
    // page area, which the nearest visible notebook knows as it is now.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        auto* nb = qobject_cast<TTabbedNotebook*>(p);
        if (nb && nb->isVisible())
            return larghezzaViewportPer(nb->larghezzaPagina());
    }
    return larghezzaViewportPer(width());
}

void TMemo::fissaViewport()
{
    // The memo's style gives the frame and the scroll bar the memo's sizes; a theme's style
    // sheet can still change them, and the viewport's right margin then makes up the
    // difference (whatever the memo's width, so that it is settled before a hidden page shows).
    const int cornice = width() - contentsRect().width();
    const int barra = verticalScrollBar()->sizeHint().width();
    const int destra = 2 * CorniceMemo + BarraMemo - cornice - barra;
    const QMargins m = viewportMargins();
    if (m.right() != destra)
        setViewportMargins(m.left(), m.top(), destra, m.bottom());
}

void TMemo::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    fissaViewport();
}

void TMemo::changeEvent(QEvent* e)
{
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::StyleChange)
        fissaViewport();
    // The text edit gives its document the widget's font, which a style sheet may have changed.
    if ((e->type() == QEvent::FontChange || e->type() == QEvent::ApplicationFontChange) &&
        document()->defaultFont() != CarattereMemo())
        document()->setDefaultFont(CarattereMemo());
}

GeometriaMemo TMemo::geometria() const
{
    GeometriaMemo g;
    g.larghezza = larghezzaTesto();
    g.font = document()->defaultFont();
    g.opzione = document()->defaultTextOption();
    g.margine = document()->documentMargin();
    return g;
}

void TMemo::azzeraCache() const
{
    righePerBlocco_.assign(static_cast<size_t>(document()->blockCount()), -1);
    sommaRighe_ = 0;
    daRifare_ = document()->blockCount();
}

void TMemo::contenutoCambiato(int posizione, int /*rimossi*/, int aggiunti)
{
    // Only the blocks from the one holding the change's start to the one holding its end are
    // new; the others keep their lines.
    const QTextDocument* doc = document();
    const int nuovi = doc->blockCount();
    const int vecchi = static_cast<int>(righePerBlocco_.size());
    const int delta = nuovi - vecchi;
    const QTextBlock primoBlocco = doc->findBlock(posizione);
    const QTextBlock ultimoBlocco = doc->findBlock(posizione + aggiunti);
    const int primo = primoBlocco.isValid() ? primoBlocco.blockNumber() : nuovi - 1;
    const int ultimo = ultimoBlocco.isValid() ? ultimoBlocco.blockNumber() : nuovi - 1;
    const int ultimoVecchio = ultimo - delta;
    if (primo < 0 || ultimo < primo || ultimoVecchio < primo || ultimoVecchio >= vecchi) {
        azzeraCache();
        return;
    }
    for (int i = primo; i <= ultimoVecchio; ++i) {
        const int r = righePerBlocco_[static_cast<size_t>(i)];
        if (r >= 0)
            sommaRighe_ -= r;
        else
            --daRifare_;
    }
    const auto inizio = righePerBlocco_.begin() + primo;
    righePerBlocco_.erase(inizio, righePerBlocco_.begin() + ultimoVecchio + 1);
    righePerBlocco_.insert(righePerBlocco_.begin() + primo, static_cast<size_t>(ultimo - primo + 1),
                           -1);
    daRifare_ += ultimo - primo + 1;
}

void TMemo::aggiornaCache() const
{
    const GeometriaMemo g = geometria();
    const QTextDocument* doc = document();
    if (g != geometriaCache_ || static_cast<int>(righePerBlocco_.size()) != doc->blockCount()) {
        geometriaCache_ = g;
        azzeraCache();
    }
    if (daRifare_ == 0)
        return;
    const int n = static_cast<int>(righePerBlocco_.size());
    auto rifai = [&](int i, const QTextBlock& b) {
        const int r = NumeroRigheBlocco(b.text(), g);
        righePerBlocco_[static_cast<size_t>(i)] = r;
        sommaRighe_ += r;
        --daRifare_;
    };
    if (daRifare_ * 16 > n) {
        int i = 0;
        for (QTextBlock b = doc->begin(); b.isValid() && i < n; b = b.next(), ++i) {
            if (righePerBlocco_[static_cast<size_t>(i)] < 0)
                rifai(i, b);
        }
    } else {
        for (int i = 0; i < n && daRifare_ > 0; ++i) {
            if (righePerBlocco_[static_cast<size_t>(i)] < 0)
                rifai(i, doc->findBlockByNumber(i));
        }
    }
}

Righe TMemo::righe() const
{
    const GeometriaMemo g = geometria();
    Righe out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        for (const QString& riga : RigheBlocco(b.text(), g))
            out.push_back(ByteDaTesto(riga));
    }
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

int TMemo::numeroRighe() const
{
    aggiornaCache();
    const bool ultimaVuota = document()->lastBlock().length() <= 1;
    return static_cast<int>(sommaRighe_) - (ultimaVuota ? 1 : 0);
}

int TMemo::conteggioCaratteri() const
{
    const QTextDocument* doc = document();
    // Every character but the block separators belongs to some line.
    const int caratteri = doc->characterCount() - doc->blockCount();
    return caratteri + 2 * numeroRighe();
}

long long TMemo::conteggioMinimo() const
{
    const QTextDocument* doc = document();
    const long long caratteri = doc->characterCount() - doc->blockCount();
    const bool ultimaVuota = doc->lastBlock().length() <= 1;
    return caratteri + 2LL * (doc->blockCount() - (ultimaVuota ? 1 : 0));
}

int TMemo::lunghezzaPerLimite() const
{
    const QTextDocument* doc = document();
    // The same rule without walking the text: the characters and the separators between the
    // blocks (the count holds one more, at the end), each separator at a line break's weight.
    const int caratteri = doc->characterCount() - 1;
    const int separatori = doc->blockCount() - 1;
    return caratteri - separatori + separatori * PesoPerLimite(true);
}

QString TMemo::taglioPerLimite(const QString& testo) const
{
    if (lunghezzaMassima_ <= 0)
        return testo;
    const int selezione = LunghezzaPerLimite(textCursor().selectedText());
    const int nuovo = LunghezzaPerLimite(testo);
    if (nuovo <= selezione)
        return testo; // does not grow the text, even past a limit a file brought in
    const int libero = lunghezzaMassima_ - (lunghezzaPerLimite() - selezione);
    int usato = 0;
    int i = 0;
    for (; i < testo.size(); ++i) {
        const int c = PesoPerLimite(InterruzioneRiga(testo.at(i)));
        if (usato + c > libero)
            break;
        usato += c;
    }
    return testo.left(i);
}

bool TMemo::entraNelLimite(const QTextCursor& c, const QString& testo) const
{
    const int selezione = LunghezzaPerLimite(c.selectedText());
    const int nuovo = LunghezzaPerLimite(testo);
    return lunghezzaMassima_ <= 0 || nuovo <= selezione ||
           lunghezzaPerLimite() - selezione + nuovo <= lunghezzaMassima_;
}

void TMemo::cancella()
{
    const EvidenziatoreOrtografia::Riempimento riempimento(this);
    clear();
}

void TMemo::aggiungiRiga(const std::string& r)
{
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    QString testo = DaCp1252(r);
    testo.append(QLatin1Char('\n'));
    // A last line without its break gets one first, so that r starts a line of its own.
    if (document()->lastBlock().length() > 1)
        testo.prepend(QLatin1Char('\n'));
    c.insertText(testo);
}

void TMemo::impostaRighe(const Righe& righe)
{
    QString testo;
    size_t totale = 0;
    for (const std::string& r : righe)
        totale += r.size() + 1;
    testo.reserve(static_cast<qsizetype>(totale));
    for (const std::string& r : righe) {
        AggiungiCp1252(testo, r);
        testo += QLatin1Char('\n');
    }
    const EvidenziatoreOrtografia::Riempimento riempimento(this);
    // The document's own fill: QPlainTextEdit::setPlainText would then walk the whole text
    // again to give it the insertion format, which is the default one a fill gives it anyway.
    // The rest is what setPlainText does after the fill: one change signal (the document
    // sends it at the end of its edit block), no undo history, not modified, caret at the
    // start and in view.
    QTextDocument* doc = document();
    // No caret during the fill, as setPlainText has none: one carried along to the end would
    // have the layout place the lines around it on the way back to the start.
    setTextCursor(QTextCursor());
    doc->setPlainText(testo);
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
}

void TMemo::keyPressEvent(QKeyEvent* e)
{
    if (!isReadOnly() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (taglioPerLimite(QStringLiteral("\n")).isEmpty()) {
            e->accept();
            return;
        }
        // Shift+Return would put a line separator inside the block: every break is a line.
        if (e->modifiers() & Qt::ShiftModifier) {
            QKeyEvent senzaShift(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier,
                                 e->text(), e->isAutoRepeat(), e->count());
            QPlainTextEdit::keyPressEvent(&senzaShift);
            e->setAccepted(senzaShift.isAccepted());
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    const QString t = e->text();
    // Ctrl and Meta make a shortcut (Ctrl+Alt is AltGr on some keyboards, which types).
    const Qt::KeyboardModifiers mod = e->modifiers();
    const bool scorciatoia =
        (mod & Qt::MetaModifier) || ((mod & Qt::ControlModifier) && !(mod & Qt::AltModifier));
    if (!isReadOnly() && !scorciatoia && !t.isEmpty() &&
        (t.at(0).isPrint() || t.at(0).isSurrogate() || t.at(0) == QLatin1Char('\t'))) {
        if (AmmettiInCampo(t, false).rifiutati > 0) {
            QApplication::beep();
            emit nonMemorizzabile();
            e->accept();
            return;
        }
        if (taglioPerLimite(t).size() < t.size()) {
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TMemo::inputMethodEvent(QInputMethodEvent* e)
{
    const QString arrivo = e->commitString();
    if (arrivo.isEmpty() || isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    const QString ammesso = taglioPerLimite(ammetti(arrivo));
    if (ammesso == arrivo) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent ridotto(e->preeditString(), e->attributes());
    ridotto.setCommitString(ammesso, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&ridotto);
    e->accept();
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText() || isReadOnly())
        return;
    // Cut to fit, as a limited edit control does.
    const QString testo = taglioPerLimite(ammetti(source->text()));
    if (testo.isEmpty())
        return;
    insertPlainText(testo);
    ensureCursorVisible();
}

QString TMemo::ammetti(const QString& arrivo)
{
    const TestoInCampo t = AmmettiInCampo(arrivo, false);
    if (t.rifiutati > 0)
        emit nonMemorizzabile();
    return t.testo;
}

void TMemo::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu(e->pos());
    // The spelling entries of the word under the pointer (or the caret) come first.
    if (auto* ortografia = EvidenziatoreOrtografia::di(this)) {
        const bool mouse = e->reason() == QContextMenuEvent::Mouse;
        ortografia->aggiungiVoci(menu, mouse ? cursorForPosition(e->pos()).position()
                                             : textCursor().position());
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AnnunciaMenu(menu);
    menu->popup(e->globalPos());
}

void TMemo::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    if (presenza_.entra())
        emit entrata();
}

void TMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (presenza_.esce(*e))
        emit uscita();
}

bool TMemo::event(QEvent* e)
{
    if (e->type() == Presenza::TipoCampoLasciato()) {
        if (presenza_.dentro()) {
            presenza_.lascia();
            emit uscita();
        }
        return true;
    }
    return QPlainTextEdit::event(e);
}

int ContaCaratteri(const TMemo& memo)
{
    return memo.conteggioCaratteri();
}

int PercentualeMemo(const TMemo& memo)
{
    if (memo.lunghezzaMassima() <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(ContaCaratteri(memo)) * 100 /
                            memo.lunghezzaMassima());
}

} // namespace vendrisa
