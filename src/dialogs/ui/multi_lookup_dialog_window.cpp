/*
 * Lets the user gather several product codes from a searched grid into a list, while
 * MultiLookupDialog holds the records and the codes. Searching, typing ahead and collecting go
 * through run(), which shows errors and then refreshes the panel and the type-ahead box from the
 * logic. The code list is redrawn separately by showCollected(). Signals from the grid's model
 * keep the navigation buttons in step with the cursor. prepare() opens the logic once, and
 * execute() calls it before showing the window. Closing without confirm() makes done() cancel the
 * logic.
 */
#include "dialogs/ui/multi_lookup_dialog_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/ui/search_panel.h"
#include "forms/base/command.h"
#include "platform/os/ui_port.h"
#include "platform/recordset/errors.h"
#include "platform/widgets/db_grid.h"

namespace tovra::dialogs {

TFrmgetdataMuti::TFrmgetdataMuti(MultiLookupDialog& logic, QWidget* parent) : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("FrmgetdataMuti"));
    setWindowTitle(QStringLiteral("資料查詢擷取(覆選)"));
    resize(900, 520);

    auto* rows = new QVBoxLayout(this);
    m_panel = new SearchPanel(this);
    rows->addWidget(m_panel);
    m_typeAhead = new QLineEdit(this);
    m_typeAhead->setObjectName(QStringLiteral("DBEdit1"));
    m_typeAhead->setMaxLength(20);
    m_panel->extraRow()->addWidget(m_typeAhead);

    auto* middle = new QHBoxLayout;
    rows->addLayout(middle, 1);
    // The grid hands its own steps to run(), so they get the same error handling and refresh as
    // the panel's. run() returns nothing, so the grid is told true even after a step that failed.
    m_grid = new DbGrid(
        m_logic.CDS_Query, {},
        [this](const std::function<void()>& step) {
            run(step);
            return true;
        },
        this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setAlternatingRowColors(true);
    m_grid->setShowGrid(false);
    // The filter sees Enter here, and Delete in the list below, before the widget handles the key
    // itself.
    m_grid->installEventFilter(this);
    middle->addWidget(m_grid, 1);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setMaximumWidth(180);
    m_list->installEventFilter(this);
    middle->addWidget(m_list);

    auto* bottom = new QHBoxLayout;
    rows->addLayout(bottom);
    auto* before = new QLabel(QStringLiteral("選擇產品有"), this);
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("LabelCount"));
    auto* after = new QLabel(QStringLiteral("筆"), this);
    bottom->addWidget(before);
    bottom->addWidget(m_count);
    bottom->addWidget(after);
    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("BtnClear"));
    clear->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    clear->setToolTip(QStringLiteral("重新選取"));
    clear->setFocusPolicy(Qt::StrongFocus);
    bottom->addWidget(clear);
    bottom->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("確定F3"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    auto* no = new QPushButton(QStringLiteral("取消Esc"), this);
    no->setObjectName(QStringLiteral("BtnCancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // would then press one of them.
    for (QPushButton* b : {ok, no}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        bottom->addWidget(b);
    }

    bindSearchPanel(m_panel, m_logic, this, [this](const std::function<void()>& step) { run(step); });
    connect(m_panel, &SearchPanel::fieldChoiceEnter, this, [this] { m_grid->setFocus(Qt::OtherFocusReason); });
    // Esc in the field choice is Esc anywhere here.
    connect(m_panel, &SearchPanel::fieldChoiceEscape, this, &QDialog::reject);
    // textEdited fires for typing but not for setText, so the texts written by follow and
    // refresh() do not start another type-ahead.
    connect(m_typeAhead, &QLineEdit::textEdited, this,
            [this](const QString& t) { run([&] { m_logic.typeAhead(t); }); });
    // The last row is selected after collecting: with 3 codes that is row 2, and with an empty
    // list it is -1, which selects nothing.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        run([&] { m_logic.collect(); });
        showCollected(int(m_logic.collectedCodes().size()) - 1);
    });
    connect(clear, &QToolButton::clicked, this, [this] {
        m_logic.clear();
        showCollected(-1);
    });
    connect(ok, &QPushButton::clicked, this, &TFrmgetdataMuti::confirm);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // The window context lets F3 confirm whichever control of this window has the focus.
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    f3->setContext(Qt::WindowShortcut);
    connect(f3, &QShortcut::activated, this, &TFrmgetdataMuti::confirm);

    RecordSetModel* model = m_grid->recordSetModel();
    // Keeps the panel and the type-ahead box on the current record. The box is left alone while it
    // has the focus, or the text being typed would be replaced by the code of the record it found.
    auto follow = [this] {
        m_panel->showNavigation(m_logic.navigation());
        if (!m_typeAhead->hasFocus())
            m_typeAhead->setText(m_logic.currentProdId());
    };
    connect(model, &RecordSetModel::cursorMoved, this, follow);
    connect(model, &RecordSetModel::dataSetStateChanged, this, follow);
    connect(model, &QAbstractItemModel::rowsInserted, this, follow);
    connect(model, &QAbstractItemModel::modelReset, this, [this, follow] {
        // The picker's columns in the picker's order, once the first read has made the fields.
        if (!m_columnsSet && m_logic.CDS_Query.fieldCount() > 0) {
            // Set before setColumns(), because the reset it causes enters this handler again. With
            // the flag still false, that inner call would set the columns again without end. The
            // inner call does the sizing and the follow step, so the outer one just returns.
            m_columnsSet = true;
            QStringList fields;
            // A picker column whose field the query does not have is left out.
            for (const PickerColumn& c : productPickerColumns())
                if (m_logic.CDS_Query.findField(c.field))
                    fields << c.field;
            m_grid->recordSetModel()->setColumns(fields);  // resets the model again, sized there
            return;
        }
        sizeColumns();
        follow();
    });
}

