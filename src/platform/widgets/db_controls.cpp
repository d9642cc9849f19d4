/*
 * Binds Qt controls to one field each of a record set. FieldBinding carries the shared path:
 * typing calls clerkTyped, which marks the control dirty and puts the record set in edit, and
 * leaving the control calls commit, which passes typedValue to the field. A pick or click skips
 * the dirty stage and goes through assignNow. In the other direction the record set's notices
 * reach redraw, which calls the control's showStored. The flags m_dirty, m_starting and m_showing
 * keep the two directions from feeding each other. DbLookupCombo also copies its list from a
 * second record set, which it watches separately.
 */
#include "platform/widgets/db_controls.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextCursor>
#include <utility>

#include "platform/widgets/qt_ui.h"

namespace tovra {

// Turns a std::exception from the command into false and tells nobody why. FieldBinding falls back
// on it when it is given an empty runner.
CommandRunner silentRunner()
{
    return [](const std::function<void()>& command) {
        try {
            command();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
}

namespace {

// Focus leaving for a pop-up (the combo's own list, a context menu) or for another window
// (a message box) is not the clerk leaving the control.
bool leavesControl(const QFocusEvent* event)
{
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

bool isEnterKey(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

}  // namespace

// ---- FieldBinding

FieldBinding::FieldBinding(RecordSet& recordSet, QString fieldName, CommandRunner run)
    : m_rs(&recordSet)
    , m_fieldName(std::move(fieldName))
    , m_run(run ? std::move(run) : silentRunner())
{
    // No redraw here: while this base is being built the control's own showStored cannot be called
    // yet, so the controls redraw from their own constructors.
    m_rs->addObserver(this);
}

FieldBinding::~FieldBinding()
{
    // Null when the record set went first, as recordSetDestroyed clears it.
    if (m_rs)
        m_rs->removeObserver(this);
}

// Looked up by name at each call and not kept, since the fields may be defined anew when the
// record set is closed and opened. Null while it is closed or gone, so callers test the result.
Field* FieldBinding::field() const { return m_rs && m_rs->isActive() ? m_rs->findField(m_fieldName) : nullptr; }

QVariant FieldBinding::storedValue() const
{
    Field* f = field();
    return f && hasRecord() ? f->value() : QVariant();
}

FieldBinding* FieldBinding::of(QWidget* widget)
{
    // Tries the widget and at most two parents. For the line edit inside a combo, up = 0 finds no
    // binding and up = 1 finds the combo.
    for (int up = 0; widget && up < 3; ++up, widget = widget->parentWidget())
        if (auto* b = dynamic_cast<FieldBinding*>(widget))
            return b;
    return nullptr;
}

void FieldBinding::setBindingReadOnly(bool readOnly)
{
    // Stored before applyReadOnly, because DbRadioGroup reads it back there through fixTabStop.
    m_readOnly = readOnly;
    applyReadOnly(readOnly);
}

bool FieldBinding::startEdit()
{
    if (!m_rs || !m_rs->isActive())
        return false;
    if (m_rs->isEditing())
        return true;
    // Notices sent while edit() runs may ask for a forced redraw, as rowChanged does. While this
    // flag is set redraw ignores even those, so the text just typed is not overwritten.
    m_starting = true;
    const bool ok = m_run([this] { m_rs->edit(); });
    m_starting = false;
    return ok && m_rs->isEditing();
}

void FieldBinding::clerkTyped()
{
    if (m_readOnly || isShowing())
        return;
    m_dirty = true;
    // When the record set cannot go into edit, the typed text is given up and the stored value
    // covers it.
    if (!startEdit()) {
        m_dirty = false;
        redraw(true);
    }
}

// Hands the typed text to the field. True also when nothing was typed, so callers need not ask
// first. With no field or no edit under way nothing is written and the stored value is shown
// again.
bool FieldBinding::commit()
{
    if (!m_dirty)
        return true;
    // Cleared first: a message box of a refusing rule takes the focus away, and that must not
    // hand the same text over a second time.
    m_dirty = false;
    Field* f = field();
    bool ok = false;
    int refusedFrom = -1, refusedLength = 0;
    if (f && m_rs->isEditing()) {
        const QVariant v = typedValue();
        ok = m_run([&] {
            try {
                m_rs->fieldByName(m_fieldName).setValue(v, ChangeOrigin::User);
            } catch (const TextRefused& e) {
                // The runner may swallow the exception, so the place of the refused text is noted
                // before it goes on. After any other failure refusedFrom stays -1, and the stored
                // value replaces the text.
                refusedFrom = e.from();
                refusedLength = e.length();
                throw;  // the runner shows why
            }
        });
    }
    // Throwing away a whole note for one character would make the clerk type it all again: the
    // text stays, still the clerk's, and is handed over again when mended.
    // Marked first: taking the focus back must not redraw the stored value over it.
    if (!ok && refusedFrom >= 0 && m_rs && m_rs->isEditing()) {
        m_dirty = true;
        if (keepRefusedText(refusedFrom, refusedLength))
            return false;
    }
    // Also reached when the control declines to keep a refused text; being forced, the redraw then
    // clears the dirty mark set just above.
    redraw(true);
    return ok;
}

// Takes a picked or clicked value straight to the field. Past the isShowing test each way out
// redraws by force, so after a refused or read-only click the control goes back to the stored
// value instead of showing the choice.
bool FieldBinding::assignNow(const QVariant& value)
{
    if (isShowing())
        return false;
    if (m_readOnly) {
        redraw(true);  // a click that got through changes nothing
        return false;
    }
    bool ok = false;
    if (startEdit())
        ok = m_run([&] { m_rs->fieldByName(m_fieldName).setValue(value, ChangeOrigin::User); });
    m_dirty = false;
    redraw(true);
    return ok;
}

// Typed text is kept unless the caller forces the redraw, and a forced one ends the dirty state.
// m_showing is a count, so a redraw nested in another does not end the outer one's showing early.
void FieldBinding::redraw(bool force)
{
    if (m_starting || (m_dirty && !force))
        return;
    m_dirty = false;
    ++m_showing;
    showStored();
    --m_showing;
}

// Only a change to this field in the current row matters. It is forced: a new value set by code
// wins over text still being typed.
void FieldBinding::valueChanged(int row, int fieldIndex, ChangeOrigin)
{
    if (!m_rs || row != m_rs->currentRow())
        return;
    Field* f = field();
    if (f && f->index() == fieldIndex)
        redraw(true);
}

void FieldBinding::rowChanged(int row)
{
    if (m_rs && row == m_rs->currentRow())
        redraw(true);
}

void FieldBinding::stateChanged(DataSetState state)
{
    // Entering edit keeps what the clerk is typing; leaving it (post, cancel, close) shows the
    // stored record.
    redraw(state != DataSetState::Edit && state != DataSetState::Insert);
}

// Text typed for the row just left and not yet handed over is dropped here, so a commit has to
// come before the move.
void FieldBinding::currentRowChanged(int) { redraw(true); }

void FieldBinding::recordSetDestroyed()
{
    // With the pointer cleared field() gives null and startEdit fails, so later typing cannot
    // reach the record set. The control is not redrawn and keeps its last text.
    m_rs = nullptr;
    m_dirty = false;
}

// ---- DbLineEdit

DbLineEdit::DbLineEdit(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent)
    : QLineEdit(parent)
    , FieldBinding(rs, fieldName, std::move(run))
{
    // textEdited comes from typing only; the setText calls in showStored and onTextEdited do not
    // raise it.
    connect(this, &QLineEdit::textEdited, this, &DbLineEdit::onTextEdited);
    redraw(true);
}

void DbLineEdit::setErpMask(const QString& erpMask)
{
    // Kept beside Qt's own mask so that typedValue knows one is set. Qt fits the present text to a
    // new mask, which is why the stored value is shown afresh afterwards.
    m_erpMask = erpMask;
    setInputMask(qtInputMask(erpMask));
    redraw(true);
}

void DbLineEdit::onTextEdited(const QString& text)
{
    if (m_upper && text != text.toUpper()) {
        // setText moves the cursor to the end. Typing b between A and C gives AbC with the cursor
        // at 2; setText would leave it at 3, and the next letter would land after the C.
        const int cursor = cursorPosition();
        setText(text.toUpper());
        setCursorPosition(cursor);
    }
    clerkTyped();
}

void DbLineEdit::showStored()
{
    Field* f = field();
    QString text;
    // With the focus in a box that may be changed the clerk gets the plain text to work on;
    // otherwise the field's display text is shown. The focus handlers redraw to switch between the
    // two.
    if (f && hasRecord())
        text = hasFocus() && !isFieldReadOnly() ? f->asString() : f->displayText();
    setText(text);
    setModified(false);
    // Shows a long text from its beginning; a box with the focus is left alone.
    if (!hasFocus())
        setCursorPosition(0);
}

QVariant DbLineEdit::typedValue() const
{
    const QString t = text();
    // A mask leaves its separators when nothing was typed into its blanks: that is no value.
    if (!m_erpMask.isEmpty()) {
        // A text of only slashes and blanks gives an invalid QVariant, while one digit among them
        // is enough to hand the text over as it stands. Without a mask an empty box gives an empty
        // string, not an invalid QVariant.
        bool any = false;
        for (QChar c : t)
            any = any || c.isLetterOrNumber();
        if (!any)
            return QVariant();
    }
    return t;
}

void DbLineEdit::applyReadOnly(bool readOnly) { setReadOnly(readOnly); }

bool DbLineEdit::keepRefusedText(int from, int length)
{
    // The focus comes first, since taking it can move the cursor and undo a selection.
    // focusInEvent leaves the text alone because commit has marked it dirty again.
    setFocus(Qt::OtherFocusReason);
    setSelection(from, length);
    return true;
}

void DbLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!isDirty())
        redraw(true);  // the plain value for editing
}

void DbLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (leavesControl(event)) {
        if (isDirty())
            commit();
        else
            redraw(true);  // back to the display text
    }
}

// Enter hands the text over and Escape puts the stored value back, both without leaving the box.
// Escape does not cancel the edit that the first keystroke started. The key goes on to QLineEdit
// in either case.
void DbLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (isEnterKey(event) && isDirty())
        commit();
    else if (event->key() == Qt::Key_Escape && isDirty())
        redraw(true);
    QLineEdit::keyPressEvent(event);
}

DbDateEdit::DbDateEdit(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent)
    : DbLineEdit(rs, fieldName, std::move(run), parent)
{
    // Runs after the DbLineEdit constructor has shown the value, and shows it again through the
    // mask.
    setErpMask(QString::fromLatin1(kDateMask));
}

// ---- DbMemo

DbMemo::DbMemo(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent)
    : QPlainTextEdit(parent)
    , FieldBinding(rs, fieldName, std::move(run))
{
    // Tab moves on instead of entering a tab character, and losing the focus that way commits the
    // note.
    setTabChangesFocus(true);
    // textChanged also fires when showStored sets the text, unlike the line edit's textEdited;
    // isShowing tells the two apart.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!isShowing())
            clerkTyped();
    });
    redraw(true);
}

