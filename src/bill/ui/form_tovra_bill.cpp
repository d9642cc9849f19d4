#include "bill/ui/form_tovra_bill.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "bill/bill_form.h"
#include "bill/ui/panels.h"
#include "forms/base/command.h"
#include "platform/widgets/db_controls.h"
#include "platform/widgets/db_grid.h"
#include "platform/widgets/keyboard_focus.h"

namespace tovra {

TFormTovraBill::TFormTovraBill(const QString& hostFolder, QWidget* parent) : TFormTovraBill(hostFolder, nullptr, parent)
{
}

TFormTovraBill::TFormTovraBill(const QString& hostFolder, Ui& ui, QWidget* parent)
    : TFormTovraBill(hostFolder, &ui, parent)
{
}

TFormTovraBill::TFormTovraBill(const QString& hostFolder, Ui* ui, QWidget* parent)
    : QWidget(parent)
    , m_hostFolder(hostFolder)
    , m_qtUi(this)
    , m_ui(ui ? *ui : static_cast<Ui&>(m_qtUi))
    , m_connections(bill::BillConnections::fromHostFolder(hostFolder))
    , m_form(std::make_unique<bill::BillForm>(hostFolder, m_ui, m_connections))
{
    setObjectName(QString::fromLatin1(bill::BillForm::kFormName));
    setWindowTitle(QStringLiteral("進貨作業"));
    m_form->setDialogs(&m_dialogs);
    // A scripted run hears the price and history dialogs' messages too.
    m_dialogs.setUi(ui);
    m_form->FormCreate();

    buildLayout();
    buildActions();
    bindForm();
    bindSideActions();
    bindBrowsing(this, *m_form, m_grid, [this](const std::function<void()>& c) { return run(c); });
    qApp->installEventFilter(this);
    // The function keys are the clerk's main tool: whenever this window is the active one, the
    // keyboard is in it, also after a message box and without a window manager to hand it back.
    holdKeyboardFocus(this);
    resize(1260, 740);
}

TFormTovraBill::~TFormTovraBill()
{
    FormDestroy();
    m_form->disconnect(this);
    // The controls watch the bill's record sets: they go before the logic that owns those.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

bool TFormTovraBill::run(const std::function<void()>& command) { return runCommand(m_ui, command); }

// ---- layout: the panels are built in their own files (panels.h)

void TFormTovraBill::buildLayout()
{
    const PanelContext ctx{*m_form, [this](const std::function<void()>& c) { return run(c); }, this};
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 2);
    main->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    m_toolButtons = buildToolbar(ctx, top);
    for (const auto& [id, button] : m_toolButtons)
        connect(button, &QToolButton::clicked, this, [this, id = id] { pressButton(id); });
    m_monthLabel = buildTopPanel(ctx, top);
    main->addLayout(top);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("bsSkinPageControl1"));
    pages->tabBar()->setFocusPolicy(Qt::NoFocus);
    pages->addTab(buildBasicPage(ctx), QStringLiteral("基本模式(&X)"));
    auto* quick = new QWidget(pages);
    quick->setObjectName(QStringLiteral("TabSheet2"));
    pages->addTab(quick, QStringLiteral("便捷模式(&Y)"));
    pages->addTab(buildVoucherPage(), QStringLiteral("傳票資料"));
    main->addWidget(pages, 1);

    m_stateLine = new QLabel(this);
    m_stateLine->setObjectName(QStringLiteral("bsSkinStatusPanel1"));
    m_stateLine->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_stateLine->setContentsMargins(4, 1, 4, 1);
    main->addWidget(m_stateLine);
}

