#pragma once
// Data-aware controls: each shows one field of a record set's current record and hands what the
// clerk types back to that field as the clerk's assignment (ChangeOrigin::User).
//
// How a control behaves, the same for all:
// - It follows the record set: a stored value, a move to another record, a state change, a
//   reload or a close redraw it. Redrawing is done by code and never counts as the clerk's edit,
//   so a value a rule stores cannot loop back into another assignment.
// - The clerk's first keystroke (or pick) starts editing the record set when it is browsing; if
//   that is refused (no right, a rule's abort) the control shows the stored value again.
// - The value is assigned when the control is left or committed (Enter, focus moving away, a
//   pick from a list, a click on a radio button). A refused assignment shows the stored value.
// - Commands run through the command runner handed in by the window: it swallows a silent abort
//   and shows any other error, and answers whether the command ran to its end.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/recordset/record_set.h"

class QButtonGroup;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace tovra {

using CommandRunner = std::function<bool(const std::function<void()>&)>;

// A runner that swallows every error; for controls used without a window's command boundary.
CommandRunner silentRunner();

// The link of one control to one field. The control is a widget deriving from this as well.
class FieldBinding : protected RecordSetObserver {
public:
    FieldBinding(RecordSet& recordSet, QString fieldName, CommandRunner run);
    ~FieldBinding() override;
    FieldBinding(const FieldBinding&) = delete;
    FieldBinding& operator=(const FieldBinding&) = delete;

    RecordSet* recordSet() const { return m_rs; }
    const QString& fieldName() const { return m_fieldName; }
    // The field while its record set is open and has it, else null.
    Field* field() const;
    // The current record's value; null when there is no record.
    QVariant storedValue() const;
    bool hasRecord() const
    {
        return m_rs && m_rs->isActive() && m_rs->currentRow() >= 0 && m_rs->currentRow() < m_rs->rowCount();
    }

    // Control-level read-only: the clerk cannot change the value (code still shows it).
    bool isFieldReadOnly() const { return m_readOnly; }

    // Assigns what the clerk has typed but not yet handed over; true when nothing was pending
    // or the assignment was stored. A window calls it before a command that posts the record.
    bool commit();
    bool isDirty() const { return m_dirty; }

    // The binding of a widget or of the control it belongs to (a combo's line edit), or null.
    static FieldBinding* of(QWidget* widget);

protected:
    // Show the stored value (by code).
    virtual void showStored() = 0;
    // The value the clerk has typed, to be assigned.
    virtual QVariant typedValue() const { return {}; }
    virtual void applyReadOnly(bool readOnly) = 0;
    // A text the field refused for a part of it (a character Big5 cannot hold, the bytes past
    // its size): a control the clerk types into keeps the text, takes the focus back and
    // selects that part (from, length in characters of the typed value); true when it did.
    // The others show the stored value again.
    virtual bool keepRefusedText(int /*from*/, int /*length*/) { return false; }

    void setBindingReadOnly(bool readOnly);
    // The clerk changed the control's text: mark it and start editing the record set.
    void clerkTyped();
    // A pick or a click: start editing and assign value at once.
    bool assignNow(const QVariant& value);
    void redraw(bool force);
    bool isShowing() const { return m_showing > 0; }

    // RecordSetObserver
    void valueChanged(int row, int field, ChangeOrigin origin) override;
    void rowChanged(int row) override;
    void stateChanged(DataSetState state) override;
    void currentRowChanged(int row) override;
    void resetDone() override { redraw(true); }
    void rowsInserted(int, int) override { redraw(false); }
    void rowRemoved(int) override { redraw(true); }
    void recordSetDestroyed() override;
    // Runs a step of the control through the command boundary.
    bool runStep(const std::function<void()>& step) const { return m_run(step); }

private:
    bool startEdit();

    RecordSet* m_rs;
    QString m_fieldName;
    CommandRunner m_run;
    bool m_readOnly = false;
    bool m_dirty = false;
    bool m_starting = false;
    int m_showing = 0;
};

// Line edit bound to a field. Shows the display text (with the field's display format) while
// it does not have the focus, the plain value while the clerk edits it.
class DbLineEdit : public QLineEdit, public FieldBinding {
    Q_OBJECT
public:
    DbLineEdit(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent = nullptr);

    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }
    // A mask of the ERP's form ("!0000/99/99;1; "); empty for none.
    void setErpMask(const QString& erpMask);
    const QString& erpMask() const { return m_erpMask; }
    void setUpperCase(bool upper) { m_upper = upper; }

protected:
    void showStored() override;
    QVariant typedValue() const override;
    void applyReadOnly(bool readOnly) override;
    bool keepRefusedText(int from, int length) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextEdited(const QString& text);