void DbMemo::showStored()
{
    Field* f = field();
    setPlainText(f && hasRecord() ? f->asString() : QString());
}

QVariant DbMemo::typedValue() const { return toPlainText(); }

void DbMemo::applyReadOnly(bool readOnly) { setReadOnly(readOnly); }

bool DbMemo::keepRefusedText(int from, int length)
{
    setFocus(Qt::OtherFocusReason);
    QTextCursor c = textCursor();
    c.setPosition(from);
    // KeepAnchor stretches the selection from the first position: from 3 with length 2 puts the
    // anchor at 3 and the cursor at 5.
    c.setPosition(from + length, QTextCursor::KeepAnchor);
    setTextCursor(c);
    return true;
}

void DbMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // No dirty test is needed, as commit returns at once when nothing was typed.
    if (leavesControl(event))
        commit();
}

// ---- drop-down lists with column titles

namespace {

QTableView* makeListView(QWidget* owner)
{
    auto* view = new QTableView(owner);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setHighlightSections(false);
    view->setShowGrid(false);
    // The hidden row header still sets the height of the rows. A font 16 pixels high gives rows of
    // 22.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    return view;
}

}  // namespace

// ---- DbComboBox

DbComboBox::DbComboBox(RecordSet& rs, const QString& fieldName, CommandRunner run, bool editable, QWidget* parent)
    : QComboBox(parent)
    , FieldBinding(rs, fieldName, std::move(run))
    , m_items(qobject_cast<QStandardItemModel*>(model()))
{
    // Making the combo editable creates its line edit, so this must come before lineEdit() is
    // used.
    setEditable(editable);
    if (editable) {
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { clerkTyped(); });
        lineEdit()->installEventFilter(this);
    }
    // activated comes from the clerk's pick and not from setCurrentIndex, so showing a value does
    // not write it back.
    connect(this, &QComboBox::activated, this, &DbComboBox::onActivated);
    redraw(true);
}

