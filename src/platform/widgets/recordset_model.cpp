/*
 * Serves views straight from the record set, keeping no copy of its cells; m_columns translates a
 * view column into a field index. An edit goes through setData into the record set, and the record
 * set's notifications are turned into Qt's model signals. Notifications of a row change or reset
 * come in pairs, one before and one after, which bracket Qt's begin and end calls and raise and
 * lower m_changing. Once the record set is destroyed m_rs is null, and the model answers views as
 * an empty table.
 */
#include "platform/widgets/recordset_model.h"

namespace tovra {

RecordSetModel::RecordSetModel(RecordSet& recordSet, const QStringList& fieldNames, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rs(&recordSet)
    , m_fieldNames(fieldNames)
{
    // Built before registering as an observer: if a field name is unknown and this throws, the
    // destructor does not run, and no dangling observer may stay behind.
    buildColumns();
    m_rs->addObserver(this);
}

RecordSetModel::~RecordSetModel()
{
    // Null when the record set went first, so there is nothing left to unregister from.
    if (m_rs)
        m_rs->removeObserver(this);
}

bool RecordSetModel::isCell(const QModelIndex& index) const
{
    // An index of a proxy model carries that proxy as its model and is refused, as is one left
    // over from before the rows or columns shrank.
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

void RecordSetModel::buildColumns()
{
    m_columns.clear();
    if (!m_rs)
        return;
    if (m_fieldNames.isEmpty()) {
        for (int f = 0; f < m_rs->fieldCount(); ++f)
            if (m_rs->fieldAt(f).isVisible())
                m_columns << f;
    } else {
        for (const QString& name : m_fieldNames)
            m_columns << m_rs->fieldByName(name).index();
    }
}

void RecordSetModel::setColumns(const QStringList& fieldNames)
{
    beginResetModel();
    m_fieldNames = fieldNames;
    buildColumns();
    endResetModel();
}

int RecordSetModel::columnOfField(const QString& fieldName) const
{
    if (!m_rs)
        return -1;
    const int f = m_rs->fieldIndex(fieldName);
    // A field that exists but is not shown gives -1 too, the same as an unknown name.
    return f < 0 ? -1 : int(m_columns.indexOf(f));
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_rs ? 0 : m_rs->rowCount();
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_rs || !isCell(index))
        return {};
    const int f = m_columns[index.column()];
    const Field& field = m_rs->fieldAt(f);
    switch (role) {
    case Qt::DisplayRole:
        return m_rs->displayTextAt(index.row(), f);
    case Qt::EditRole:
        return m_rs->valueAt(index.row(), f);
    case Qt::TextAlignmentRole:
        if (field.type() != FieldType::Text)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case FieldNameRole:
        return field.name();
    case Qt::BackgroundRole:
        // The flash wins over the mark in its row; everywhere else the background is decided
        // below, by the same question to the mark as the tooltip.
        if (index.row() == m_flashRow && m_flashBackground.isValid())
            return m_flashBackground;
        [[fallthrough]];
    case Qt::ToolTipRole: {
        if (!m_mark || index.column() != markedColumn())
            return {};
        const std::optional<QString> hint = m_mark(index.row());
        if (!hint)
            return {};
        return role == Qt::ToolTipRole ? QVariant(*hint) : QVariant(m_markBackground);
    }
    default:
        return {};
    }
}

void RecordSetModel::setCellMark(const QString& fieldName, CellMark mark, const QColor& background)
{
    m_markField = fieldName;
    m_mark = std::move(mark);
    m_markBackground = background;
    const int c = markedColumn();
    if (c >= 0 && rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::BackgroundRole, Qt::ToolTipRole});
}

void RecordSetModel::flashRow(int row, const QColor& background)
{
    const int before = m_flashRow;
    m_flashRow = background.isValid() && row >= 0 && row < rowCount() ? row : -1;
    m_flashBackground = background;
    // Both rows need repainting: going from row 2 to row 5 clears 2 and paints 5, while clearing
    // with -1 repaints only 2.
    for (int r : {before, m_flashRow})
        if (r >= 0 && r < rowCount())
            emit dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::BackgroundRole});
}

