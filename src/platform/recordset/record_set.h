#pragma once
// The in-memory record set behind every dataset of the module (bill headers, bill lines, the
// rights table, lookup lists): typed fields, a cursor with states, events, field rules, a
// change log, running sums, one index and packet-wise fetching from a row source.
//
// Contract, which the bill's rules rely on:
//
// Events fire in exactly this order (a handler throws Abort, or any error, to refuse; a refusal
// in a before-event stops the operation there):
//   insert/append  finish pending edit (post when modified, else cancel); beforeInsert;
//                  beforeScroll; the new row appears, state Insert; newRecord (defaults; the
//                  record counts as unmodified afterwards); afterInsert; afterScroll
//   edit           beforeEdit; afterEdit. Nothing when already editing; on an empty set an
//                  insert is made instead
//   post           beforePost; the row is stored (and moved to its place under an index);
//                  afterPost. Refused "Dataset not in edit or insert mode" when not editing
//   cancel         editing: beforeCancel; changes discarded; afterCancel. Inserting:
//                  beforeCancel; beforeScroll; the new row dropped; afterCancel; afterScroll.
//                  Nothing when not editing
//   delete         inserting: a cancel instead. Else beforeDelete; beforeScroll; the row removed;
//                  afterDelete; afterScroll. Refused "Cannot perform this operation on an empty
//                  dataset" on an empty set
//   first/prior/next/last/moveBy/setRecNo/locate
//                  finish pending edit; beforeScroll; the move; afterScroll only when the cursor
//                  really moved to another row
//   open           afterOpen; afterScroll when not empty (an open set is closed first, with
//                  its close events: opening always loads the rows it is given)
//   close          beforeClose; afterClose
//   refresh        finish pending edit; refused "Must apply updates before refreshing data" while
//                  the change log holds changes; else re-read, keeping the current record. No
//                  scroll events.
//
// Field rules (Field::setOnValidate) run on every assignment, by the clerk or by code, even
// when the value does not change, before the value is stored. Inside the rule (and the rules it
// sets off) the field reads as its new value; every other field as stored. Nested assignments
// run depth first and are stored as each one completes. When a rule throws, the assignment in
// progress is not stored, and the exception travels up through every assignment still in
// progress, none of which is stored either; assignments that completed stay. A rule that
// assigns its own field sees that nested value stored, and then its own (outer) value stored
// over it when it returns.
//
// Assigning needs state Edit or Insert ("Dataset not in edit or insert mode"); data-aware
// controls call edit() themselves first and assign with ChangeOrigin::User, so observers can
// tell a clerk's edit from a rule's.
//
// Under an index (setIndexFieldName) the rows are kept sorted by that field, stably: a new or
// changed row is shown where the cursor put it while being edited and moves to its sorted place
// (after rows with an equal key) when it is posted. An index needs every row, so it fetches all.
//
// Nothing that runs once per row walks all rows: rows are a vector of pointers, running sums
// are kept incrementally, the change log is kept as counters plus the loaded values.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "platform/recordset/errors.h"
#include "platform/recordset/field_type.h"
#include "platform/recordset/row_source.h"