void DbComboBox::setItems(const QStringList& items)
{
    // While the count is above zero onActivated ignores picks, so refilling the list cannot write
    // to the field.
    ++m_showingItems;
    m_items->removeRows(0, m_items->rowCount());
    for (const QString& text : items)
        m_items->appendRow(new QStandardItem(text));
    --m_showingItems;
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
        // The flag is set only once there is a caption, so a caption given after a plain first
        // drop-down still brings the titled table. The view has to be in place before the base
        // class opens the list.
        QTableView* view = makeListView(this);
        view->horizontalHeader()->setStretchLastSection(true);
        setView(view);
    }
    QComboBox::showPopup();
}

void DbComboBox::showStored()
{
    Field* f = field();
    const QString text = f && hasRecord() ? f->asString() : QString();
    if (isEditable()) {
        // Changing the index puts the item's text in the box, or empties it for -1. The stored
        // text goes in afterwards, so a value outside the list still shows.
        setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        setEditText(text);
    } else {
        // A value outside the list shows as no item picked.
        setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    }
}

QVariant DbComboBox::typedValue() const { return currentText(); }

void DbComboBox::applyReadOnly(bool readOnly)
{
    if (isEditable())
        lineEdit()->setReadOnly(readOnly);
}

bool DbComboBox::keepRefusedText(int from, int length)
{
    if (!isEditable())
        return false;  // a picked item is no typing to keep
    lineEdit()->setFocus(Qt::OtherFocusReason);
    lineEdit()->setSelection(from, length);
    return true;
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
    if (leavesControl(event))
        commit();
}