QWidget* TFormTovraBill::buildBasicPage(const PanelContext& ctx)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    const HeaderPanel header = buildHeaderPanel(ctx, page, layout);
    m_maskEdit1 = header.MaskEdit1;
    m_stockCombo = header.bsSkinDBComboBox1;
    m_pdtButton = header.bsSkinButton1;
    m_copyButton = header.bsSkinButton2;
    m_shipTo = header.bsSkinGroupBox1;
    m_projectName = header.bsSkinEdit1;
    m_providerCaption = header.bsSkinStdLabel3;
    // The ship-to group is checked by the arrival mode alone: a click on its box changes nothing.
    connect(m_shipTo, &QGroupBox::clicked, this,
            [this] { m_shipTo->setChecked(m_form->model().bsSkinGroupBox1Checked); });

    const LinesPanel lines = buildLinesPanel(ctx, page, layout);
    m_grid = lines.bsSkinDBGrid1;
    m_popupUnit = lines.PopupUnit;
    // The lines take typing only while the bill itself is being edited: opening a cell puts the
    // line into editing, where the lines' guard refuses it with its message.
    m_grid->setCanEdit([this] { return beginLineEdit(); });
    connect(m_grid, &DbGrid::ellipsisClicked, this,
            [this](int, const QString& fieldName) { bsSkinDBGrid1EditButtonClick(fieldName); });
    // A line whose cost per base unit slipped by a unit (a carton keyed as a piece) shows it in
    // its price cell, without a dialog; the hint reads only the line.
    m_grid->recordSetModel()->setCellMark(
        QStringLiteral("V_PRICE"), [this](int row) { return m_form->lineEntry().costSlipHint(row); },
        QColor(255, 200, 120));

    const FooterPanel footer = buildFooterPanel(ctx, page, layout);
    m_memo = footer.bsSkinDBMemo1;
    m_maskEdit2 = footer.MaskEdit2;
    m_label2 = footer.Label2;
    m_pidClass = footer.bsSkinRadioGroup1;
    m_accCheck = footer.CheckBox1;
    m_subgridCombo = footer.bsSkinComboBox1;
    return page;
}

void TFormTovraBill::buildActions()
{
    // The toolbar's function keys run the button's command whether or not it is enabled.
    for (const ToolButtonInfo& info : toolButtons()) {
        if (!info.functionKey)
            continue;
        auto* a = new QAction(QString::fromUtf8(info.caption), this);
        a->setObjectName(QString::fromLatin1(info.actionName));
        a->setShortcut(QKeySequence(Qt::Key_F1 + info.functionKey - 1));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const int key = info.functionKey;
        connect(a, &QAction::triggered, this, [this, key] { pressKey(key); });
        addAction(a);
    }
    const std::pair<const char*, QKeySequence> list2[5] = {{"BarCodePrint", QKeySequence(Qt::CTRL | Qt::Key_P)},
                                                           {"Pelmar", QKeySequence(Qt::CTRL | Qt::Key_R)},
                                                           {"Action3", QKeySequence(Qt::CTRL | Qt::Key_F)},
                                                           {"Action4", QKeySequence(Qt::CTRL | Qt::Key_W)},
                                                           {"Action5", QKeySequence(Qt::CTRL | Qt::Key_F1)}};
    for (int i = 0; i < 5; ++i) {
        auto* a = new QAction(QString::fromLatin1(list2[i].first), this);
        a->setObjectName(QStringLiteral("Action%1").arg(i + 1));
        a->setShortcut(list2[i].second);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        if (i == 4)
            connect(a, &QAction::triggered, this, [this] { Action5Execute(); });
    }
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, [this] { run([this] { m_form->Timer1Timer(); }); });
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(50);
    // Once per request: the deferred code assignment after a product was created runs when the
    // code rule that created it has long returned.
    m_timer2->setSingleShot(true);
    connect(m_timer2, &QTimer::timeout, this, [this] { m_form->lineEntry().Timer2Timer(); });
}

// ---- bindings to the logic