namespace tovra {

class RecordSet;
class Field;

namespace files {
class Big5Counter;
}

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Who made a change: a clerk through a control, or code (rules, handlers, imports).
enum class ChangeOrigin { Code, User };

using FieldRule = std::function<void(Field&)>;
// Computes a calculated field's value for a row (0-based, in the current order).
using FieldCalculator = std::function<QVariant(const RecordSet&, int row)>;
using DataSetEvent = std::function<void(RecordSet&)>;

// The handlers of a record set, named as the platform names its events.
struct RecordSetEvents {
    DataSetEvent beforeInsert, afterInsert, newRecord;
    DataSetEvent beforeEdit, afterEdit;
    DataSetEvent beforePost, afterPost;
    DataSetEvent beforeCancel, afterCancel;
    DataSetEvent beforeDelete, afterDelete;
    DataSetEvent beforeScroll, afterScroll;
    DataSetEvent afterOpen, beforeClose, afterClose;
};

// What views and data-aware controls watch. Row numbers are 0-based positions in the current
// order. Changes come as pairs ("about to", then "done") so a Qt model can wrap them. None is
// sent between disableControls and the matching enableControls, which sends one reset.
// An observer that goes away before its record set removes itself (removeObserver).
class RecordSetObserver {
public:
    virtual ~RecordSetObserver() = default;
    virtual void rowsAboutToBeInserted(int /*first*/, int /*last*/) { }
    virtual void rowsInserted(int /*first*/, int /*last*/) { }
    virtual void rowAboutToBeRemoved(int /*row*/) { }
    virtual void rowRemoved(int /*row*/) { }
    // to: the row's position after the move.
    virtual void rowAboutToBeMoved(int /*from*/, int /*to*/) { }
    virtual void rowMoved(int /*from*/, int /*to*/) { }
    virtual void aboutToReset() { }
    virtual void resetDone() { }
    // One field of a row was stored.
    virtual void valueChanged(int /*row*/, int /*field*/, ChangeOrigin /*origin*/) { }
    // Several values of a row changed at once (an edit cancelled, a row posted).
    virtual void rowChanged(int /*row*/) { }
    virtual void stateChanged(DataSetState /*state*/) { }
    virtual void currentRowChanged(int /*row*/) { }
    // The record set is being destroyed; forget it.
    virtual void recordSetDestroyed() { }
};

// One field of a record set. Reading and writing go to the current record (the edit buffer
// while editing). Obtained from the record set; lives as long as it does.
class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const QString& name() const { return m_name; }
    FieldType type() const { return m_type; }
    int size() const { return m_size; }  // Big5 bytes, text only
    int index() const { return m_index; }
    bool isCalculated() const { return m_calculated; }
    RecordSet& recordSet() const { return *m_rs; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString& label) { m_label = label; }
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& format) { m_format = format; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }

    void setOnValidate(FieldRule rule) { m_rule = std::move(rule); }
    bool hasRule() const { return bool(m_rule); }
    const FieldRule& onValidate() const { return m_rule; }
    void setCalculator(FieldCalculator calc) { m_calc = std::move(calc); }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;  // null gives ""
    double asFloat() const;  // null and empty text give 0; other non-numbers throw
    int asInteger() const;  // likewise
    QString displayText() const;  // with the display format; null gives ""

    // Assigns the current record's value: converted to the field's type (text to number,
    // number to text; "" to a number field gives null), checked (text size in Big5 bytes),
    // then the rule, then stored. Throws ConversionError, RecordSetError or what the rule threw.
    void setValue(const QVariant& value, ChangeOrigin origin = ChangeOrigin::Code);
    void clear(ChangeOrigin origin = ChangeOrigin::Code) { setValue(QVariant(), origin); }

    // Conversions of a value of this field (any row), as the readers above.
    QString toString(const QVariant& v) const;
    double toFloat(const QVariant& v) const;
    int toInteger(const QVariant& v) const;
    QString toDisplayText(const QVariant& v) const;

private:
    friend class RecordSet;
    Field(RecordSet* rs, int index, const QString& name, FieldType type, int size, bool calculated);

    RecordSet* m_rs;
    int m_index;
    QString m_name;
    FieldType m_type;
    int m_size;
    bool m_calculated;
    QString m_label;
    QString m_format;
    bool m_visible = true;
    bool m_required = false;
    FieldRule m_rule;
    FieldCalculator m_calc;
};

class RecordSet {
public:
    explicit RecordSet(const QString& name = {});
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    QString name() const { return m_name; }

    // ---- fields (defined while closed) ----
    Field& addField(const QString& name, FieldType type, int size = 20, const QString& label = {});
    Field& addTextField(const QString& name, int size, const QString& label = {});
    Field& addRealField(const QString& name, const QString& label = {});
    Field& addIntegerField(const QString& name, const QString& label = {});
    Field& addCalculatedField(const QString& name, FieldType type, FieldCalculator calc, const QString& label = {});
    void clearFields();
    int fieldCount() const { return int(m_fields.size()); }
    Field& fieldAt(int index) const { return *m_fields[size_t(index)]; }
    // By name without regard to case; with duplicate names the first wins.
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const;  // throws FieldNotFound
    Field& field(const QString& name) const { return fieldByName(name); }
    int fieldIndex(const QString& name) const;  // -1 when missing
    QVariant value(const QString& fieldName) const { return fieldByName(fieldName).value(); }
    void setValue(const QString& fieldName, const QVariant& v, ChangeOrigin origin = ChangeOrigin::Code)
    {
        fieldByName(fieldName).setValue(v, origin);
    }

    // ---- running sums ----
    // A sum of fieldName over all stored rows, leaving out nulls; kept through every post,
    // delete, load and cancelUpdates. Defined once, kept across close and open.
    void addAggregate(const QString& name, const QString& fieldName);
    // The sum, or null when no row has a value.
    QVariant aggregateValue(const QString& name) const;