int RecordSetModel::markedColumn() const { return m_markField.isEmpty() ? -1 : columnOfField(m_markField); }

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_rs || section < 0 || section >= m_columns.size())
        return {};
    return m_rs->fieldAt(m_columns[section]).displayLabel();
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const
{
    if (!m_rs || !isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!m_rs->fieldAt(m_columns[index.column()]).isCalculated())
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_rs || !isCell(index))
        return false;
    const int f = m_columns[index.column()];
    try {
        // As a grid does: go to the row (which finishes an edit elsewhere), then edit it.
        if (m_rs->currentRow() != index.row())
            m_rs->setRecNo(index.row() + 1);
        if (m_rs->currentRow() != index.row())
            return false;  // the row moved away while the other edit was posted
        // An edit already under way on this row is continued, so values entered in its other cells
        // stay part of it.
        if (!m_rs->isEditing())
            m_rs->edit();
        m_rs->fieldAt(f).setValue(value, ChangeOrigin::User);
        return true;
    } catch (const Abort&) {
        // These handlers turn a refusal into a signal and a false return, so that the exception
        // does not unwind through the view that called.
        emit assignmentRefused(index, QString());
    } catch (const RecordSetError& e) {
        emit assignmentRefused(index, e.message());
    } catch (const std::exception& e) {
        emit assignmentRefused(index, QString::fromUtf8(e.what()));
    }
    return false;
}

bool RecordSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_rs && m_rs->canFetchMore();
}

void RecordSetModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && m_rs)
        m_rs->fetchMore();
}

// ---- the record set's notifications

void RecordSetModel::calculatedChangedFrom(int first)
{
    // After an append there is nothing below to refresh: a sixth row added at 5 gives first 6 and
    // last 5.
    const int last = rowCount() - 1;
    if (first > last)
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_rs->fieldAt(m_columns[c]).isCalculated())
            emit dataChanged(index(first, c), index(last, c), {Qt::DisplayRole, Qt::EditRole});
}

void RecordSetModel::rowsAboutToBeInserted(int first, int last)
{
    // Raised before Qt's begin call and lowered after its end call, so isChangingRows is already
    // true when a view moves its current index in answer to either.
    ++m_changing;
    beginInsertRows({}, first, last);
}

void RecordSetModel::rowsInserted(int /*first*/, int last)
{
    endInsertRows();
    --m_changing;
    calculatedChangedFrom(last + 1);
}

void RecordSetModel::rowAboutToBeRemoved(int row)
{
    ++m_changing;
    beginRemoveRows({}, row, row);
}

void RecordSetModel::rowRemoved(int row)
{
    endRemoveRows();
    --m_changing;
    calculatedChangedFrom(row);
}

// Moving row 1 to 3 passes 4 to Qt, and moving 3 to 1 passes 1. Qt refuses a move onto the same
// place; m_moving remembers that, so rowMoved neither ends a move that never began nor lowers
// m_changing.
void RecordSetModel::rowAboutToBeMoved(int from, int to)
{
    // Qt names the destination as the row the moved one lands before, counted before the move.
    m_moving = beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    if (m_moving)
        ++m_changing;
}

void RecordSetModel::rowMoved(int from, int to)
{
    if (!m_moving)
        return;
    m_moving = false;
    endMoveRows();
    --m_changing;
    // Rows above the smaller of the two positions keep their numbers.
    calculatedChangedFrom(std::min(from, to));
}

void RecordSetModel::aboutToReset()
{
    ++m_changing;
    beginResetModel();
}

void RecordSetModel::resetDone()
{
    // Fields may have come with the rows (opened from a source without fields of its own).
    try {
        // Rebuilt inside the reset, so views never see new rows through old field indexes. A
        // missing name leaves no columns, not a partial list, and the reset is still closed; the
        // names are kept for the next one.
        buildColumns();
    } catch (const FieldNotFound&) {
        m_columns.clear();
    }
    endResetModel();
    --m_changing;
}

void RecordSetModel::valueChanged(int row, int field, ChangeOrigin origin)
{
    const int c = int(m_columns.indexOf(field));
    if (c >= 0)
        emit dataChanged(index(row, c), index(row, c), {Qt::DisplayRole, Qt::EditRole});
    // A field that is not a column gives c = -1, yet the mark may depend on it, so the marked cell
    // is refreshed all the same.
    if (const int marked = m_mark ? markedColumn() : -1; marked >= 0 && marked != c && row >= 0 && row < rowCount())
        emit dataChanged(index(row, marked), index(row, marked), {Qt::BackgroundRole, Qt::ToolTipRole});
    if (origin == ChangeOrigin::User)
        emit userEdited(row, m_rs->fieldAt(field).name());
}

void RecordSetModel::rowChanged(int row)
{
    // Without columns the last index would be column -1, which is no valid cell.
    if (!m_columns.isEmpty() && row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1), {Qt::DisplayRole, Qt::EditRole});
}

void RecordSetModel::stateChanged(DataSetState state) { emit dataSetStateChanged(state); }
void RecordSetModel::currentRowChanged(int row) { emit cursorMoved(row); }

void RecordSetModel::recordSetDestroyed()
{
    // The pointer is dropped inside the reset, so views asking again at its end find no rows or
    // columns.
    beginResetModel();
    m_rs = nullptr;
    m_columns.clear();
    endResetModel();
}

}  // namespace tovra