bool DbComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (isEditable() && watched == lineEdit()) {
        // Nothing is swallowed: the commit is made first and the event then goes on to QComboBox.
        // After a successful commit the text is no longer dirty, so a further one from
        // focusOutEvent does nothing.
        if (event->type() == QEvent::FocusOut && leavesControl(static_cast<QFocusEvent*>(event)))
            commit();
        else if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event)))
            commit();
    }
    return QComboBox::eventFilter(watched, event);
}

// ---- DbRadioGroup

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
    // Rounded up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows, so items 0 to 2 fill the first
    // column and 3 and 4 the second. With no items rows is 0, but then the loop that divides by it
    // does not run.
    const int rows = (int(items.size()) + cols - 1) / cols;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // The button's id is its place in items, and the same place in m_values holds the text to
        // store. The two lists must therefore keep the same order.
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
    Field* f = field();
    const int index = f && hasRecord() ? int(m_values.indexOf(f->asString())) : -1;
    // An exclusive group does not let its checked button be unchecked, which a value outside
    // m_values needs: its index is -1 and no button may stay checked. Exclusive again afterwards,
    // so the clerk's clicks pick just one.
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
    // One button takes Tab and clicks, the others clicks only, so Tab passes the group in one
    // step. Read-only, no button takes the focus.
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

// ---- DbCheckBox

DbCheckBox::DbCheckBox(RecordSet& rs, const QString& fieldName, CommandRunner run, const QString& caption,
                       QString checkedValue, QString uncheckedValue, QWidget* parent)
    : QCheckBox(caption, parent)
    , FieldBinding(rs, fieldName, std::move(run))
    , m_checked(std::move(checkedValue))
    , m_unchecked(std::move(uncheckedValue))
{
    connect(this, &QCheckBox::clicked, this, [this](bool on) { assignNow(on ? m_checked : m_unchecked); });
    redraw(true);
}

void DbCheckBox::showStored()
{
    Field* f = field();
    // The match is exact, so a stored text that is neither of the two also shows as unchecked.
    setChecked(f && hasRecord() && f->asString() == m_checked);
}