    QString m_erpMask;
    bool m_upper = false;
};

// The date box bound to a text date field "YYYY/MM/DD", with the date mask.
class DbDateEdit : public DbLineEdit {
    Q_OBJECT
public:
    static constexpr const char* kDateMask = "!0000/99/99;1; ";
    DbDateEdit(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent = nullptr);
};

// Multi-line memo bound to a text field; Enter makes a new line.
class DbMemo : public QPlainTextEdit, public FieldBinding {
    Q_OBJECT
public:
    DbMemo(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent = nullptr);
    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }

protected:
    void showStored() override;
    QVariant typedValue() const override;
    void applyReadOnly(bool readOnly) override;
    bool keepRefusedText(int from, int length) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// Combo box bound to a field: a fixed list (the value is picked) or editable (typed or picked).
class DbComboBox : public QComboBox, public FieldBinding {
    Q_OBJECT
public:
    DbComboBox(RecordSet& rs, const QString& fieldName, CommandRunner run, bool editable, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const;
    // A title over the drop-down list.
    void setListCaption(const QString& caption);
    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }

    void showPopup() override;

protected:
    void showStored() override;
    QVariant typedValue() const override;
    void applyReadOnly(bool readOnly) override;
    bool keepRefusedText(int from, int length) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onActivated(int index);

    QStandardItemModel* m_items;
    QString m_listCaption;
    bool m_listMade = false;  // the titled list is made when it first drops down
    int m_showingItems = 0;
};

// Radio group bound to a field: item captions with the values stored for them, in columns.
class DbRadioGroup : public QGroupBox, public FieldBinding {
    Q_OBJECT
public:
    DbRadioGroup(RecordSet& rs, const QString& fieldName, CommandRunner run, const QString& caption,
                 const QStringList& items, const QStringList& values, int columns, QWidget* parent = nullptr);

    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }
    // The checked item, -1 for none.
    int itemIndex() const;
    QRadioButton* button(int index) const;
    const QStringList& values() const { return m_values; }

protected:
    void showStored() override;
    void applyReadOnly(bool readOnly) override;

private:
    void fixTabStop();

    QStringList m_values;
    QButtonGroup* m_group;
};

// Check box bound to a field holding "True"/"False" (or other stored texts).
class DbCheckBox : public QCheckBox, public FieldBinding {
    Q_OBJECT
public:
    DbCheckBox(RecordSet& rs, const QString& fieldName, CommandRunner run, const QString& caption,
               QString checkedValue = QStringLiteral("True"), QString uncheckedValue = QStringLiteral("False"),
               QWidget* parent = nullptr);
    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }

protected:
    void showStored() override;
    void applyReadOnly(bool readOnly) override;

private:
    QString m_checked, m_unchecked;
};

// Editable combo over a lookup list: the drop-down shows the list's rows in columns with
// titles, the box shows and stores the first column's value (an id), typed or picked.
class DbLookupCombo : public QComboBox, public FieldBinding {
    Q_OBJECT
public:
    struct Column {
        QString fieldName;
        int width;  // characters
        QString title;
    };

    DbLookupCombo(RecordSet& rs, const QString& fieldName, RecordSet& lookup, QVector<Column> columns,
                  CommandRunner run, QWidget* parent = nullptr);
    ~DbLookupCombo() override;

    void setUpperCase(bool upper) { m_upper = upper; }
    // Runs before the list drops down (through the command runner), e.g. to open the list.
    void setBeforeDropDown(std::function<void()> step) { m_beforeDropDown = std::move(step); }
    void setFieldReadOnly(bool readOnly) { setBindingReadOnly(readOnly); }
    RecordSet* lookup() const { return m_lookup; }
    // The list rows as "ID  NAME" texts, in list order.
    QStringList rowTexts() const;
    void showPopup() override;

protected:
    void showStored() override;
    QVariant typedValue() const override;
    void applyReadOnly(bool readOnly) override;
    bool keepRefusedText(int from, int length) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class LookupWatch;
    void reload();
    void sizeColumns();
    void onActivated(int index);
    void onTextEdited(const QString& text);

    RecordSet* m_lookup;
    QVector<Column> m_columns;
    QStandardItemModel* m_items;
    QTableView* m_table = nullptr;  // made when the list first drops down
    std::unique_ptr<LookupWatch> m_watch;
    int m_showingItems = 0;
    bool m_upper = false;
    std::function<void()> m_beforeDropDown;
};

}  // namespace tovra
