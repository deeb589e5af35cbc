#pragma once
// The about box: shown modally at start-up and from the help menu, created once and kept.

#include <QDialog>

class QFrame;
class QKeyEvent;
class QPaintEvent;
class QLabel;
class QPushButton;

namespace vendrisa
{

class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Sets the six texts, then shows the box modally; the result is ignored.
    void FormCreate();

    void setVisible(bool visibile) override;

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel *Product1, *Product2, *Version1, *Version2, *LabelUfficio, *LabelProgetto;
    QPushButton* OKButton;

signals:
    // The box has been painted for the first time: it is on the screen.
    void dipinta();

protected:
    void paintEvent(QPaintEvent* evento) override;
    // Escape is no way out: only OK, Enter, the close box and Alt+F4 close the box.
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void ImpostaTesti();
    void centra();

    bool giaMostrato_ = false;
    bool giaDipinta_ = false;
};

} // namespace vendrisa