void TFormTovraBill::bindForm()
{
    bill::BillForm& f = *m_form;
    connect(&f, &bill::BillForm::modelChanged, this, &TFormTovraBill::showModel);
    connect(&f, &BaseDataForm::toolbarChanged, this, &TFormTovraBill::refreshToolbar);
    connect(&f, &BaseDataForm::stateLineChanged, m_stateLine, &QLabel::setText);
    connect(&f, &BaseDataForm::startTimer1, m_timer1, qOverload<int>(&QTimer::start));
    connect(&f.lineEntry(), &bill::LineEntry::timer2Requested, m_timer2, qOverload<>(&QTimer::start));
    connect(&f, &BaseDataForm::minimizeRequested, this, [this] { closingWindow()->showMinimized(); });
    // Queued: the close comes from inside a command of this window.
    connect(
        &f, &BaseDataForm::closeRequested, this, [this] { closingWindow()->close(); }, Qt::QueuedConnection);
    m_stateLine->setText(f.stateLine());
    showModel();
    refreshToolbar();
}

QWidget* TFormTovraBill::closingWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void TFormTovraBill::showModel()
{
    const bill::BillForm::Model& m = m_form->model();
    setWindowTitle(m.caption.isEmpty() ? QStringLiteral("進貨作業") : m.caption);
    m_monthLabel->setText(m.bsSkinStdLabel15.isEmpty() ? QStringLiteral("YYYY/MM") : m.bsSkinStdLabel15);
    if (m_stockCombo->items() != m.bsSkinDBComboBox1)
        m_stockCombo->setItems(m.bsSkinDBComboBox1);
    if (QAbstractButton* b = m_pidClass->button(m.bsSkinRadioGroup1))
        b->setChecked(true);
    QStringList titles;
    for (int i = 0; i < m_subgridCombo->count(); ++i)
        titles << m_subgridCombo->itemText(i);
    if (titles != m.bsSkinComboBox1Items) {
        m_subgridCombo->clear();
        m_subgridCombo->addItems(m.bsSkinComboBox1Items);
    }
    m_subgridCombo->setCurrentIndex(m.bsSkinComboBox1);
    m_accCheck->setEnabled(m.CheckBox1Enabled);
    m_accCheck->setChecked(m.CheckBox1Checked);
    m_pdtButton->setEnabled(m.bsSkinButton1Enabled);
    if (m_maskEdit1->text() != m.MaskEdit1)
        m_maskEdit1->setText(m.MaskEdit1);
    if (m_maskEdit2->text() != m.MaskEdit2)
        m_maskEdit2->setText(m.MaskEdit2);
    m_label2->setText(m.Label2);
    m_copyButton->setEnabled(m.bsSkinButton2Enabled);
    m_shipTo->setChecked(m.bsSkinGroupBox1Checked);
    if (m_projectName->text() != m.bsSkinEdit1)
        m_projectName->setText(m.bsSkinEdit1);
}

void TFormTovraBill::refreshToolbar()
{
    const bill::CommandTable& commands = m_form->commands();
    for (const auto& [id, button] : m_toolButtons)
        button->setEnabled(commands.enabled(button->objectName()));
}

bool TFormTovraBill::commitPending()
{
    if (m_grid && !m_grid->commitEditor())
        return false;
    if (FieldBinding* b = FieldBinding::of(QApplication::focusWidget()))
        return b->commit();
    return true;
}

namespace {

// Commands that finish the record hand over the text being typed first, as a post does;
// cancelling, deleting and closing drop it.
bool takesPendingText(ToolButton b)
{
    return b != ToolButton::Cancel && b != ToolButton::Delete && b != ToolButton::Close && b != ToolButton::Search &&
        b != ToolButton::Print;
}

}  // namespace

void TFormTovraBill::pressButton(ToolButton button)
{
    if (takesPendingText(button) && !commitPending())
        return;
    m_form->command(QString::fromLatin1(toolButton(button).objectName));
}

void TFormTovraBill::pressKey(int functionKey)
{
    const ToolButtonInfo* info = toolButtonForKey(functionKey);
    if (info && takesPendingText(info->id) && !commitPending())
        return;
    m_form->command(QStringLiteral("F%1").arg(functionKey));
}