void DbCheckBox::applyReadOnly(bool readOnly)
{
    // The box is kept enabled, as disabling it would grey out the value; only mouse and focus are
    // shut off.
    setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

// ---- DbLookupCombo

class DbLookupCombo::LookupWatch : public RecordSetObserver {
public:
    // A separate observer, because the combo itself already observes the record set it edits. This
    // one follows the lookup set and has the combo read its list again when rows change.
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
    void recordSetDestroyed() override
    {
        // Both pointers are cleared: the destructor must not call the record set that is gone, and
        // a later reload must not read from it.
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
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // findText searches this column and the box shows it, so the first of the columns has to carry
    // the text that the bound field stores.
    setModelColumn(0);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DbLookupCombo::onTextEdited);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &DbLookupCombo::onActivated);
    m_watch = std::make_unique<LookupWatch>(*this, lookup);
    reload();
}

// Defined here, where LookupWatch is complete, because unique_ptr needs the whole class to delete
// it.
DbLookupCombo::~DbLookupCombo() = default;

void DbLookupCombo::reload()
{
    ++m_showingItems;
    // clear() drops the column count and the titles along with the rows, so both are set again
    // each time.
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
            // A column whose field the lookup set lacks has index -1 and gets empty cells, which
            // keeps the other columns under their titles.
            for (int f : fields)
                row << new QStandardItem(f < 0 ? QString() : m_lookup->fieldAt(f).toString(m_lookup->valueAt(r, f)));
            m_items->appendRow(row);
        }
    }
    sizeColumns();
    --m_showingItems;
    redraw(true);
}

// Does nothing until the drop-down table exists. reload calls it after each refill, and showPopup
// calls it once the table is made, to catch up on the refills before.
void DbLookupCombo::sizeColumns()
{
    if (!m_table)
        return;
    const int ch = m_table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    int total = 0;
    for (int c = 0; c < m_columns.size(); ++c) {
        // Widths are given in characters: 10 of them with a digit 7 pixels wide make 10 * 7 + 12 =
        // 82. Two such columns total 164, and the table gets a minimum width of 188.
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
    // When a step is set and runStep reports false, the list stays shut; with no step it opens
    // directly.
    if (m_beforeDropDown && !runStep(m_beforeDropDown))
        return;
    // The table of the list is made on its first drop-down: building it for every lookup of a
    // window the clerk may never open would slow every start of the window.
    if (!m_table) {
        m_table = makeListView(this);
        setView(m_table);
        sizeColumns();
    }
    m_table->horizontalHeader()->setVisible(true);
    QComboBox::showPopup();
}

void DbLookupCombo::showStored()
{
    Field* f = field();
    const QString text = f && hasRecord() ? f->asString() : QString();
    // A text the lookup set does not have is still shown in the box, only with no row picked.
    setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    setEditText(text);
}

QVariant DbLookupCombo::typedValue() const { return currentText(); }

void DbLookupCombo::applyReadOnly(bool readOnly) { lineEdit()->setReadOnly(readOnly); }

bool DbLookupCombo::keepRefusedText(int from, int length)
{
    lineEdit()->setFocus(Qt::OtherFocusReason);
    lineEdit()->setSelection(from, length);
    return true;
}

void DbLookupCombo::onTextEdited(const QString& text)
{
    if (m_upper && text != text.toUpper()) {
        // Saved because setText puts the cursor at the end, which would throw off typing in the
        // middle of a code.
        const int cursor = lineEdit()->cursorPosition();
        lineEdit()->setText(text.toUpper());
        lineEdit()->setCursorPosition(cursor);
    }
    clerkTyped();
}

void DbLookupCombo::onActivated(int index)
{
    if (m_showingItems || index < 0 || isFieldReadOnly())
        return;
    // The signal carries only the row, so column 0 is stored whichever column of the table was
    // clicked.
    assignNow(m_items->item(index, 0)->text());
}

void DbLookupCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (leavesControl(event))
        commit();
}

bool DbLookupCombo::eventFilter(QObject* watched, QEvent* event)
{
    // Only the line edit's own events lead to a commit here; the event goes on to QComboBox in
    // each case.
    if (watched == lineEdit()) {
        if (event->type() == QEvent::FocusOut && leavesControl(static_cast<QFocusEvent*>(event)))
            commit();
        else if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event)))
            commit();
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace tovra
