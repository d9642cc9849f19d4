/*
 * Puts a window around the lookup logic: a search panel above a stack of grids, with confirm and
 * cancel buttons below. Steps from the panel and the grids pass through run(), which executes them
 * and then redraws the panel from the logic's state. The logic decides which record set is on
 * show, and its callback leads to followShown(), which makes grids on demand and switches the
 * stack. The window only refers to the logic, which must outlive it.
 */
#include "dialogs/ui/lookup_dialog_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "dialogs/ui/search_panel.h"
#include "forms/base/command.h"
#include "platform/os/ui_port.h"
#include "platform/recordset/errors.h"
#include "platform/widgets/db_grid.h"

namespace tovra::dialogs {

namespace {

QPushButton* bottomButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in the search box could then
    // press one of them.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

TFrmgetdata::TFrmgetdata(LookupDialog& logic, QWidget* parent) : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("Frmgetdata"));
    setWindowTitle(QStringLiteral("資料查詢擷取"));
    resize(760, 480);

    auto* rows = new QVBoxLayout(this);
    m_panel = new SearchPanel(this);
    rows->addWidget(m_panel);
    m_grids = new QStackedWidget(this);
    rows->addWidget(m_grids, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* ok = bottomButton(QStringLiteral("BtnOk"), QStringLiteral("確定&Y"), this);
    auto* no = bottomButton(QStringLiteral("BtnCancel"), QStringLiteral("取消&C"), this);
    bottom->addWidget(ok);
    bottom->addWidget(no);
    rows->addLayout(bottom);

    bindSearchPanel(m_panel, m_logic, this, [this](const std::function<void()>& step) { run(step); });
    connect(m_panel, &SearchPanel::fieldChoiceEnter, this, [this] {
        // There is no grid until a record set has been shown, hence the null check.
        if (QTableView* g = grid())
            g->setFocus(Qt::OtherFocusReason);
    });
    connect(m_panel, &SearchPanel::fieldChoiceEscape, this, &TFrmgetdata::cancel);
    connect(ok, &QPushButton::clicked, this, &TFrmgetdata::confirm);
    connect(no, &QPushButton::clicked, this, &TFrmgetdata::cancel);

    m_logic.setOnShownChanged([this] { followShown(); });
}

// The callback captures this window, so it has to be taken out of the logic before the window is
// gone.
TFrmgetdata::~TFrmgetdata() { m_logic.setOnShownChanged({}); }

DbGrid* TFrmgetdata::makeGrid(RecordSet& rs)
{
    auto* g = new DbGrid(
        rs, {},
        [this](const std::function<void()>& step) {
            run(step);
            return true;
        },
        m_grids);
    // A list to pick from: nothing is typed into it, and a double click picks nothing either.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setAlternatingRowColors(true);
    g->setShowGrid(false);
    // The filter catches Enter in the grid, see eventFilter().
    g->installEventFilter(this);
    // The buttons depend on the cursor and on the rows present, so they are refreshed after moves,
    // state changes, resets and newly fetched rows alike.
    auto update = [this] { m_panel->showNavigation(m_logic.navigation()); };
    RecordSetModel* model = g->recordSetModel();
    connect(model, &RecordSetModel::cursorMoved, this, update);
    connect(model, &RecordSetModel::dataSetStateChanged, this, update);
    connect(model, &QAbstractItemModel::modelReset, this, update);
    connect(model, &QAbstractItemModel::rowsInserted, this, update);
    m_grids->addWidget(g);
    return g;
}

void TFrmgetdata::prepare()
{
    if (m_prepared)
        return;
    // Set before the logic opens, so a later execute() shows the window as it was left and reads
    // nothing again, even if this opening fails.
    m_prepared = true;
    run([&] { m_logic.open(); });
    // The choices are known only after the logic has opened, so the panel is filled here and not
    // in the constructor.
    m_panel->showChoices(m_logic.fieldChoices());
    // Covers an opening that did not trigger the callback; if it did, the existing grid is simply
    // selected again.
    followShown();
    refresh();
    m_panel->searchEdit()->setFocus(Qt::OtherFocusReason);
}

bool TFrmgetdata::execute()
{
    prepare();
    exec();
    return m_logic.chosen();
}

QTableView* TFrmgetdata::grid() const { return qobject_cast<QTableView*>(m_grids->currentWidget()); }

void TFrmgetdata::followShown()
{
    RecordSet* shown = m_logic.shown();
    DbGrid* target = nullptr;
    if (shown == &m_logic.CDS_Query) {
        if (!m_resultGrid) {
            m_resultGrid = makeGrid(m_logic.CDS_Query);
            m_resultGrid->setObjectName(QStringLiteral("DBGrid1Result"));
        }
        target = m_resultGrid;
    } else if (shown) {
        // The start list may be a different record set from last time. A grid is bound to one set
        // for life, so it is rebuilt when the address differs, while the result grid always serves
        // CDS_Query and is kept.
        if (!m_startGrid || &m_startGrid->recordSet() != shown) {
            delete m_startGrid;
            m_startGrid = makeGrid(*shown);
            m_startGrid->setObjectName(QStringLiteral("DBGrid1"));
        }
        target = m_startGrid;
    }
    if (!target)
        return;
    // Read before the switch, because the old grid loses the focus once it is hidden. Without
    // handing it on, keyboard use would break off whenever the list changes.
    const bool hadFocus = m_grids->currentWidget() && m_grids->currentWidget()->hasFocus();
    m_grids->setCurrentWidget(target);
    if (hadFocus)
        target->setFocus(Qt::OtherFocusReason);
    m_panel->showNavigation(m_logic.navigation());
}

void TFrmgetdata::refresh()
{
    m_panel->showState(m_logic.fieldChoice(), m_logic.matchMode(), m_logic.searchText());
    m_panel->showNavigation(m_logic.navigation());
}

void TFrmgetdata::run(const std::function<void()>& step)
{
    // The same boundary as the window's commands: a refusal is silent, other errors are shown.
    runCommand(m_logic.ui(), step);
    // A step may have changed the field, mode or text in the logic, so the panel is set from there
    // rather than trusted to match.
    refresh();
}

void TFrmgetdata::confirm()
{
    m_logic.confirm();
    // Calls the base class directly, since the logic has already been told; the override below
    // serves the ways out that have not told it. Without a choice the result is Rejected.
    QDialog::done(m_logic.chosen() ? QDialog::Accepted : QDialog::Rejected);
}

void TFrmgetdata::cancel()
{
    m_logic.cancel();
    QDialog::done(QDialog::Rejected);
}

void TFrmgetdata::done(int result)
{
    // The close box and any other way out that is not a confirm is a cancel.
    if (!m_logic.isClosed())
        m_logic.cancel();
    // A choice already made in the logic outweighs the result passed in.
    QDialog::done(m_logic.chosen() ? QDialog::Accepted : result);
}

bool TFrmgetdata::eventFilter(QObject* watched, QEvent* event)
{
    // Return and the keypad's Enter both confirm, but only from the grid on top. Answering true
    // keeps the key from the grid itself.
    if (event->type() == QEvent::KeyPress && watched == grid()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmgetdata::keyPressEvent(QKeyEvent* event)
{
    // Esc closes only from the field choice; elsewhere it is not a way out of this dialog.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would reject on Esc; accepting the event here also stops it from travelling on
        // to a parent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tovra::dialogs