bool TFormTovraBill::startUp() { return m_form->FormShow(); }

// ---- keys

namespace {

// The end of a code as the line grid takes it: Return, the keypad's Enter, and a Linefeed,
// which some scanners (and xdotool typing "\n") send instead of a carriage return: it arrives
// as the bare character or as Ctrl+J.
bool isLineEnd(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
        return true;
    if (mods & Qt::AltModifier)
        return false;
    return e->text() == QLatin1String("\n") || (e->key() == Qt::Key_J && mods == Qt::ControlModifier);
}

// The header boxes that take their Enter from the grid keys' rule.
const QSet<QString>& gridKeyHeaderBoxes()
{
    static const QSet<QString> names{QStringLiteral("bsSkinDBEdit3"), QStringLiteral("wwDBLookupCombo3"),
                                     QStringLiteral("bsSkinDBEdit5"), QStringLiteral("bsSkinDBEdit6"),
                                     QStringLiteral("bsSkinDBEdit7")};
    return names;
}

// The boxes in which Esc goes back to the previous control: those of BILL_DATE, MASTERBILLID,
// PROVIDER_ID, PROVIDER_NAME, STOCK_ID, SOURCEID, PROJ_ID, DEP_NO, INVOICE_NUM, ACC_DATE and
// TOTAL_DISCOUNT2, and the two date entries.
const QSet<QString>& escapeBackBoxes()
{
    static const QSet<QString> names{QStringLiteral("bsSkinDBDateEdit1"),
                                     QStringLiteral("bsSkinDBEdit1"),
                                     QStringLiteral("wwDBLookupCombo1"),
                                     QStringLiteral("bsSkinDBEdit2"),
                                     QStringLiteral("bsSkinDBComboBox1"),
                                     QStringLiteral("bsSkinDBComboBox2"),
                                     QStringLiteral("bsSkinDBButtonEdit1"),
                                     QStringLiteral("wwDBLookupCombo2"),
                                     QStringLiteral("bsSkinDBEdit11"),
                                     QStringLiteral("bsSkinDBDateEdit2"),
                                     QStringLiteral("bsSkinDBEdit15"),
                                     QStringLiteral("MaskEdit1"),
                                     QStringLiteral("MaskEdit2")};
    return names;
}

// The component a widget belongs to: itself or the nearest parent below `top` named in `names`.
QString componentIn(QWidget* w, const QWidget* top, const QSet<QString>& names)
{
    for (; w && w != top; w = w->parentWidget())
        if (names.contains(w->objectName()))
            return w->objectName();
    return {};
}

}  // namespace

