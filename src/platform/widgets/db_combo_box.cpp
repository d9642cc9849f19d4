/*
 * Binds a combo box to one field of a record set. Typed text goes through clerkTyped and waits
 * until an event that handsOver accepts commits it, while a picked item is assigned at once.
 * Redraws show the stored text again through showStored, and m_showingItems keeps a refill of the
 * list from counting as a pick.
 */
#include "platform/widgets/db_combo_box.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <utility>

#include "platform/widgets/combo_list.h"
#include "platform/widgets/line_typing.h"

namespace tovra {

DbComboBox::DbComboBox(RecordSet& rs, const QString& fieldName, CommandRunner run, bool editable, QWidget* parent)
    : QComboBox(parent)
    , FieldBinding(rs, fieldName, std::move(run))
    , m_items(qobject_cast<QStandardItemModel*>(model()))
{
    if (editable) {
        // letClerkType makes the line edit, so it must run before lineEdit() is used.
        letClerkType(*this);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { clerkTyped(); });
        lineEdit()->installEventFilter(this);
    }
    connect(this, &QComboBox::activated, this, &DbComboBox::onActivated);
    redraw(true);
}

void DbComboBox::setItems(const QStringList& items)
{
    ++m_showingItems;
    m_items->removeRows(0, m_items->rowCount());
    for (const QString& text : items)
        m_items->appendRow(new QStandardItem(text));
    --m_showingItems;
    // Emptying the list lost the picked item; the forced redraw picks the stored one again and
    // drops text typed but not handed over.
    redraw(true);
}

QStringList DbComboBox::items() const
{
    QStringList out;
    for (int r = 0; r < m_items->rowCount(); ++r)
        out << m_items->item(r)->text();
    return out;
}

void DbComboBox::setListCaption(const QString& caption)
{
    m_items->setHorizontalHeaderLabels({caption});
    m_listCaption = caption;
}

void DbComboBox::showPopup()
{
    // A window has many such lists and the clerk opens few: each is made on its first drop-down.
    if (!m_listCaption.isEmpty() && !std::exchange(m_listMade, true)) {
        // Made only once a caption is set, so a caption given after a plain first drop-down still
        // brings the table.
        QTableView* view = makeListView(this);
        view->horizontalHeader()->setStretchLastSection(true);
        setView(view);
    }
    QComboBox::showPopup();
}

void DbComboBox::showStored() { showComboText(*this, storedText()); }

QVariant DbComboBox::typedValue() const { return currentText(); }

void DbComboBox::applyReadOnly(bool readOnly)
{
    if (isEditable())
        lineEdit()->setReadOnly(readOnly);
}

bool DbComboBox::keepRefusedText(int from, int length)
{
    // A picked item is no typing to keep.
    return isEditable() && selectRefusedText(*lineEdit(), from, length);
}

void DbComboBox::onActivated(int index)
{
    if (m_showingItems || index < 0)
        return;
    assignNow(itemText(index));
}

void DbComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (handsOver(event))
        commit();
}

bool DbComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // After a commit that succeeds the text is no longer dirty, so focusOutEvent hands nothing
    // over twice.
    if (isEditable() && watched == lineEdit() && handsOver(event))
        commit();
    return QComboBox::eventFilter(watched, event);
}

}  // namespace tovra
