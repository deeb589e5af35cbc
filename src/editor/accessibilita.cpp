#include "accessibilita.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace vendrisa
{

namespace
{

constexpr const char* ProprietaEtichetta = "vendrisa_comboConEtichetta";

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

QAccessibleInterface* Fabbrica(const QString& classe, QObject* oggetto)
{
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

void InstallaAccessibilitaCombo()
{
    static const bool fatto = [] {
        QAccessible::installFactory(&Fabbrica);
        return true;
    }();
    (void)fatto;
}

} // namespace vendrisa
