#include "bill/ui/form_tovra_bill.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "bill/bill_form.h"
#include "bill/browse.h"
#include "bill/ui/month_report_bindings.h"
#include "bill/ui/panels.h"
#include "bill/ui/side_action_bindings.h"
#include "bill/ui/window_keys.h"
#include "forms/base/command.h"
#include "platform/widgets/db_controls.h"
#include "platform/widgets/db_grid.h"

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
    m_keys = std::make_unique<WindowKeys>(
        this, *m_form, [this](const std::function<void()>& c) { return run(c); },
        WindowKeys::Controls{m_grid, m_memo, m_maskEdit1});
    buildTimers();
    bindForm();
    bindSideActions(*m_form, this, *m_keys);
    bindBrowsing(this, *m_form, m_grid, [this](const std::function<void()>& c) { return run(c); });
    m_companionFeed = std::make_unique<CompanionFeed>(*m_form, this,
                                                      [this](const std::function<void()>& c) { return run(c); });
    m_monthReports = std::make_unique<MonthReportBindings>(this, *m_form);
    if (auto* monthMenu = findChild<QMenu*>(QStringLiteral("bsSkinPopupMenu2")))
        m_monthReports->addMenuItems(monthMenu);
    m_providerCaption->installEventFilter(this);
    resize(1260, 740);
}

TFormTovraBill::~TFormTovraBill()
{
    FormDestroy();
    m_form->disconnect(this);
    // The controls watch the bill's record sets: they go before the logic that owns those, and
    // their keys and mouse are watched until they have gone.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    m_monthReports.reset();
    m_companionFeed.reset();
    m_keys.reset();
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
    pages->addTab(buildVoucherPage(*m_form), QStringLiteral("傳票資料"));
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

void TFormTovraBill::buildTimers()
{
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
    m_programs = std::make_unique<DetachedProgramStarter>(
        [this](const ProgramLaunch&) {
            if (m_keys)
                m_keys->programEnded();
        },
        this);
    m_programWindows = std::make_unique<LazySystemWindowFinder>();
    f.externalPrograms().setPrograms(*m_programs, *m_programWindows);
    f.periodGuards().setPrograms(*m_programs, *m_programWindows);
    connect(&f, &bill::BillForm::modelChanged, this, &TFormTovraBill::showModel);
    connect(&f, &BaseDataForm::toolbarChanged, this, &TFormTovraBill::refreshToolbar);
    connect(&f, &BaseDataForm::stateLineChanged, m_stateLine, &QLabel::setText);
    connect(&f, &BaseDataForm::startTimer1, m_timer1, qOverload<int>(&QTimer::start));
    connect(&f.lineEntry(), &bill::LineEntry::timer2Requested, m_timer2, qOverload<>(&QTimer::start));
    // A clerk scanning looks at the goods: an alert of a line is heard, and its row shows red
    // (amber for a cost that slipped) for a moment.
    m_alertTimer = new QTimer(this);
    m_alertTimer->setSingleShot(true);
    m_alertTimer->setInterval(1500);
    connect(m_alertTimer, &QTimer::timeout, this, [this] { m_grid->recordSetModel()->flashRow(-1, {}); });
    connect(&f.lineEntry(), &bill::LineEntry::lineAlert, this, [this](bill::LineAlert alert) {
        QApplication::beep();
        const QColor colour = alert == bill::LineAlert::CostSlip ? QColor(255, 191, 0) : QColor(255, 110, 110);
        m_grid->recordSetModel()->flashRow(m_form->records().CDS_InstorageSub.currentRow(), colour);
        m_alertTimer->start();
    });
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

void TFormTovraBill::pressButton(ToolButton button)
{
    if (m_keys->readyFor(button))
        m_form->command(QString::fromLatin1(toolButton(button).objectName));
}

bool TFormTovraBill::startUp(HeaderDisplay display)
{
    bill::BillBrowse& browse = m_form->browse();
    browse.holdDisplay(display == HeaderDisplay::AfterFirstPaint);
    bool shown = false;
    try {
        shown = m_form->FormShow();
    } catch (...) {
        browse.holdDisplay(false);
        throw;
    }
    browse.holdDisplay(false);
    m_displayAfterPaint = display == HeaderDisplay::AfterFirstPaint;
    m_qtUi.setScanGap(qint64(m_form->settings().SCAN_GAP_MS));
    return shown;
}

void TFormTovraBill::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!std::exchange(m_displayAfterPaint, false))
        return;
    // Queued: after this paint has reached the screen. By then the host may have closed the
    // window, or the engine its attachments as the program ends: then nothing is read or said.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_closingForHost || m_closed)
                return;
            run([this] { m_form->browse().showDueDisplay(); });
        },
        Qt::QueuedConnection);
}