TFrmgetdataMuti::~TFrmgetdataMuti() = default;

void TFrmgetdataMuti::prepare()
{
    // A caller may run prepare() and later execute(); the logic is still opened just once.
    if (m_prepared)
        return;
    m_prepared = true;
    // run() already refreshes, but the field choice list is still empty then. The choices are
    // filled next, and the second refresh() below can select the current one.
    run([&] { m_logic.open(); });
    m_panel->showChoices(m_logic.fieldChoices());
    showCollected(-1);
    refresh();
    m_panel->searchEdit()->setFocus(Qt::OtherFocusReason);
}

bool TFrmgetdataMuti::execute()
{
    prepare();
    exec();
    // The answer comes from the logic, not from the result code of exec().
    return m_logic.chosen();
}

// Turns widths given in characters into pixels, held between 3 and 40 characters plus 12 pixels.
// With a 7 pixel character, a width of 10 gives 82, 60 gives 292 and 1 gives 33. Fields without a
// column in the model are skipped.
void TFrmgetdataMuti::sizeColumns()
{
    const int charWidth = m_grid->fontMetrics().averageCharWidth();
    RecordSetModel* model = m_grid->recordSetModel();
    for (const PickerColumn& c : productPickerColumns())
        if (int col = model->columnOfField(c.field); col >= 0)
            m_grid->setColumnWidth(col, qBound(3, c.width, 40) * charWidth + 12);
}

void TFrmgetdataMuti::refresh()
{
    m_panel->showState(m_logic.fieldChoice(), m_logic.matchMode(), m_logic.searchText());
    m_panel->showNavigation(m_logic.navigation());
    if (!m_typeAhead->hasFocus())
        m_typeAhead->setText(m_logic.currentProdId());
}

// Rebuilds the list and the count from the logic, then selects the given row; -1 leaves no row
// selected.
void TFrmgetdataMuti::showCollected(int selected)
{
    m_list->clear();
    m_list->addItems(m_logic.collectedCodes());
    m_list->setCurrentRow(selected);
    if (selected < 0)
        m_list->setCurrentItem(nullptr);
    m_count->setText(QString::number(m_logic.collectedCodes().size()));
}

void TFrmgetdataMuti::run(const std::function<void()>& step)
{
    // The same boundary as the window's commands: a refusal is silent, other errors are shown.
    runCommand(m_logic.ui(), step);
    // Runs after a refused or failed step too, so the controls show what the logic holds now and
    // not what the user tried.
    refresh();
}

void TFrmgetdataMuti::confirm()
{
    m_logic.confirm();
    // Set after the logic has confirmed and before the window closes, as done() reads it to decide
    // whether to cancel.
    m_confirmed = true;
    QDialog::done(QDialog::Accepted);
}

void TFrmgetdataMuti::done(int result)
{
    // Every way out but a confirm (Esc, "取消Esc", the close box) is a cancel.
    if (!m_confirmed)
        m_logic.cancel();
    // Once confirmed, the result stays Accepted even if a later call asks for another code.
    QDialog::done(m_confirmed ? QDialog::Accepted : result);
}

bool TFrmgetdataMuti::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == m_grid && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Enter is used up here, so the grid does not act on it as well. The newest code, at the
        // end of the list, becomes the selected one.
        run([&] { m_logic.collectAndNext(); });
        showCollected(int(m_logic.collectedCodes().size()) - 1);
        return true;
    }
    if (watched == m_list && key == Qt::Key_Delete) {
        // A list can have a current item that is not selected. Delete then removes nothing, but
        // the key is still used up.
        const int selected = m_list->currentItem() && m_list->currentItem()->isSelected() ? m_list->currentRow() : -1;
        // remove() answers with the row to select next, which showCollected() takes over.
        if (selected >= 0)
            showCollected(m_logic.remove(selected));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tovra::dialogs
