// The yardstick for the editor's start-up: a bare Qt Widgets program that builds a main window
// and then shows a modal dialog with four labels and a button, as the editor shows its about
// box before its main window.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow finestra;
    finestra.setWindowTitle(QStringLiteral("Finestra"));
    finestra.resize(640, 430);

    QDialog box(&finestra);
    box.setWindowTitle(QStringLiteral("Informazioni su..."));
    auto* colonna = new QVBoxLayout(&box);
    for (const char* testo : {"Uno", "Due", "Tre", "Quattro"})
        colonna->addWidget(new QLabel(QString::fromLatin1(testo), &box));
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    colonna->addWidget(ok);
    box.exec();

    finestra.show();
    return app.exec();
}