    // ---- opening and closing ----
    // Rows are fetched from a source this many at a time as the cursor needs them; -1 (the
    // default) fetches all at open.
    void setPacketRecords(int count) { m_packetRecords = count; }
    int packetRecords() const { return m_packetRecords; }
    void open();  // empty, with the fields defined
    // One value per non-calculated field, in field order (missing trailing values are null).
    void open(const QList<QVariantList>& rows);
    // Fields are made from the source's columns when none are defined, else the columns fill
    // the fields of the same name. The record set owns the source until it is closed.
    void open(std::unique_ptr<RowSource> source);
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    bool isModified() const { return m_modified; }
    // Replaces this set's rows by a copy of every stored row of source (fields made like the
    // source's when none are defined) and opens it; the copy's change log starts empty.
    void copyFrom(RecordSet& source);

    // ---- editing ----
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();

    // The record being inserted takes values (one per field, in field order; calculated fields
    // and missing trailing values left out) as code assigns them, but without their rules and
    // checks: for a new record's defaults known to be what the rules made of the same
    // assignments on the record inserted before (an import's lines are made alike). Observers
    // hear of it as one change of the row. Refused "Dataset not in edit or insert mode" unless
    // inserting with no assignment in progress.
    void fillInserted(const QVector<QVariant>& values);

    // ---- moving ----
    void first();
    void prior() { moveBy(-1); }
    void next() { moveBy(1); }
    void last();
    int moveBy(int distance);  // returns the distance moved
    bool locate(const QString& fieldName, const QVariant& value);
    int recNo() const { return m_cur + 1; }  // 1-based; 0 when empty
    void setRecNo(int recNo);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_rows.empty(); }
    int recordCount();  // stored rows; fetches all

    // ---- change log ----
    // Re-reads from the row source; refused while the change log holds changes. With a key
    // field the current record is found again by its key, else by its record number.
    void refresh();
    void setKeyFieldName(const QString& name) { m_keyField = name; }
    void cancelUpdates();  // back to the rows as last loaded (or merged)
    void mergeChangeLog();  // the rows as they are become the loaded state
    int changeCount() const { return m_insertedCount + m_changedCount + m_deletedCount; }

    // ---- index ----
    // One index by a field, kept for later loads until replaced; "" drops it (rows then stay
    // in their present order).
    void setIndexFieldName(const QString& name);
    QString indexFieldName() const { return m_indexField; }

    // ---- views ----
    void disableControls() { ++m_disableCount; }
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    int rowCount() const { return int(m_rows.size()); }  // rows fetched, with a row being inserted
    int currentRow() const { return m_cur; }  // 0-based; -1 when empty
    bool canFetchMore() const { return m_source && !m_sourceDone; }
    void fetchMore() { fetchPacket(); }
    // The value of any row (the edit buffer for the row being edited).
    QVariant valueAt(int row, int field) const;
    // The value of a row held as values, where it is stored, for a reader of many rows that
    // wants no copy; null when valueAt must make it (the row held packed or being edited, a
    // calculated field). Valid until the row changes.
    const QVariant* storedValueAt(int row, int field) const;
    // Likewise for a row held packed: its value as the source keeps it, where that is the
    // field's own kind (a double for a real field, text for a text field) or null; false when
    // valueAt must decode it.
    bool packedValueAt(int row, int field, PackedValue& out) const;
    QString displayTextAt(int row, int field) const { return fieldAt(field).toDisplayText(valueAt(row, field)); }

    RecordSetEvents& events() { return m_events; }
    void addObserver(RecordSetObserver* observer);
    void removeObserver(RecordSetObserver* observer);

