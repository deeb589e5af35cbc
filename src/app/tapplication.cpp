/*
 * Routes every event through one override of notify, which takes plain F1 for the help and turns
 * escaped exceptions into an error box. The help and the dialogs are borrowed pointers set after
 * construction: until then F1 does nothing and errors go to a plain box. Resources are registered
 * in the constructor, so that object must exist before a compiled-in picture or help text is
 * loaded.
 */
#include "tapplication.h"

#include "contesto_aiuto.h"
#include "dialoghi_qt.h"
#include "editor/servizi.h"

#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <exception>

// Resources compiled into this static library must be registered by name from outside any
// namespace.
static void registraRisorse()
{
    Q_INIT_RESOURCE(aiuto);
    Q_INIT_RESOURCE(icone);
}

namespace vendrisa
{

namespace
{

bool eF1(const QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    const auto* tasto = static_cast<const QKeyEvent*>(evento);
    // Other modifier bits, such as the keypad's, are masked out and do not matter; Shift+F1 is
    // still not F1.
    const auto modificatori = tasto->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                    Qt::AltModifier | Qt::MetaModifier);
    return tasto->key() == Qt::Key_F1 && modificatori == Qt::NoModifier;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    registraRisorse();
    setApplicationName(QStringLiteral("vendrisa"));
    setOrganizationName(QStringLiteral("Vendrisa"));
    setApplicationVersion(QStringLiteral("4.0"));
    // No display name: X11 would append it to every window caption.
    setDesktopFileName(idDesktop());
}

QString TApplication::titolo()
{
    return QStringLiteral("Documentazione esperienze");
}

QString TApplication::idDesktop()
{
    return QStringLiteral("it.scuola.Vendrisa");
}

// Installing does not copy the translator, so it is a member and lives as long as the application
// object.
bool TApplication::caricaTraduzioneQt()
{
    if (!traduzioneQt_.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                            QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return installTranslator(&traduzioneQt_);
}

bool TApplication::notify(QObject* destinatario, QEvent* evento)
{
    // Qt's event loop does not support exceptions passing through it, so they stop here and the
    // event counts as not handled.
    try {
        if (eF1(evento)) {
            RichiestaAiuto();
            return true;
        }
        return QApplication::notify(destinatario, evento);
    } catch (const std::exception& e) {
        MostraErrore(QString::fromUtf8(e.what()));
    } catch (...) {
        MostraErrore(QStringLiteral("Errore imprevisto"));
    }
    return false;
}

void TApplication::MostraErrore(const QString& messaggio)
{
    // A widget still holding the mouse would keep clicks from reaching the error box.
    if (QWidget* cattura = QWidget::mouseGrabber())
        cattura->releaseMouse();
    QWidget* padre = activeWindow();
    if (dialoghi_)
        dialoghi_->errore(padre, messaggio);
    else
        MostraBoxErrore(padre, messaggio);
}

void TApplication::RichiestaAiuto()
{
    if (!aiuto_)
        return;
    // A highlighted menu entry: its chain, and 0 for a menu outside the main menu's tree.
    const QAction* voce = nullptr;
    // An open menu with no highlighted entry leaves voce null, and the search goes on with the
    // focused widget.
    if (auto* menu = qobject_cast<QMenu*>(activePopupWidget()))
        voce = menu->activeAction();
    else if (auto* barra = qobject_cast<QMenuBar*>(focusWidget()))
        voce = barra->activeAction();
    if (voce) {
        aiuto_->argomento(ContestoDiAzione(voce));
        return;
    }
    QWidget* w = focusWidget();
    if (!w)
        w = activeWindow();
    if (const int n = ContestoDiWidget(w))
        aiuto_->argomento(n);
}

} // namespace vendrisa
