#include "platform/widgets/db_grid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace tovra {

namespace {

// The editor of a cell with an ellipsis: a line edit with a small "…" button at its right.
class EllipsisEditor : public QWidget {
public:
    EllipsisEditor(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        edit = new QLineEdit(this);
        edit->setFrame(false);
        button = new QToolButton(this);
        button->setObjectName(QStringLiteral("ellipsis"));
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        setFocusProxy(edit);
    }
    QLineEdit* edit;
    QToolButton* button;
};

}  // namespace

DbGridDelegate::DbGridDelegate(DbGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) { }

QWidget* DbGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    if (m_grid.isReadOnlyColumn(index.column()) && !m_grid.hasEllipsis(index.column()))
        return nullptr;
    if (!m_grid.hasEllipsis(index.column())) {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_grid.editorCreated(editor);
        return editor;
    }
    auto* editor = new EllipsisEditor(parent);
    m_grid.editorCreated(editor);
    editor->edit->setReadOnly(m_grid.isReadOnlyColumn(index.column()));
    const int row = index.row();
    const QString field = index.data(RecordSetModel::FieldNameRole).toString();
    DbGrid* grid = &m_grid;
    QObject::connect(editor->button, &QToolButton::clicked, grid,
                     [grid, row, field] { emit grid->ellipsisClicked(row, field); });
    return editor;
}

void DbGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* e = dynamic_cast<EllipsisEditor*>(editor)) {
        const QVariant v = index.data(Qt::EditRole);
        e->edit->setText(v.isValid() ? v.toString() : QString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DbGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (m_grid.isReadOnlyColumn(index.column()))
        return;
    bool ok = true;
    if (auto* e = dynamic_cast<EllipsisEditor*>(editor)) {
        if (e->edit->isModified())
            ok = model->setData(index, e->edit->text());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->isModified())
            ok = model->setData(index, line->text());
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
    m_grid.m_lastCommitOk = ok;
}

void DbGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

DbGrid::DbGrid(RecordSet& rs, const QStringList& fieldNames, CommandRunner run, QWidget* parent)
    : QTableView(parent)
    , m_rs(rs)
    , m_model(new RecordSetModel(rs, fieldNames, this))
    , m_run(run ? std::move(run) : silentRunner())
{
    setModel(m_model);
    setItemDelegate(new DbGridDelegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setMinimumWidth(24);
    // An empty grid with the keyboard in it looks like one without: the frame says which.
    setStyleSheet(QStringLiteral("DbGrid:focus { border: 2px solid palette(highlight); }"));
    connect(m_model, &RecordSetModel::cursorMoved, this, &DbGrid::followCursor);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { followCursor(m_rs.currentRow()); });
}

void DbGrid::setReadOnlyColumns(const QStringList& fieldNames)
{
    m_readOnly.clear();
    for (const QString& f : fieldNames)
        if (int c = m_model->columnOfField(f); c >= 0)
            m_readOnly.insert(c);
}

void DbGrid::setEllipsisColumns(const QStringList& fieldNames)
{
    m_ellipsis.clear();
    for (const QString& f : fieldNames)
        if (int c = m_model->columnOfField(f); c >= 0)
            m_ellipsis.insert(c);
}

bool DbGrid::isReadOnlyColumn(int column) const { return m_readOnly.contains(column); }

bool DbGrid::hasEllipsis(int column) const { return m_ellipsis.contains(column); }

bool DbGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Asked only when a cell is really about to open for typing (the view also calls this on
    // every move of its cursor, with a trigger it does not act on); a read-only cell with a
    // button opens for its button alone.
    const bool opens = trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger);
    if (opens && state() != QAbstractItemView::EditingState && index.isValid() && !isReadOnlyColumn(index.column()) &&
        !canEdit())
        return false;
    return QTableView::edit(index, trigger, event);
}

QWidget* DbGrid::openEditor() const
{
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    QWidget* editor = m_editor && !m_editor->isHidden() ? m_editor.data() : indexWidget(currentIndex());
    if (!editor) {
        // Delegate editors are not index widgets: find the one holding the focus.
        for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
            if (w->parentWidget() == viewport())
                editor = w;
    }
    return editor;
}

void DbGrid::discardEditor()
{
    if (QWidget* editor = openEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool DbGrid::commitEditor()
{
    QWidget* editor = openEditor();
    if (!editor)
        return true;
    m_lastCommitOk = true;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return m_lastCommitOk;
}

namespace {

// Where a widget's keyboard focus really goes.
QWidget* focusTarget(QWidget* w)
{
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}

bool isTyping(const QKeyEvent* event)
{
    return !event->text().isEmpty() && event->text().at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

void DbGrid::editorCreated(QWidget* editor)
{
    if (!editor)
        return;
    m_editor = editor;
    if (QWidget* target = focusTarget(editor)) {
        target->installEventFilter(this);
        // A spin box types through its line edit; keys sent to the box itself count as well.
        if (target != editor)
            editor->installEventFilter(this);
    }
}

QWidget* DbGrid::cellEditor() const
{
    if (!isEditingCell() || !m_editor || m_editor->isHidden())
        return nullptr;
    return focusTarget(m_editor);
}

void DbGrid::keyPressEvent(QKeyEvent* event)
{
    // A character aimed at the grid while a cell is open belongs in that cell (the view would
    // take it for a keyboard search). It cannot have come up from the cell: a line edit that
    // takes typing keeps every character; a read-only one passes them up, and keeps nothing.
    QWidget* target = cellEditor();
    auto* line = qobject_cast<QLineEdit*>(target);
    if (target && !m_forwarding && isTyping(event) && target->isEnabled() && !(line && line->isReadOnly())) {
        m_forwarding = true;
        QCoreApplication::sendEvent(target, event);
        m_forwarding = false;
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool DbGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QTableView::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    QWidget* open = m_editor && !m_editor->isHidden() && isEditingCell() ? m_editor.data() : nullptr;
    if (!w || (open && (w == open || open->isAncestorOf(w))))
        return QTableView::eventFilter(watched, event);
    // The cell of this editor has closed (a key before had the entry move on) and the editor
    // waits to be deleted: the key goes where the typing is now, the open cell or the grid. When
    // the keyboard has left the grid meanwhile, it was meant for a cell that is gone.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus)) || focus == w)
        return true;
    QCoreApplication::sendEvent(focus, event);
    // Handled here, whatever the receiver made of it: the editor's own parents (a closed one
    // too) would take it again otherwise.
    event->accept();
    return true;
}

void DbGrid::followCursor(int row)
{
    if (m_following)
        return;
    m_following = true;
    const int column = qMax(0, currentIndex().column());
    if (row >= 0 && row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, column));
    m_following = false;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // While rows come and go the view moves its current cell along with them; the record set
    // places its own cursor and tells the grid after.
    if (m_following || m_model->isChangingRows() || !current.isValid() || current.row() == m_rs.currentRow())
        return;
    // The clerk moved to another line: the record set moves as well (finishing an edit there).
    m_following = true;
    const int row = current.row();
    m_run([&] { m_rs.setRecNo(row + 1); });
    m_following = false;
    if (m_rs.currentRow() != row)
        followCursor(m_rs.currentRow());
}

}  // namespace tovra
