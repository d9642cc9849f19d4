#pragma once
// The link every data-aware control has to one field of a record set's current record, and how
// what the clerk types there goes back to that field as the clerk's assignment (ChangeOrigin::User).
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
#include <QString>
#include <QVariant>
#include <functional>

#include "platform/recordset/record_set.h"

class QEvent;
class QWidget;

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

    // The current record's value as the field's text; empty with no record or no such field.
    QString storedText() const;
    // Whether an event hands the clerk's typing over: the focus leaving the control, or Enter.
    static bool handsOver(const QEvent* event);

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
    // Stores value as the clerk's through the command runner; the refused part of a text, if
    // that is why it failed, goes to refusedFrom and refusedLength.
    bool assign(const QVariant& value, int* refusedFrom = nullptr, int* refusedLength = nullptr);

    RecordSet* m_rs;
    QString m_fieldName;
    CommandRunner m_run;
    bool m_readOnly = false;
    bool m_dirty = false;
    bool m_starting = false;
    int m_showing = 0;
};

}  // namespace tovra
