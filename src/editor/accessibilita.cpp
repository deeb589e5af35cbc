#include "accessibilita.h"

#include "editor/widgets/tgauge.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>

namespace vendrisa
{

namespace
{

constexpr const char* ProprietaEtichetta = "vendrisa_comboConEtichetta";
constexpr const char* ProprietaFinestra = "vendrisa_finestra";

class AccessibileCombo : public QAccessibleWidget
{
public:
    explicit AccessibileCombo(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}

    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (!combo()->accessibleName().isEmpty())
                return combo()->accessibleName();
            break;
        case QAccessible::Value:
            return combo()->currentText();
        default:
            break;
        }
        return QAccessibleWidget::text(t);
    }

    // As Qt's own: the list first, then the line edit of an editable one.
    int childCount() const override { return combo()->lineEdit() ? 2 : 1; }

    QAccessibleInterface* child(int indice) const override
    {
        if (indice == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (indice == 1 && combo()->lineEdit())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* figlio) const override
    {
        if (!figlio)
            return -1;
        if (figlio->object() == combo()->view())
            return 0;
        if (combo()->lineEdit() && figlio->object() == combo()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        QLineEdit* le = combo()->lineEdit();
        if (le && le->isVisible() &&
            QRect(le->mapToGlobal(QPoint(0, 0)), le->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(le);
        return nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& azione) override
    {
        if (azione == showMenuAction() || azione == pressAction()) {
            if (combo()->view()->isVisible())
                combo()->hidePopup();
            else
                combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(azione);
    }
};

// The fill gauge: a progress bar whose value is the percentage, and whose text is the
// percentage as the gauge writes it ("2%").
class AccessibileIndicatore : public QAccessibleWidget,
                              public QAccessibleValueInterface,
                              public QAccessibleTextInterface
{
public:
    explicit AccessibileIndicatore(TGauge* g) : QAccessibleWidget(g, QAccessible::ProgressBar) {}

    TGauge* indicatore() const { return static_cast<TGauge*>(object()); }
    QString scritta() const { return QString::asprintf("%d%%", indicatore()->Progress()); }

    void* interface_cast(QAccessible::InterfaceType tipo) override
    {
        if (tipo == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (tipo == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(tipo);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return scritta();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    // Value: read only.
    QVariant currentValue() const override { return indicatore()->Progress(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    // Text: the written percentage, nothing selectable.
    QString text(int inizio, int fine) const override
    {
        const QString t = scritta();
        inizio = qBound(0, inizio, int(t.size()));
        fine = fine < 0 ? int(t.size()) : qBound(inizio, fine, int(t.size()));
        return t.mid(inizio, fine - inizio);
    }
    int characterCount() const override { return int(scritta().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* inizio, int* fine) const override { *inizio = *fine = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void scrollToSubstring(int, int) override {}
    QString attributes(int posizione, int* inizio, int* fine) const override
    {
        *inizio = *fine = posizione;
        return {};
    }
    // As the gauge draws it: centred in the inside of its frame.
    QRect characterRect(int posizione) const override
    {
        const QString t = scritta();
        if (posizione < 0 || posizione >= t.size())
            return {};
        const QFontMetrics fm(indicatore()->font());
        const QRect dentro = indicatore()->rect().adjusted(1, 1, -1, -1);
        const int x0 = dentro.center().x() - fm.horizontalAdvance(t) / 2;
        const int y0 = dentro.center().y() - fm.height() / 2;
        const QRect r(x0 + fm.horizontalAdvance(t.left(posizione)), y0,
                      fm.horizontalAdvance(t.at(posizione)), fm.height());
        return QRect(indicatore()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& punto) const override
    {
        for (int i = 0; i < characterCount(); ++i) {
            if (characterRect(i).contains(punto))
                return i;
        }
        return -1;
    }
};

QAccessibleInterface* Fabbrica(const QString& classe, QObject* oggetto)
{
    // Called once for each class up the object's chain: answer at the first.
    if (oggetto && oggetto->isWidgetType() && oggetto->property(ProprietaFinestra).toBool() &&
        classe == QLatin1String(oggetto->metaObject()->className()))
        return new QAccessibleWidget(static_cast<QWidget*>(oggetto), QAccessible::Window);
    if (classe == QLatin1String("vendrisa::TGauge")) {
        if (auto* g = qobject_cast<TGauge*>(oggetto))
            return new AccessibileIndicatore(g);
        return nullptr;
    }
    if (classe != QLatin1String("QComboBox"))
        return nullptr;
    auto* c = qobject_cast<QComboBox*>(oggetto);
    if (!c || !c->property(ProprietaEtichetta).toBool())
        return nullptr;
    return new AccessibileCombo(c);
}

} // namespace

void SegnaComboConEtichetta(QComboBox* combo)
{
    combo->setProperty(ProprietaEtichetta, true);
}

void SegnaFinestra(QWidget* finestra)
{
    InstallaAccessibilita();
    finestra->setProperty(ProprietaFinestra, true);
}

void InstallaAccessibilita()
{
    static const bool fatto = [] {
        QAccessible::installFactory(&Fabbrica);
        return true;
    }();
    (void)fatto;
}

} // namespace vendrisa