bool TFormTovraBill::moveFocusOnEnter(QWidget* from, bool forward)
{
    // Next (or previous) in tab order among this window's controls that take the keyboard.
    QWidget* w = from;
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return false;
        if (!isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
            w->focusProxy())
            continue;
        // A radio group is one stop: its checked button, or its first when none is checked.
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->group()) {
            QAbstractButton* stop = radio->group()->checkedButton();
            if (!stop)
                stop = radio->group()->buttons().value(0);
            if (stop != radio)
                continue;
        }
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool TFormTovraBill::eventFilter(QObject* watched, QEvent* event)
{
    companionFeed(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_providerCaption) {
        m_form->command(QStringLiteral("bsSkinStdLabel3DblClick"));
        return true;
    }
    if (event->type() == QEvent::FocusOut && watched == m_maskEdit1) {
        // Only where the clerk moves on inside the window: a message box or a menu taking the
        // keyboard for a moment is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            MaskEdit1Exit();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The line grid's keys, where they start: the grid itself or the editor of its cell.
    if (auto* w = qobject_cast<QWidget*>(watched); w && m_grid && (w == m_grid || m_grid->isAncestorOf(w))) {
        QWidget* focus = QApplication::focusWidget();
        if (w == focus)
            return bsSkinDBGrid1KeyPress(key);
        // Enter and Tab never travel up from where the keyboard is in the grid (the line above
        // uses them up), so one reaching the grid, its viewport or a cell closed meanwhile was
        // aimed there before the entry moved on: a scanner's burst. It acts where the entry is
        // now; the grid hands on the characters of such a burst itself.
        const bool enterOrTab = isLineEnd(key) ||
            (key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
        if (enterOrTab && focus && (focus == m_grid || m_grid->isAncestorOf(focus)))
            return bsSkinDBGrid1KeyPress(key);
        return false;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Escape)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !isAncestorOf(w) || w->window() != window())
        return false;
    // In the lines and in the note, Enter keeps its own meaning.
    if (w == m_grid || m_grid->isAncestorOf(w) || w == m_memo || m_memo->isAncestorOf(w))
        return false;
    // Only where the key starts: a key a control passes on to its parents (the grid does) is
    // not typed into those.
    if (w != QApplication::focusWidget())
        return false;
    return headerKeyPress(w, key);
}

bool TFormTovraBill::headerKeyPress(QWidget* w, QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* from = w;
    while (from->focusProxy())
        from = from->focusProxy();
    if (!componentIn(w, this, gridKeyHeaderBoxes()).isEmpty()) {
        if (!enter)
            return false;
        bill::GridKeyInput in;
        in.source = bill::GridKeySource::HeaderBox;
        in.key = bill::GridKey::Enter;
        if (bill::GridKeyMove(in).focusNext)
            moveFocusOnEnter(from);
        return true;
    }
    if (!enter) {
        if (componentIn(w, this, escapeBackBoxes()).isEmpty())
            return false;
        // Esc in a box with typing not yet handed over takes the typing back first.
        if (FieldBinding* b = FieldBinding::of(w); b && b->isDirty())
            return false;
        moveFocusOnEnter(from, false);
        return true;
    }
    moveFocusOnEnter(from);
    return true;
}

void TFormTovraBill::MaskEdit1Exit()
{
    if (m_leavingMaskEdit1)
        return;
    m_leavingMaskEdit1 = true;
    const bool ok = m_form->command(QStringLiteral("MaskEdit1Exit"));
    m_leavingMaskEdit1 = false;
    // Refused: the entry keeps the keyboard. Queued, as the focus is still on its way out.
    if (!ok)
        QMetaObject::invokeMethod(
            this, [this] { m_maskEdit1->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void TFormTovraBill::Action5Execute()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    if (focus == m_grid || m_grid->isAncestorOf(focus)) {
        m_form->command(QStringLiteral("Action5Grid"));
        return;
    }
    static const QSet<QString> combos{QStringLiteral("wwDBLookupCombo1"), QStringLiteral("wwDBLookupCombo2"),
                                      QStringLiteral("wwDBLookupCombo3")};
    if (!componentIn(focus, this, combos).isEmpty())
        m_form->command(QStringLiteral("Action5Header"));
}

// ---- the lines

bool TFormTovraBill::beginLineEdit()
{
    RecordSet& lines = m_form->records().CDS_InstorageSub;
    return run([&lines] {
        if (lines.isActive() && !lines.isEditing())
            lines.edit();
    });
}

bool TFormTovraBill::bsSkinDBGrid1KeyPress(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    bill::GridKey key = bill::GridKey::Other;
    if (isLineEnd(event))
        key = bill::GridKey::Enter;
    else if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier)
        key = bill::GridKey::Tab;
    else if (event->key() == Qt::Key_Down && mods == Qt::NoModifier)
        key = bill::GridKey::Down;
    else if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier)
        key = bill::GridKey::Insert;
    else if (event->text().isEmpty() || !event->text().at(0).isPrint() ||
             (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return false;  // movement and command keys keep their own meaning

    const bool typed = key == bill::GridKey::Other;
    // A key typed into an open cell is typing, whatever the column.
    if (typed && m_grid->isEditingCell())
        return false;
    const QModelIndex current = m_grid->currentIndex();
    const QString column = current.isValid() ? current.data(RecordSetModel::FieldNameRole).toString() : QString();
    bill::GridKeys& keys = m_form->gridKeys();
    const int lastInput = m_form->model().bsSkinComboBox1;
    // A key typed before the last input column opens the cell as usual, and Down short of the
    // last line is the grid's own move.
    if ((typed || key == bill::GridKey::Down) && keys.plannedMove(key, column, lastInput) == bill::GridMove{})
        return false;
    // What was typed into the cell is handed over first; a refused value keeps the entry there.
    if (!m_grid->commitEditor())
        return true;
    bill::GridMove move;
    // A refusal (the edit guard while the bill is only viewed) has spoken: the key is used up.
    if (!run([&] { move = keys.bsSkinDBGrid1KeyPress(key, column, lastInput); }))
        return true;
    const int row = m_form->records().CDS_InstorageSub.currentRow();
    const int col = move.column.isEmpty() ? m_grid->currentIndex().column()
                                          : m_grid->recordSetModel()->columnOfField(move.column);
    if (row < 0 || col < 0)
        return true;
    const QModelIndex target = m_grid->model()->index(row, col);
    m_grid->setCurrentIndex(target);
    // A new line's code opens at once, in this same key press: the keys a scanner sends on find
    // it open, with nothing in between that could take them elsewhere.
    if (move.openCell && !m_grid->isEditingCell())
        m_grid->edit(target);
    if (move.typeKey) {
        if (QWidget* editor = m_grid->cellEditor())
            QCoreApplication::sendEvent(editor, event);
    }
    return true;
}

void TFormTovraBill::bsSkinDBGrid1EditButtonClick(const QString& fieldName)
{
    // What was typed into the cell reaches the line first: the barcode update writes the
    // barcode the clerk just typed, the price update starts from the price in the cell.
    if (!m_grid->commitEditor())
        return;
    bill::SideActions::CellMenu menu = bill::SideActions::CellMenu::None;
    if (!run([&] { menu = m_form->sideActions().bsSkinDBGrid1EditButtonClick(fieldName); }))
        return;
    if (menu == bill::SideActions::CellMenu::Unit)
        showPopupUnit();
    else if (menu == bill::SideActions::CellMenu::Code)
        if (auto* codeMenu = findChild<QMenu*>(QStringLiteral("bsSkinPopupMenuCode")))
            codeMenu->popup(QCursor::pos());
}

void TFormTovraBill::showPopupUnit()
{
    bill::UnitMenu& menu = m_form->unitMenu();
    if (!run([&menu] { menu.setPopupUnitFromLine(); }))
        return;
    const QList<QAction*> items = m_popupUnit->actions();
    for (int i = 0; i < 3 && i < items.size(); ++i) {
        items[i]->setText(menu.popupUnitCaptions()[size_t(i)]);
        items[i]->setEnabled(m_form->commands().enabled(items[i]->objectName()));
    }
    // The cell's editor goes, so that the cell shows the unit chosen.
    m_grid->commitEditor();
    m_popupUnit->popup(QCursor::pos());
}

// ---- close and destroy

void TFormTovraBill::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Inside the host's MDI area the window starts as large as fits there, at its place.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (m_fitted || !sub || !sub->mdiArea())
        return;
    m_fitted = true;
    const QSize room = sub->mdiArea()->viewport()->size() - QSize(sub->x() + 10, sub->y() + 10);
    sub->resize(room.boundedTo(QSize(1280, 800)).expandedTo(sub->minimumSizeHint()));
}

void TFormTovraBill::closeEvent(QCloseEvent* event)
{
    // A bill being edited would go with the window: the clerk says whether to close first.
    bool close = true;
    if (!m_closingForHost)
        run([&] { close = m_form->mayClose(); });
    if (!close) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    emit closed();
}

void TFormTovraBill::closeForHost()
{
    m_closingForHost = true;
    close();
    m_closingForHost = false;
}

void TFormTovraBill::FormClose()
{
    // A settings file that cannot be written is reported; the window closes all the same.
    run([this] { m_form->FormClose(); });
}

void TFormTovraBill::FormDestroy()
{
    if (auto notify = std::exchange(m_destroyNotify, nullptr))
        notify(this);
}

// ---- external programs, imports and the companion feed

void TFormTovraBill::bindSideActions()
{
    // Each runs its command of the table by the component name it is known by.
    const auto command = [this](const QString& name) { return [this, name] { m_form->command(name); }; };
    for (const char* name : {"Action1", "Action2", "N9", "MenuItem3"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name)))
            connect(a, &QAction::triggered, this, command(QString::fromLatin1(name)));
    if (auto* b = findChild<QAbstractButton*>(QStringLiteral("SpeedButton4")))
        connect(b, &QAbstractButton::clicked, this, command(QStringLiteral("SpeedButton4")));
    connect(m_pdtButton, &QAbstractButton::clicked, this, command(QStringLiteral("bsSkinButton1")));

    // The side actions: the code and line menus, the top panel's menu, Ctrl+W, the project
    // pick, the accounts-date change and the bill copy. What is being typed into the grid or
    // a box is handed over first, as a record command does.
    const auto committed = [this](const QString& name) {
        return [this, name] {
            if (commitPending())
                m_form->command(name);
        };
    };
    for (const char* name : {"MenuItem1", "MenuItem2", "N1", "N10", "Action4", "bsSkinDBButtonEdit1Button"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name)))
            connect(a, &QAction::triggered, this, committed(QString::fromLatin1(name)));
    // Deleting and cancelling drop what is being typed.
    for (const char* name : {"N2", "N3"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name)))
            connect(a, &QAction::triggered, this, command(QString::fromLatin1(name)));
    // The bill copy copies the bill as shown; the accounts-date change reads the box's text
    // itself, since handing it to the field would start editing the bill.
    for (const char* name : {"bsSkinButton2", "SpeedButton5"})
        if (auto* b = findChild<QAbstractButton*>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, command(QString::fromLatin1(name)));
    if (auto* accDate = findChild<QLineEdit*>(QStringLiteral("bsSkinDBDateEdit2")))
        m_form->sideActions().setShownAccountsDate([accDate] { return accDate->text(); });
    if (auto* copy = findChild<QAbstractButton*>(QStringLiteral("bsSkinButton2"))) {
        const auto follow = [this, copy] {
            copy->setEnabled(m_form->commands().enabled(QStringLiteral("bsSkinButton2")));
        };
        connect(m_form.get(), &bill::BillForm::modelChanged, copy, follow);
        follow();
    }

    m_topPanel = findChild<QWidget*>(QStringLiteral("bsSkinPanel1"));
    if (m_topPanel)
        m_topPanel->setMouseTracking(true);
    m_closeButton = findChild<QWidget*>(QString::fromLatin1(toolButton(ToolButton::Close).objectName));
}

void TFormTovraBill::companionFeed(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::Enter && type != QEvent::MouseButtonPress)
        return;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return;
    bill::ExternalPrograms& programs = m_form->externalPrograms();
    if (type == QEvent::MouseButtonPress) {
        if (w == m_closeButton)
            run([&programs] { programs.SpeedButtonNMouseDown(); });
        return;
    }
    if (!m_topPanel || (w != m_topPanel && !m_topPanel->isAncestorOf(w)))
        return;
    // Every move would rewrite the clipboard for each pixel; a few times a second is as good.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (type == QEvent::MouseMove && now - m_lastPanelFeed < 250)
        return;
    m_lastPanelFeed = now;
    run([&programs] { programs.bsSkinPanel1MouseMove(); });
}

}  // namespace tovra
