#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

#include "platform/recordset/record_set.h"

namespace tovra {

// A table model over a record set, for grids. Columns are chosen fields (or every visible
// field); headers are their display labels; cells show the display text (DisplayRole) or the
// raw value (EditRole). An edit becomes a field assignment made by the clerk: the cursor moves
// to the row (finishing another row's edit as a move does), the row goes into edit, and the
// value is assigned, running the field's rule. A refused assignment leaves the cell as it was,
// returns false and is reported through assignmentRefused; the model never shows anything.
class RecordSetModel : public QAbstractTableModel, private RecordSetObserver {
    Q_OBJECT
public:
    enum Role { FieldNameRole = Qt::UserRole + 1 };

    explicit RecordSetModel(RecordSet& recordSet, const QStringList& fieldNames = {}, QObject* parent = nullptr);
    ~RecordSetModel() override;

    RecordSet* recordSet() const { return m_rs; }
    // Field names shown as columns, in order; empty shows every visible field.
    void setColumns(const QStringList& fieldNames);
    int fieldOfColumn(int column) const { return m_columns.value(column, -1); }
    int columnOfField(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // True while rows of the record set are being inserted, removed, moved or reset: a view's
    // current index that moves then follows the rows, and is no move of the clerk's.
    bool isChangingRows() const { return m_changing > 0; }

    // A mark on one column's cells: mark(row) gives the tooltip of a marked cell, none for an
    // unmarked one; a marked cell is painted on `background`. It is asked whenever a view paints
    // or hovers the cell, so it must read only what the row holds, never the database. A change
    // to any field of a row repaints its marked cell, as the mark may depend on other columns.
    using CellMark = std::function<std::optional<QString>(int row)>;
    void setCellMark(const QString& fieldName, CellMark mark, const QColor& background);
    // A whole row painted on `background` for a moment, over any cell mark: the row a clerk
    // must look at. One row at a time; an invalid colour or row -1 clears it.
    void flashRow(int row, const QColor& background);
    int flashedRow() const { return m_flashRow; }

signals:
    // message is empty for a silent refusal (Abort): the rule has said what it had to say.
    void assignmentRefused(const QModelIndex& index, const QString& message);
    // A value the clerk typed was stored (values stored by rules or code do not raise it).
    void userEdited(int row, const QString& fieldName);
    // The record set's cursor moved to row (-1: none), or its state changed.
    void cursorMoved(int row);
    void dataSetStateChanged(tovra::DataSetState state);

private:
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted(int first, int last) override;
    void rowAboutToBeRemoved(int row) override;
    void rowRemoved(int row) override;
    void rowAboutToBeMoved(int from, int to) override;
    void rowMoved(int from, int to) override;
    void aboutToReset() override;
    void resetDone() override;
    void valueChanged(int row, int field, ChangeOrigin origin) override;
    void rowChanged(int row) override;
    void stateChanged(DataSetState state) override;
    void currentRowChanged(int row) override;
    void recordSetDestroyed() override;

    void buildColumns();
    bool isCell(const QModelIndex& index) const;
    // Row numbers and other calculated columns change for every row from first on.
    void calculatedChangedFrom(int first);

    int markedColumn() const;

    RecordSet* m_rs;
    QStringList m_fieldNames;
    QString m_markField;
    CellMark m_mark;
    QColor m_markBackground;
    int m_flashRow = -1;
    QColor m_flashBackground;
    QVector<int> m_columns;  // column -> field index
    bool m_moving = false;
    int m_changing = 0;
};

}  // namespace tovra