private:
    friend class Field;
    struct Row;  // record_rows.h
    struct Aggregate;  // running_sums.h

    // ---- fields and values (record_set.cpp) ----
    QVariant currentValue(int field) const;
    // Where the current value lies (a rule's pending value, the edit buffer), read without a
    // copy; null when currentValue must make it. Valid until the next assignment.
    const QVariant* currentValueInPlace(int field) const;
    void assign(int field, const QVariant& value, ChangeOrigin origin);
    QVariant convertForStore(const Field& f, const QVariant& v, bool checkSize) const;
    void checkTextFits(const Field& f, const QString& text) const;  // throws TextRefused
    bool fittedBefore(const Field& f, const QString& text) const;
    void copyFieldsFrom(const RecordSet& source);

    // ---- cursor, states and events (record_cursor.cpp) ----
    void checkActive() const;
    void checkEditing() const;
    void checkBrowseMode();
    void afterLoad();
    void insertAt(bool append);
    void dropInsertedRow();
    void setState(DataSetState state);
    void fire(const DataSetEvent& event)
    {
        if (event)
            event(*this);
    }
    template <class F> void notify(F&& f);  // record_notify.h
    void notifyReset();

    // ---- row storage and the change log (record_rows.cpp) ----
    // A stored row's value and values, decoded when the row is held packed.
    QVariant storedValue(const Row& row, int field) const;
    QVector<QVariant> storedValues(const Row& row) const;
    QVariant asStored(const Field& f, QVariant& v) const;
    std::unique_ptr<Row> makeRow(const QVariantList& values, const QVector<int>& map);
    std::unique_ptr<Row> takeRow(QVariantList& values, const QVector<int>& map);  // moves them
    // The stored rows of source, map giving each of its fields the field it fills here.
    std::vector<std::unique_ptr<Row>> copiedRows(const RecordSet& source, const QVector<int>& map) const;
    void mapSource(const RowSource& source, const QList<ColumnInfo>& columns);
    unsigned char* packedRoom(size_t limit);
    void clearPacked();
    bool fetchPacket();
    std::vector<std::unique_ptr<Row>> fetchPackedRows(int want);
    std::vector<std::unique_ptr<Row>> fetchValueRows(int want);
    void fetchAll();
    bool fetchUntil(int row);  // true when row exists afterwards
    void loadRows(std::vector<std::unique_ptr<Row>> rows);
    void clearRows();
    void storeEdit();
    void removeStoredRow(int row);
    void rereadSource();
    int findAgain(const Field* key, const QVariant& keyValue, int oldRow);
    int restoreBaseline(const Row* current);

    // ---- running sums (running_sums.cpp) ----
    // The running sums take in (or give back) a row's values, read field by field by `read`.
    template <class Read> void aggregatesAddValues(Read read);
    template <class Read> void aggregatesRemoveValues(Read read);
    void aggregatesAdd(const Row& row);
    void aggregatesRemove(const Row& row);
    void aggregatesAdd(const QVector<QVariant>& values);  // the edit buffer
    void aggregatesRecompute();
    void aggregatesBind();  // each sum finds its field again
    void aggregatesReset();
    void aggregatesCheckFields() const;  // throws FieldNotFound for a sum without its field

    // ---- the index (record_index.cpp) ----
    int indexFieldIndex() const;
    void sortRows();
    int sortRowsKeeping(int row);
    int sortedPlace(int from, const QVariant& key, int field) const;
    void placeByIndex();

    QString m_name;
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldByName;  // lower-case name -> first field of that name
    // Each spelling a caller used -> the field it found: code names its fields in a few fixed
    // spellings thousands of times, and lowering the name each time cost more than the rules.
    mutable QHash<QString, int> m_fieldBySpelling;

    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Row>> m_rows;
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_insertPending = false;  // m_rows[m_cur] is a row being inserted, not yet stored
    int m_curBeforeInsert = -1;
    QVector<QVariant> m_buffer;  // values of the record being edited or inserted

    struct Pending {
        int field;
        QVariant value;
    };
    std::vector<Pending> m_pending;  // assignments whose rules are running, innermost last

    std::unique_ptr<RowSource> m_source;
    bool m_sourceDone = true;
    QVector<int> m_sourceMap;  // source column -> field index, -1 when no such field
    QVector<int> m_columnOfField;  // field index -> the source column filling it, -1 for none
    // Rows of a source that packs them are kept as its bytes, in chunks owned here, and read
    // back through the source; 0 when rows are kept as values.
    size_t m_packedLimit = 0;
    std::vector<std::unique_ptr<unsigned char[]>> m_packedChunks;
    unsigned char* m_packedNext = nullptr;
    size_t m_packedLeft = 0;
    size_t m_packedChunkSize = 0;
    int m_packetRecords = -1;

    // The rows as loaded, in load order: their values, or their packed bytes.
    struct Loaded {
        std::shared_ptr<const QVector<QVariant>> values;
        const unsigned char* packed = nullptr;
    };
    std::vector<Loaded> m_baseline;
    int m_insertedCount = 0;
    int m_changedCount = 0;
    int m_deletedCount = 0;

    std::vector<Aggregate> m_aggregates;
    QString m_indexField;
    QString m_keyField;

    int m_disableCount = 0;
    std::vector<RecordSetObserver*> m_observers;
    RecordSetEvents m_events;
    std::unique_ptr<files::Big5Counter> m_big5;
    // By field: the last text found to fit it, which fits again without counting.
    mutable std::vector<QString> m_fitted;
};

}  // namespace tovra
