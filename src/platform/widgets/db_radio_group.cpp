#include "platform/widgets/db_radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <utility>

namespace tovra {

DbRadioGroup::DbRadioGroup(RecordSet& rs, const QString& fieldName, CommandRunner run, const QString& caption,
                           const QStringList& items, const QStringList& values, int columns, QWidget* parent)
    : QGroupBox(caption, parent)
    , FieldBinding(rs, fieldName, std::move(run))
    , m_values(values)
    , m_group(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    const int cols = qMax(1, columns);
    const int rows = (int(items.size()) + cols - 1) / cols;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        m_group->addButton(b, i);
        // Items run down the first column, then the next, as the ERP's radio groups place them.
        grid->addWidget(b, i % rows, i / rows);
    }
    // idClicked comes from the clerk only; a value shown by code checks a button silently.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { assignNow(m_values.value(id)); });
    redraw(true);
}

int DbRadioGroup::itemIndex() const { return m_group->checkedId(); }

QRadioButton* DbRadioGroup::button(int index) const { return qobject_cast<QRadioButton*>(m_group->button(index)); }

void DbRadioGroup::showStored()
{
    const int index = field() && hasRecord() ? int(m_values.indexOf(storedText())) : -1;
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(m_group->id(b) == index);
    m_group->setExclusive(true);
    fixTabStop();
}

void DbRadioGroup::fixTabStop()
{
    // The group is one stop of Tab: its checked button, or its first while none is. Qt moves
    // the stop only when a button is checked while the group is exclusive, which a value shown
    // by code is not: the stop would stay on the button the clerk chose on the last bill.
    QAbstractButton* stop = m_group->checkedButton();
    if (!stop)
        stop = m_group->buttons().value(0);
    for (QAbstractButton* b : m_group->buttons()) {
        if (isFieldReadOnly())
            b->setFocusPolicy(Qt::NoFocus);
        else
            b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void DbRadioGroup::applyReadOnly(bool readOnly)
{
    // Read-only still shows the value plainly: the buttons only stop taking clicks and keys.
    for (QAbstractButton* b : m_group->buttons())
        b->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    fixTabStop();
}

}  // namespace tovra
