#pragma once
// A grid over a record set: the rows of a RecordSetModel, its cursor following the record
// set's current row and the clerk's row changes moving the record set's cursor. Columns can be
// read-only for the clerk, and some carry an ellipsis button in their editor.
//
// Keys typed in a burst (a barcode scanner's digits and Enter) may have been aimed at the grid,
// its viewport or a cell editor before the cell they belong to opened: the grid hands such keys
// on to the cell being typed into now, so that none is lost and none lands in another column.
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

#include "platform/widgets/db_controls.h"
#include "platform/widgets/recordset_model.h"

namespace tovra {

class DbGrid;

class DbGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DbGridDelegate(DbGrid& grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    DbGrid& m_grid;
};

class DbGrid : public QTableView {
    Q_OBJECT
public:
    DbGrid(RecordSet& rs, const QStringList& fieldNames, CommandRunner run, QWidget* parent = nullptr);

    RecordSetModel* recordSetModel() const { return m_model; }
    RecordSet& recordSet() const { return m_rs; }

    // Columns by field name.
    void setReadOnlyColumns(const QStringList& fieldNames);
    void setEllipsisColumns(const QStringList& fieldNames);
    bool isReadOnlyColumn(int column) const;
    bool hasEllipsis(int column) const;
    // Whether the clerk may type at all just now (for instance only while the bill is edited),
    // asked when a cell that takes typing is about to open; it may prepare the row for the edit
    // (and refuse it with a message of its own).
    void setCanEdit(std::function<bool()> canEdit) { m_canEdit = std::move(canEdit); }
    bool canEdit() const { return !m_canEdit || m_canEdit(); }

    using QTableView::edit;
    bool isEditingCell() const { return state() == QAbstractItemView::EditingState; }
    // The widget that takes the typing of the open cell (the line edit inside an editor with a
    // button); null while no cell is open.
    QWidget* cellEditor() const;

    // Hands an open editor's text to the record set; false when the assignment was refused.
    bool commitEditor();
    // Closes an open editor without handing its text over.
    void discardEditor();

signals:
    // The ellipsis button of a cell was pressed.
    void ellipsisClicked(int row, const QString& fieldName);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Keys reaching an editor after its cell closed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followCursor(int row);
    QWidget* openEditor() const;
    void editorCreated(QWidget* editor);
    friend class DbGridDelegate;

    RecordSet& m_rs;
    RecordSetModel* m_model;
    CommandRunner m_run;
    QSet<int> m_readOnly;
    QSet<int> m_ellipsis;
    std::function<bool()> m_canEdit;
    bool m_following = false;
    bool m_lastCommitOk = true;
    bool m_forwarding = false;
    QPointer<QWidget> m_editor;  // the editor last created, while it lives
};

}  // namespace tovra
