#pragma once
// The application object: the title, the error report for every exception that escapes a
// handler, and the F1 key that asks the help for the context of the focus or of a menu entry.

#include <QApplication>
#include <QTranslator>

namespace vendrisa
{

class Aiuto;
class Dialoghi;

class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // Shown by the task switcher's window list and as the error box's title.
    static QString titolo();
    // The launcher's id; also the window class the desktop matches windows with.
    static QString idDesktop();

    // Where the error report and the help go; null until the start-up sets them.
    void impostaDialoghi(Dialoghi* dialoghi) { dialoghi_ = dialoghi; }
    void impostaAiuto(Aiuto* aiuto) { aiuto_ = aiuto; }

    // Qt's own Italian strings (standard buttons, file and print dialogs). False when the
    // translation is not installed; the program then goes on in Qt's English.
    bool caricaTraduzioneQt();

    bool notify(QObject* destinatario, QEvent* evento) override;

    // The error report: cancels a mouse capture, then shows messaggio and one period.
    void MostraErrore(const QString& messaggio);

    // F1: the topic of the highlighted menu entry, else of the focused control's chain.
    // Sends nothing when the chain has no context (the about box).
    void RichiestaAiuto();

private:
    Dialoghi* dialoghi_ = nullptr;
    Aiuto* aiuto_ = nullptr;
    QTranslator traduzioneQt_;
};

} // namespace vendrisa