bool TFormTovraBill::eventFilter(QObject* watched, QEvent* event)
{
    // Closed for the host, a dialog of the window that still comes up (one that asks through
    // no port of the window) ends as soon as its loop runs.
    if (m_closingForHost && event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && isAncestorOf(dialog))
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_providerCaption) {
        m_form->command(QStringLiteral("bsSkinStdLabel3DblClick"));
        return true;
    }
    return false;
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

void TFormTovraBill::bsSkinDBGrid1EditButtonClick(const QString& fieldName)
{
    // What was typed into the cell reaches the line first: the barcode update writes the
    // barcode the clerk just typed, the price update starts from the price in the cell.
    if (!m_grid->commitEditor())
        return;
    bill::LineMenus::CellMenu menu = bill::LineMenus::CellMenu::None;
    if (!run([&] { menu = m_form->lineMenus().bsSkinDBGrid1EditButtonClick(fieldName); }))
        return;
    if (menu == bill::LineMenus::CellMenu::Unit)
        showPopupUnit();
    else if (menu == bill::LineMenus::CellMenu::Code)
        if (auto* codeMenu = findChild<QMenu*>(QStringLiteral("bsSkinPopupMenuCode")))
            codeMenu->popup(cellMenuPlace());
}

QPoint TFormTovraBill::cellMenuPlace() const
{
    // At the mouse when the cell's button was clicked; pressed by Ctrl+Enter, under the cell.
    const QPoint mouse = QCursor::pos();
    QWidget* cells = m_grid->viewport();
    if (cells->rect().contains(cells->mapFromGlobal(mouse)))
        return mouse;
    return cells->mapToGlobal(m_grid->visualRect(m_grid->currentIndex()).bottomLeft());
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
    m_popupUnit->popup(cellMenuPlace());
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
    if (m_closingForHost && m_closed) {
        event->accept();
        return;
    }
    // A bill being edited would go with the window: the clerk says whether to close first.
    bool close = true;
    if (!m_closingForHost)
        run([&] { close = m_form->mayClose(); });
    if (!close) {
        event->ignore();
        return;
    }
    FormClose();
    m_closed = true;
    event->accept();
    emit closed();
}

void TFormTovraBill::closeForHost()
{
    if (m_closingForHost)
        return;
    m_closingForHost = true;
    // The boxes first, so that the close handler's own report (a settings file that cannot be
    // written) waits for nobody either; it still reaches the log.
    endOpenBoxes();
    qApp->installEventFilter(this);
    close();
}

void TFormTovraBill::endOpenBoxes()
{
    QList<QDialog*> open;
    for (QDialog* dialog : findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            open.append(dialog);
    for (QDialog* dialog : open) {
        ++m_boxesLeaving;
        connect(dialog, &QObject::destroyed, this, &TFormTovraBill::boxGone);
    }
    m_qtUi.answerNothingMore();
    m_dialogs.refuseAll();
    for (QDialog* dialog : open)
        dialog->reject();
    for (QMenu* menu : findChildren<QMenu*>())
        if (menu->isVisible())
            menu->close();
}

void TFormTovraBill::boxGone()
{
    if (--m_boxesLeaving == 0)
        if (auto done = std::exchange(m_whenBoxesGone, nullptr))
            done();
}

void TFormTovraBill::whenBoxesGone(std::function<void()> done)
{
    if (m_boxesLeaving == 0)
        done();
    else
        m_whenBoxesGone = std::move(done);
}

void TFormTovraBill::FormClose()
{
    // A settings file that cannot be written is reported; the window closes all the same. Closed
    // for the host, the bill being entered stays in its draft.
    run([this] { m_form->FormClose(m_closingForHost); });
}

void TFormTovraBill::FormDestroy()
{
    if (auto notify = std::exchange(m_destroyNotify, nullptr))
        notify(this);
}

}  // namespace tovra
