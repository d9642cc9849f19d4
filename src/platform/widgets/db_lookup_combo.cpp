/*
 * Fills an editable combo box from the rows of a second record set and binds its text to a field
 * of the first. LookupWatch observes the lookup and has reload() rebuild the items after a change
 * to its rows. Typed text waits for commit() on a focus loss or an event that handsOver() accepts,
 * while a pick from the list is assigned at once.
 */
#include "platform/widgets/db_lookup_combo.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <utility>

#include "platform/widgets/combo_list.h"
#include "platform/widgets/line_typing.h"

namespace tovra {

// The list follows its record set: any change to its rows reads it again.
class DbLookupCombo::LookupWatch : public RecordSetObserver {
public:
    LookupWatch(DbLookupCombo& combo, RecordSet& lookup) : m_combo(combo), m_lookup(&lookup)
    {
        m_lookup->addObserver(this);
    }
    ~LookupWatch() override
    {
        if (m_lookup)
            m_lookup->removeObserver(this);
    }
    void resetDone() override { m_combo.reload(); }
    void rowsInserted(int, int) override { m_combo.reload(); }
    void rowRemoved(int) override { m_combo.reload(); }
    void rowChanged(int) override { m_combo.reload(); }
    // Both pointers are cleared: the watch's so that its destructor does not unregister from a
    // dead record set, the combo's so that a later reload() reads nothing from it.
    void recordSetDestroyed() override
    {
        m_lookup = nullptr;
        m_combo.m_lookup = nullptr;
    }

private:
    DbLookupCombo& m_combo;
    RecordSet* m_lookup;
};

DbLookupCombo::DbLookupCombo(RecordSet& rs, const QString& fieldName, RecordSet& lookup, QVector<Column> columns,
                             CommandRunner run, QWidget* parent)
    : QComboBox(parent)
    , FieldBinding(rs, fieldName, std::move(run))
    , m_lookup(&lookup)
    , m_columns(std::move(columns))
    , m_items(qobject_cast<QStandardItemModel*>(model()))
{
    // This has to come first, since lineEdit() is null until the combo is editable.
    letClerkType(*this);
    setModelColumn(0);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DbLookupCombo::onTextEdited);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &DbLookupCombo::onActivated);
    m_watch = std::make_unique<LookupWatch>(*this, lookup);
    reload();
}

// Defined here because deleting m_watch needs the complete LookupWatch class.
DbLookupCombo::~DbLookupCombo() = default;

void DbLookupCombo::reload()
{
    // A count, not a flag: a reload inside another leaves onActivated() shut until the outer one
    // ends.
    ++m_showingItems;
    m_items->clear();
    QStringList titles;
    for (const Column& c : m_columns)
        titles << c.title;
    m_items->setColumnCount(int(m_columns.size()));
    m_items->setHorizontalHeaderLabels(titles);
    if (m_lookup && m_lookup->isActive()) {
        QVector<int> fields;
        for (const Column& c : m_columns)
            fields << m_lookup->fieldIndex(c.fieldName);
        while (m_lookup->canFetchMore())
            m_lookup->fetchMore();
        for (int r = 0; r < m_lookup->rowCount(); ++r) {
            QList<QStandardItem*> row;
            // A field the lookup does not have gives an empty cell, which keeps the later columns
            // in their places.
            for (int f : fields)
                row << new QStandardItem(f < 0 ? QString() : m_lookup->fieldAt(f).toString(m_lookup->valueAt(r, f)));
            m_items->appendRow(row);
        }
    }
    sizeColumns();
    --m_showingItems;
    // QComboBox empties its edit text when its model is cleared, so the bound field's text is put
    // back.
    redraw(true);
}

// Column widths are given in characters. With a "0" 7 pixels wide, widths of 10 and 30 become 82
// and 222 pixels, and the table is at least 328 wide. Before the first drop-down there is no table
// to size.
void DbLookupCombo::sizeColumns()
{
    if (!m_table)
        return;
    const int ch = m_table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    int total = 0;
    for (int c = 0; c < m_columns.size(); ++c) {
        const int w = m_columns[c].width * ch + 12;
        m_table->setColumnWidth(c, w);
        total += w;
    }
    m_table->setMinimumWidth(total + 24);
}

QStringList DbLookupCombo::rowTexts() const
{
    QStringList out;
    for (int r = 0; r < m_items->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m_items->columnCount(); ++c)
            cells << m_items->item(r, c)->text();
        out << cells.join(QStringLiteral("  "));
    }
    return out;
}

void DbLookupCombo::showPopup()
{
    // The step runs before the list opens, and a false result keeps it closed; rows it changes in
    // the lookup reach the list through the watch.
    if (m_beforeDropDown && !runStep(m_beforeDropDown))
        return;
    // The table of the list is made on its first drop-down: building it for every lookup of a
    // window the clerk may never open would slow every start of the window.
    if (!m_table) {
        m_table = makeListView(this);
        setView(m_table);
        // Only after setView(), which gives the table the combo's model and so the columns to
        // size.
        sizeColumns();
    }
    m_table->horizontalHeader()->setVisible(true);
    QComboBox::showPopup();
}

void DbLookupCombo::showStored() { showComboText(*this, storedText()); }

// The text is not compared with the list here, so a value outside it is handed over too.
QVariant DbLookupCombo::typedValue() const { return currentText(); }

void DbLookupCombo::applyReadOnly(bool readOnly) { lineEdit()->setReadOnly(readOnly); }

bool DbLookupCombo::keepRefusedText(int from, int length) { return selectRefusedText(*lineEdit(), from, length); }

void DbLookupCombo::onTextEdited(const QString& text)
{
    if (m_upper)
        upperCaseTyped(*lineEdit(), text);
    clerkTyped();
}

void DbLookupCombo::onActivated(int index)
{
    // The read-only check is needed here as well, because applyReadOnly() locks only the line edit
    // and not the list.
    if (m_showingItems || index < 0 || isFieldReadOnly())
        return;
    // The first column holds the value to store; the others only help the clerk choose.
    assignNow(m_items->item(index, 0)->text());
}

void DbLookupCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (handsOver(event))
        commit();
}

bool DbLookupCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && handsOver(event))
        commit();
    return QComboBox::eventFilter(watched, event);
}

}  // namespace tovra
