#include "bill/ui/form_tovra_bill.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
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

#include "bill/bill_fields.h"
#include "bill/bill_form.h"
#include "forms/base/command.h"
#include "platform/widgets/db_controls.h"
#include "platform/widgets/db_grid.h"

namespace tovra {

namespace {

const char* const kMonthItems[12] = {"N011", "N021", "N031", "N01", "N051", "N061",
                                     "N071", "N072", "N091", "N101", "N111", "N121"};

QLabel* caption(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The style's small picture, not its full icon: the icon decodes every size it has each time it
// is asked for, the picture comes from the process's pixmap cache after the first window.
QIcon smallIcon(const QWidget* w, QStyle::StandardPixmap which)
{
    const QPixmap picture = w->style()->standardPixmap(which, nullptr, w);
    return picture.isNull() ? w->style()->standardIcon(which, nullptr, w) : QIcon(picture);
}

QToolButton* iconButton(const QString& name, QStyle::StandardPixmap icon, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(smallIcon(parent, icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // Speed buttons take no focus: the keyboard goes from entry to entry.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QAction* menuItem(QMenu* menu, const QString& name, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

int chars(const QWidget* w, int n)
{
    return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * n + 16;
}

}  // namespace

TFormTovraBill::TFormTovraBill(const QString& hostFolder, QWidget* parent) : TFormTovraBill(hostFolder, nullptr, parent) {}

TFormTovraBill::TFormTovraBill(const QString& hostFolder, Ui& ui, QWidget* parent) : TFormTovraBill(hostFolder, &ui, parent) {}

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
    m_form->FormCreate();

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 2);
    main->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    buildToolbar(this, top);
    buildTopPanel(this, top);
    main->addLayout(top);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("bsSkinPageControl1"));
    pages->tabBar()->setFocusPolicy(Qt::NoFocus);
    pages->addTab(buildBasicPage(), QStringLiteral("基本模式(&X)"));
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

    buildActions();
    bindForm();
    qApp->installEventFilter(this);
    resize(1260, 740);
}

TFormTovraBill::~TFormTovraBill()
{
    FormDestroy();
    m_form->disconnect(this);
    // The controls watch the bill's record sets: they go before the logic that owns those.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

bool TFormTovraBill::run(const std::function<void()>& command)
{
    return runCommand(m_ui, command);
}

// ---- layout

void TFormTovraBill::buildToolbar(QWidget* parent, QBoxLayout* row)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("bsSkinToolBar1"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ToolButtonInfo& info : toolButtons()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(info.objectName));
        b->setText(QString::fromUtf8(info.caption));
        b->setToolTip(QString::fromUtf8(info.hint));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(28);
        const ToolButton id = info.id;
        connect(b, &QToolButton::clicked, this, [this, id] { pressButton(id); });
        layout->addWidget(b);
        m_toolButtons.append({id, b});
        if (id == ToolButton::Cancel || id == ToolButton::Refresh || id == ToolButton::Last || id == ToolButton::Print)
            layout->addSpacing(6);
    }
    row->addWidget(bar);
}

void TFormTovraBill::buildTopPanel(QWidget* parent, QBoxLayout* row)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("bsSkinPanel1"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* monthMenu = new QMenu(this);
    monthMenu->setObjectName(QStringLiteral("bsSkinPopupMenu2"));
    for (int m = 0; m < 12; ++m) {
        QAction* a = menuItem(monthMenu, QString::fromLatin1(kMonthItems[m]), QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0')));
        const QString name = a->objectName();
        connect(a, &QAction::triggered, this, [this, name] { m_form->command(name); });
    }
    monthMenu->addSeparator();
    for (auto [name, text] : {std::pair{"N5", "本月"}, std::pair{"N6", "上年度"}, std::pair{"N7", "次年度"}}) {
        const QString n = QString::fromLatin1(name);
        QAction* a = menuItem(monthMenu, n, QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, [this, n] { m_form->command(n); });
    }
    monthMenu->addSeparator();
    menuItem(monthMenu, QStringLiteral("N9"), QStringLiteral("成本重置"));

    auto* monthButton = new QToolButton(panel);
    monthButton->setObjectName(QStringLiteral("bsSkinMenuSpeedButton1"));
    monthButton->setText(QStringLiteral("年月選擇"));
    monthButton->setMenu(monthMenu);
    monthButton->setPopupMode(QToolButton::InstantPopup);
    monthButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    monthButton->setFocusPolicy(Qt::NoFocus);
    monthButton->setMinimumHeight(28);
    layout->addWidget(monthButton);

    m_monthLabel = caption(QStringLiteral("bsSkinStdLabel15"), QStringLiteral("YYYY/MM"), panel);
    m_monthLabel->setMinimumWidth(chars(m_monthLabel, 7));
    layout->addWidget(m_monthLabel);

    auto* queryMenu = new QMenu(this);
    queryMenu->setObjectName(QStringLiteral("bsSkinPopupMenu4"));
    menuItem(queryMenu, QStringLiteral("N12"), QStringLiteral("主檔查詢"));
    menuItem(queryMenu, QStringLiteral("N13"), QStringLiteral("子檔查詢"));
    menuItem(queryMenu, QStringLiteral("N14"), QStringLiteral("篩選查詢"));
    auto* queryButton = iconButton(QStringLiteral("bsSkinMenuSpeedButton2"), QStyle::SP_FileDialogContentsView, QString(), panel);
    queryButton->setMenu(queryMenu);
    queryButton->setPopupMode(QToolButton::InstantPopup);
    queryButton->setAutoRaise(false);
    queryButton->setMinimumHeight(28);
    layout->addWidget(queryButton);

    auto* buyClass = new DbRadioGroup(m_form->records().CDS_Instorage, QStringLiteral("BUY_CLASS"), {},
                                      QStringLiteral("採購單別"), {QStringLiteral("聯採"), QStringLiteral("自進")},
                                      {QStringLiteral("U"), QStringLiteral("S")}, 2, panel);
    buyClass->setObjectName(QStringLiteral("bsSkinDBRadioGroup4"));
    buyClass->setFieldReadOnly(true);
    layout->addWidget(buyClass);

    auto* panelMenu = new QMenu(this);
    panelMenu->setObjectName(QStringLiteral("bsSkinPopupMenu3"));
    menuItem(panelMenu, QStringLiteral("N10"), QStringLiteral("歷史進價"));
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panel, &QWidget::customContextMenuRequested, this,
            [panel, panelMenu](const QPoint& p) { panelMenu->popup(panel->mapToGlobal(p)); });

    row->addStretch(1);
    row->addWidget(panel);
}

QWidget* TFormTovraBill::buildBasicPage()
{
    RecordSet& header = m_form->records().CDS_Instorage;
    const CommandRunner runner = [this](const std::function<void()>& c) { return run(c); };
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto edit = [&](const QString& name, const QString& field, bool readOnly, int width) {
        auto* e = new DbLineEdit(header, field, runner, page);
        e->setObjectName(name);
        e->setFieldReadOnly(readOnly);
        if (readOnly)
            e->setFocusPolicy(Qt::ClickFocus);
        if (width > 0)
            e->setMinimumWidth(chars(e, width));
        return e;
    };
    auto plainMask = [&](const QString& name) {
        auto* e = new QLineEdit(page);
        e->setObjectName(name);
        e->setInputMask(qtInputMask(QStringLiteral("!0000/99/99;1;_")));
        e->setMaxLength(10);
        e->setFixedWidth(chars(e, 10));
        return e;
    };

    // ---- header, in screen order (which is also the keyboard's order)
    auto* head = new QGridLayout;
    head->setHorizontalSpacing(4);
    head->setVerticalSpacing(3);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel1"), QStringLiteral("單據編號"), page), 0, 0);
    auto* billNo = new QHBoxLayout;
    billNo->setSpacing(0);
    billNo->addWidget(edit(QStringLiteral("bsSkinDBEdit1"), QStringLiteral("MASTERBILLID"), true, 14), 1);
    billNo->addWidget(iconButton(QStringLiteral("SpeedButton3"), QStyle::SP_FileDialogContentsView, QString(), page));
    head->addLayout(billNo, 0, 1, 1, 2);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel2"), QStringLiteral("進貨日期"), page), 0, 3);
    auto* date1 = new DbDateEdit(header, QStringLiteral("BILL_DATE"), runner, page);
    date1->setObjectName(QStringLiteral("bsSkinDBDateEdit1"));
    date1->setFixedWidth(chars(date1, 10));
    m_maskEdit1 = plainMask(QStringLiteral("MaskEdit1"));
    auto* dates = new QHBoxLayout;
    dates->setSpacing(4);
    dates->addWidget(date1);
    dates->addWidget(m_maskEdit1);
    dates->addStretch(1);
    head->addLayout(dates, 0, 4, 1, 2);

    auto* providerCaption = caption(QStringLiteral("bsSkinStdLabel3"), QStringLiteral("廠商編號"), page);
    head->addWidget(providerCaption, 0, 6);
    auto* provider = new DbLookupCombo(header, QStringLiteral("PROVIDER_ID"), m_form->CDS_Provider,
                                       {{QStringLiteral("PROVIDER_ID"), 10, QStringLiteral("廠商代號")},
                                        {QStringLiteral("PROVIDER_NAME"), 50, QStringLiteral("廠商名稱")}},
                                       runner, page);
    provider->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    provider->setBeforeDropDown([this] { m_form->wwDBLookupCombo1BeforeDropDown(); });
    provider->setUpperCase(true);
    provider->setMinimumWidth(chars(provider, 11));
    head->addWidget(provider, 0, 7);
    head->addWidget(edit(QStringLiteral("bsSkinDBEdit2"), QStringLiteral("PROVIDER_NAME"), true, 20), 0, 8);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel4"), QStringLiteral("採購人員"), page), 1, 0);
    auto* employee = new DbLookupCombo(header, QStringLiteral("EMPLOYEE_ID"), m_form->CDS_Employee,
                                       {{QStringLiteral("EMPLOYEE_ID"), 10, QStringLiteral("人員代號")},
                                        {QStringLiteral("EMPLOYEE_NAME"), 20, QStringLiteral("人員姓名")}},
                                       runner, page);
    employee->setObjectName(QStringLiteral("wwDBLookupCombo3"));
    employee->setBeforeDropDown([this] { m_form->wwDBLookupCombo3BeforeDropDown(); });
    employee->setMinimumWidth(chars(employee, 9));
    head->addWidget(employee, 1, 1);
    head->addWidget(edit(QStringLiteral("bsSkinDBEdit3"), QStringLiteral("EMPLOYEE_NAME"), true, 8), 1, 2);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel5"), QStringLiteral("採購單號"), page), 1, 3);
    auto* source = new DbComboBox(header, QStringLiteral("SOURCEID"), runner, true, page);
    source->setObjectName(QStringLiteral("bsSkinDBComboBox2"));
    source->setListCaption(QStringLiteral("單據編號"));
    source->setMinimumWidth(chars(source, 16));
    head->addWidget(source, 1, 4, 1, 2);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel6"), QStringLiteral("進貨倉庫"), page), 1, 6);
    m_stockCombo = new DbComboBox(header, QStringLiteral("STOCK_ID"), runner, false, page);
    m_stockCombo->setObjectName(QStringLiteral("bsSkinDBComboBox1"));
    m_stockCombo->setMinimumWidth(chars(m_stockCombo, 8));
    head->addWidget(m_stockCombo, 1, 7);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel7"), QStringLiteral("專案代號"), page), 2, 0);
    auto* project = edit(QStringLiteral("bsSkinDBButtonEdit1"), QStringLiteral("PROJ_ID"), true, 10);
    QAction* projectPick = project->addAction(smallIcon(this, QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    projectPick->setObjectName(QStringLiteral("bsSkinDBButtonEdit1Button"));
    head->addWidget(project, 2, 1);
    auto* projectName = new QLineEdit(page);
    projectName->setObjectName(QStringLiteral("bsSkinEdit1"));
    projectName->setReadOnly(true);
    projectName->setFocusPolicy(Qt::ClickFocus);
    head->addWidget(projectName, 2, 2);

    head->addWidget(caption(QStringLiteral("bsSkinStdLabel8"), QStringLiteral("部門代號"), page), 2, 3);
    auto* department = new DbLookupCombo(header, QStringLiteral("DEP_NO"), m_form->CDS_AccDep,
                                         {{QStringLiteral("DEP_NO"), 10, QStringLiteral("部門代號")},
                                          {QStringLiteral("DEP_NAME"), 20, QStringLiteral("部門名稱")}},
                                         runner, page);
    department->setObjectName(QStringLiteral("wwDBLookupCombo2"));
    department->setBeforeDropDown([this] { m_form->wwDBLookupCombo2BeforeDropDown(); });
    department->setMinimumWidth(chars(department, 9));
    auto* depRow = new QHBoxLayout;
    depRow->setSpacing(4);
    depRow->addWidget(department);
    auto* depName = new QLineEdit(page);
    depName->setObjectName(QStringLiteral("bsSkinEdit2"));
    depName->setReadOnly(true);
    depName->setFocusPolicy(Qt::ClickFocus);
    depRow->addWidget(depName, 1);
    head->addLayout(depRow, 2, 4, 1, 2);

    auto* pdt = new QPushButton(QStringLiteral("盤點機讀取"), page);
    pdt->setObjectName(QStringLiteral("bsSkinButton1"));
    m_pdtButton = pdt;
    auto* copy = new QPushButton(QStringLiteral("單據覆製"), page);
    copy->setObjectName(QStringLiteral("bsSkinButton2"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(pdt);
    buttons->addWidget(copy);
    buttons->addWidget(iconButton(QStringLiteral("SpeedButton4"), QStyle::SP_DialogApplyButton, QStringLiteral("回傳確認"), page));
    buttons->addStretch(1);
    head->addLayout(buttons, 2, 6, 1, 3);
    head->setColumnStretch(8, 1);
    layout->addLayout(head);

    auto* options = new QHBoxLayout;
    options->setSpacing(6);
    auto* delivery = new DbRadioGroup(header, QStringLiteral("FR_FLAG"), runner, QStringLiteral("到貨方式"),
                                      {QStringLiteral("自送"), QStringLiteral("宅配"), QStringLiteral("指寄")},
                                      {QStringLiteral("自送"), QStringLiteral("宅配"), QStringLiteral("指寄")}, 3, page);
    delivery->setObjectName(QStringLiteral("bsSkinDBRadioGroup1"));
    options->addWidget(delivery);
    auto* taxKind = new DbRadioGroup(header, QStringLiteral("TAX_KIND"), runner, QStringLiteral("稅別"),
                                     {QStringLiteral("外加"), QStringLiteral("內含"), QStringLiteral("免稅")},
                                     {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}, 3, page);
    taxKind->setObjectName(QStringLiteral("bsSkinDBRadioGroup2"));
    options->addWidget(taxKind);
    auto* shipTo = new QGroupBox(QStringLiteral("指定寄貨"), page);
    shipTo->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    auto* shipLayout = new QHBoxLayout(shipTo);
    shipLayout->setContentsMargins(6, 2, 6, 2);
    shipLayout->setSpacing(4);
    auto shipEdit = [&](const QString& labelName, const QString& text, const QString& name, const QString& field,
                        int width, int stretch) {
        shipLayout->addWidget(caption(labelName, text, shipTo));
        auto* e = new DbLineEdit(header, field, runner, shipTo);
        e->setObjectName(name);
        e->setMinimumWidth(chars(e, width));
        shipLayout->addWidget(e, stretch);
    };
    shipEdit(QStringLiteral("bsSkinStdLabel9"), QStringLiteral("收貨人"), QStringLiteral("bsSkinDBEdit5"), QStringLiteral("REC_MEM"), 8, 1);
    shipEdit(QStringLiteral("bsSkinStdLabel10"), QStringLiteral("收貨地址"), QStringLiteral("bsSkinDBEdit6"), QStringLiteral("REC_ADD"), 16, 3);
    shipEdit(QStringLiteral("bsSkinStdLabel11"), QStringLiteral("電話"), QStringLiteral("bsSkinDBEdit7"), QStringLiteral("REC_PHONE"), 10, 1);
    options->addWidget(shipTo, 1);
    layout->addLayout(options);

    // ---- the lines
    QStringList columns;
    for (const char* c : lineGridColumns())
        columns << QString::fromLatin1(c);
    m_grid = new DbGrid(m_form->records().CDS_InstorageSub, columns, runner, page);
    m_grid->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    m_grid->setReadOnlyColumns({QStringLiteral("RECID"), QStringLiteral("PROD_NAME"), QStringLiteral("V_UNIT"),
                                QStringLiteral("V_PRICE"), QStringLiteral("AMT"), QStringLiteral("DISCOUNT"),
                                QStringLiteral("PROD_SCALE")});
    m_grid->setEllipsisColumns({QStringLiteral("TEMPPRODID"), QStringLiteral("V_UNIT"), QStringLiteral("SALE_PRICE"),
                                QStringLiteral("PROD_BARCODE")});
    // The lines take typing only while the bill itself is being edited: opening a cell puts the
    // line into editing, where the lines' guard refuses it with its message.
    m_grid->setCanEdit([this] { return beginLineEdit(); });
    connect(m_grid, &DbGrid::ellipsisClicked, this,
            [this](int, const QString& fieldName) { bsSkinDBGrid1EditButtonClick(fieldName); });
    const int widths[16] = {4, 14, 22, 8, 6, 9, 6, 9, 10, 7, 9, 8, 7, 12, 14, 14};
    for (int c = 0; c < 16; ++c)
        m_grid->setColumnWidth(c, chars(m_grid, widths[c]) - 8);
    connect(m_grid->recordSetModel(), &RecordSetModel::assignmentRefused, this, [this](const QModelIndex&, const QString& message) {
        if (!message.isEmpty())
            m_ui.warning(message);
    });
    auto* lineMenu = new QMenu(this);
    lineMenu->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
    menuItem(lineMenu, QStringLiteral("N1"), QStringLiteral("新增明細"));
    menuItem(lineMenu, QStringLiteral("N2"), QStringLiteral("刪除明細"));
    menuItem(lineMenu, QStringLiteral("N3"), QStringLiteral("取消編輯"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, lineMenu](const QPoint& p) { lineMenu->popup(m_grid->viewport()->mapToGlobal(p)); });
    layout->addWidget(m_grid, 1);

    // Shown at the mouse by the handlers that need them.
    m_popupUnit = new QMenu(this);
    m_popupUnit->setObjectName(QStringLiteral("PopupUnit"));
    connect(menuItem(m_popupUnit, QStringLiteral("N11"), QString()), &QAction::triggered, this,
            [this] { run([this] { m_form->lineRules().N11Click(); }); });
    connect(menuItem(m_popupUnit, QStringLiteral("N21"), QString()), &QAction::triggered, this,
            [this] { run([this] { m_form->lineRules().N21Click(); }); });
    connect(menuItem(m_popupUnit, QStringLiteral("N31"), QString()), &QAction::triggered, this,
            [this] { run([this] { m_form->lineRules().N31Click(); }); });
    auto* codeMenu = new QMenu(this);
    codeMenu->setObjectName(QStringLiteral("bsSkinPopupMenuCode"));
    menuItem(codeMenu, QStringLiteral("MenuProduct"), QStringLiteral("單品查詢"));
    menuItem(codeMenu, QStringLiteral("MenuPackage"), QStringLiteral("包裝查詢"));
    menuItem(codeMenu, QStringLiteral("MenuHistory"), QStringLiteral("歷史商品"));

    // ---- footer
    auto* foot = new QHBoxLayout;
    foot->setSpacing(6);
    auto* noteBox = new QVBoxLayout;
    noteBox->setSpacing(2);
    noteBox->addWidget(caption(QStringLiteral("bsSkinStdLabel12"), QStringLiteral("備註"), page));
    m_memo = new DbMemo(header, QStringLiteral("NOTE"), runner, page);
    m_memo->setObjectName(QStringLiteral("bsSkinDBMemo1"));
    // Narrow at the least, wide when there is room: the footer must fit a 1024-pixel screen.
    m_memo->setMinimumWidth(chars(m_memo, 8));
    m_memo->setFixedHeight(m_memo->fontMetrics().height() * 4 + 12);
    noteBox->addWidget(m_memo);
    foot->addLayout(noteBox, 2);

    auto* totals = new QGridLayout;
    totals->setHorizontalSpacing(4);
    totals->setVerticalSpacing(3);
    auto total = [&](int row, int col, const QString& labelName, const QString& text, const QString& name,
                     const QString& field, bool readOnly) {
        totals->addWidget(caption(labelName, text, page), row, col);
        auto* e = edit(name, field, readOnly, 9);
        e->setAlignment(Qt::AlignRight);
        totals->addWidget(e, row, col + 1);
        return e;
    };
    total(0, 0, QStringLiteral("bsSkinStdLabel13"), QStringLiteral("小計"), QStringLiteral("bsSkinDBEdit8"), QStringLiteral("TOTAL_AMT"), true);
    total(0, 2, QStringLiteral("bsSkinStdLabel14"), QStringLiteral("稅額"), QStringLiteral("bsSkinDBEdit9"), QStringLiteral("TOTAL_TAX"), true);
    total(0, 4, QStringLiteral("bsSkinStdLabel16"), QStringLiteral("總計"), QStringLiteral("bsSkinDBEdit10"), QStringLiteral("TOTAL_MONEY"), true);
    total(1, 4, QStringLiteral("bsSkinStdLabel17"), QStringLiteral("發票號碼"), QStringLiteral("bsSkinDBEdit11"), QStringLiteral("INVOICE_NUM"), false)
        ->setAlignment(Qt::AlignLeft);
    totals->addWidget(caption(QStringLiteral("bsSkinStdLabel18"), QStringLiteral("折扣"), page), 1, 0);
    auto* discount = new QHBoxLayout;
    discount->setSpacing(2);
    auto* discountAmount = edit(QStringLiteral("bsSkinDBEdit12"), QStringLiteral("TOTAL_DISCOUNT"), true, 7);
    discountAmount->setAlignment(Qt::AlignRight);
    discount->addWidget(discountAmount, 1);
    auto* discountRate = edit(QStringLiteral("bsSkinDBEdit13"), QStringLiteral("IDISCOUNT"), false, 3);
    discountRate->setAlignment(Qt::AlignRight);
    discountRate->setMaximumWidth(chars(discountRate, 4));  // a percentage: the amount takes the room
    discount->addWidget(discountRate);
    discount->addWidget(caption(QStringLiteral("bsSkinStdLabel19"), QStringLiteral("%"), page));
    totals->addLayout(discount, 1, 1);
    total(1, 2, QStringLiteral("bsSkinStdLabel20"), QStringLiteral("應付"), QStringLiteral("bsSkinDBEdit14"), QStringLiteral("SURPLUS"), true);

    totals->addWidget(caption(QStringLiteral("bsSkinStdLabel21"), QStringLiteral("帳款"), page), 2, 0);
    auto* accounts = new QHBoxLayout;
    accounts->setSpacing(2);
    auto* date2 = new DbDateEdit(header, QStringLiteral("ACC_DATE"), runner, page);
    date2->setObjectName(QStringLiteral("bsSkinDBDateEdit2"));
    date2->setFixedWidth(chars(date2, 10));
    accounts->addWidget(date2);
    accounts->addWidget(iconButton(QStringLiteral("SpeedButton5"), QStyle::SP_BrowserReload, QStringLiteral("日期異動"), page));
    totals->addLayout(accounts, 2, 1);
    total(2, 2, QStringLiteral("bsSkinStdLabel22"), QStringLiteral("折讓"), QStringLiteral("bsSkinDBEdit15"), QStringLiteral("TOTAL_DISCOUNT2"), false);
    total(2, 4, QStringLiteral("bsSkinStdLabel23"), QStringLiteral("免稅額"), QStringLiteral("bsSkinDBEdit16"), QStringLiteral("TFREE_AMT"), true);
    auto* entries = new QHBoxLayout;
    entries->setSpacing(4);
    m_maskEdit2 = plainMask(QStringLiteral("MaskEdit2"));
    entries->addWidget(m_maskEdit2);
    m_label2 = caption(QStringLiteral("Label2"), QString(), page);
    m_label2->setMinimumWidth(chars(m_label2, 2));
    entries->addWidget(m_label2);
    entries->addStretch(1);
    entries->addWidget(iconButton(QStringLiteral("SpeedButton6"), QStyle::SP_MediaStop, QStringLiteral("終止輸入欄"), page));
    totals->addLayout(entries, 3, 1, 1, 5);
    foot->addLayout(totals, 5);

    auto* codeGroup = new QGroupBox(QStringLiteral("代號"), page);
    codeGroup->setObjectName(QStringLiteral("bsSkinRadioGroup1"));
    auto* codeLayout = new QGridLayout(codeGroup);
    codeLayout->setContentsMargins(6, 2, 6, 2);
    codeLayout->setVerticalSpacing(0);
    m_pidClass = new QButtonGroup(codeGroup);
    const QStringList codes{QStringLiteral("商品編號"), QStringLiteral("第二代碼"), QStringLiteral("國際條碼"), QStringLiteral("不分碼")};
    for (int i = 0; i < codes.size(); ++i) {
        auto* b = new QRadioButton(codes[i], codeGroup);
        m_pidClass->addButton(b, i);
        codeLayout->addWidget(b, i % 2, i / 2);
    }
    connect(m_pidClass, &QButtonGroup::idClicked, this, [this](int id) { m_form->setPidClass(id); });
    foot->addWidget(codeGroup);

    auto* priceFlag = new DbRadioGroup(header, QStringLiteral("PRICE_FLAG"), runner, QStringLiteral("價格取用"),
                                       {QStringLiteral("標準成本"), QStringLiteral("歷史進價"), QStringLiteral("參考折扣"), QStringLiteral("最低進價")},
                                       {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 2, page);
    priceFlag->setObjectName(QStringLiteral("bsSkinDBRadioGroup3"));
    foot->addWidget(priceFlag);

    auto* side = new QVBoxLayout;
    side->setSpacing(3);
    m_accCheck = new QCheckBox(QStringLiteral("會計系統連結"), page);
    m_accCheck->setObjectName(QStringLiteral("CheckBox1"));
    m_accCheck->setChecked(true);
    connect(m_accCheck, &QCheckBox::clicked, this, [this](bool on) { m_form->setCheckBox1(on); });
    side->addWidget(m_accCheck);
    m_subgridCombo = new QComboBox(page);
    m_subgridCombo->setObjectName(QStringLiteral("bsSkinComboBox1"));
    connect(m_subgridCombo, &QComboBox::activated, this, [this](int index) { m_form->setSubgridIndex(index); });
    side->addWidget(m_subgridCombo);
    side->addStretch(1);
    foot->addLayout(side);
    layout->addLayout(foot);

    connect(m_maskEdit1, &QLineEdit::textEdited, this, [this](const QString& t) { m_form->setMaskEdit1(t); });
    connect(m_maskEdit2, &QLineEdit::textEdited, this, [this](const QString& t) { m_form->setMaskEdit2(t); });
    return page;
}

QWidget* TFormTovraBill::buildVoucherPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* grid = new QGridLayout(page);
    const std::pair<const char*, const char*> boxes[4] = {
        {"ED_SourceID", "傳票編號"}, {"ED_SourceMark", "傳票摘要"}, {"ED_SourceDEPNO", "傳輸部門"}, {"ED_SourceDate", "傳輸日期"}};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(caption(QStringLiteral("bsSkinStdLabel%1").arg(24 + i), QString::fromUtf8(boxes[i].second), page), i, 0);
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(boxes[i].first));
        e->setMinimumWidth(chars(e, i == 1 ? 40 : 16));
        grid->addWidget(e, i, 1, Qt::AlignLeft);
    }
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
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
    const std::pair<const char*, QKeySequence> list2[5] = {
        {"BarCodePrint", QKeySequence(Qt::CTRL | Qt::Key_P)}, {"Pelmar", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"Action3", QKeySequence(Qt::CTRL | Qt::Key_F)},      {"Action4", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"Action5", QKeySequence(Qt::CTRL | Qt::Key_F1)}};
    for (int i = 0; i < 5; ++i) {
        auto* a = new QAction(QString::fromLatin1(list2[i].first), this);
        a->setObjectName(QStringLiteral("Action%1").arg(i + 1));
        a->setShortcut(list2[i].second);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, [this] { run([this] { m_form->Timer1Timer(); }); });
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(50);
}

// ---- bindings to the logic

void TFormTovraBill::bindForm()
{
    bill::BillForm& f = *m_form;
    connect(&f, &bill::BillForm::modelChanged, this, &TFormTovraBill::showModel);
    connect(&f, &BaseDataForm::toolbarChanged, this, &TFormTovraBill::refreshToolbar);
    connect(&f, &BaseDataForm::stateLineChanged, m_stateLine, &QLabel::setText);
    connect(&f, &BaseDataForm::startTimer1, m_timer1, qOverload<int>(&QTimer::start));
    connect(&f, &BaseDataForm::minimizeRequested, this, [this] { closingWindow()->showMinimized(); });
    // Queued: the close comes from inside a command of this window.
    connect(&f, &BaseDataForm::closeRequested, this, [this] { closingWindow()->close(); }, Qt::QueuedConnection);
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
}

void TFormTovraBill::refreshToolbar()
{
    for (const auto& [id, button] : m_toolButtons)
        button->setEnabled(m_form->buttonEnabled(id));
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
    m_form->press(button);
}

void TFormTovraBill::pressKey(int functionKey)
{
    const ToolButtonInfo* info = toolButtonForKey(functionKey);
    if (info && takesPendingText(info->id) && !commitPending())
        return;
    m_form->pressKey(functionKey);
}

bool TFormTovraBill::startUp()
{
    return m_form->FormShow();
}

// ---- keys

bool TFormTovraBill::moveFocusOnEnter(QWidget* from)
{
    // Next in tab order among this window's controls that take the keyboard.
    QWidget* w = from;
    for (int guard = 0; guard < 1000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == from)
            return false;
        if (!isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        // A radio group is one stop: its checked button, or its first when none is checked.
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->group()) {
            QAbstractButton* stop = radio->group()->checkedButton();
            if (!stop)
                stop = radio->group()->buttons().value(0);
            if (stop != radio)
                continue;
        }
        {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool TFormTovraBill::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The line grid's keys, where they start: the grid itself or the editor of its cell.
    if (auto* w = qobject_cast<QWidget*>(watched); w && w == QApplication::focusWidget() && m_grid &&
                                                    (w == m_grid || m_grid->isAncestorOf(w)))
        return bsSkinDBGrid1KeyPress(key);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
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
    QWidget* from = w;
    while (from->focusProxy())
        from = from->focusProxy();
    moveFocusOnEnter(from);
    return true;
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
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
        key = bill::GridKey::Enter;
    else if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier)
        key = bill::GridKey::Tab;
    else if (event->text().isEmpty() || !event->text().at(0).isPrint() || (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return false;  // movement and command keys keep their own meaning

    const bool typed = key == bill::GridKey::Other;
    // A key typed into an open cell is typing, whatever the column.
    if (typed && m_grid->isEditingCell())
        return false;
    // What was typed into the cell is handed over first; a refused value keeps the entry there.
    if (!typed && !m_grid->commitEditor())
        return true;
    const QModelIndex current = m_grid->currentIndex();
    const QString column = current.isValid() ? current.data(RecordSetModel::FieldNameRole).toString() : QString();
    bill::LineRules& rules = m_form->lineRules();
    const int lastInput = m_form->model().bsSkinComboBox1;
    bill::GridMove move;
    const bool ran = run([&] { move = rules.bsSkinDBGrid1KeyPress(key, column, lastInput); });
    // A key typed before the last input column opens the cell as usual; beyond it, the entry
    // goes on to the next line and the key is not typed into a column the clerk skips.
    if (typed && (!ran || move == bill::GridMove{}))
        return false;
    if (ran && !move.column.isEmpty()) {
        const int row = m_form->records().CDS_InstorageSub.currentRow();
        const int col = m_grid->recordSetModel()->columnOfField(move.column);
        if (row >= 0 && col >= 0)
            m_grid->setCurrentIndex(m_grid->model()->index(row, col));
    }
    return true;
}

void TFormTovraBill::bsSkinDBGrid1EditButtonClick(const QString& fieldName)
{
    // The units of a line come from its pack units; a sales package has but the one unit.
    if (fieldName.compare(QLatin1String("V_UNIT"), Qt::CaseInsensitive) == 0 && m_form->settings().PROD_CODE == 0)
        showPopupUnit();
}

void TFormTovraBill::showPopupUnit()
{
    bill::LineRules& rules = m_form->lineRules();
    if (!run([&rules] { rules.setPopupUnitFromLine(); }))
        return;
    const QList<QAction*> items = m_popupUnit->actions();
    for (int i = 0; i < 3 && i < items.size(); ++i) {
        items[i]->setText(rules.popupUnitCaptions()[size_t(i)]);
        items[i]->setEnabled(rules.popupUnitItemEnabled(i));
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
    FormClose();
    event->accept();
    emit closed();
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

}  // namespace tovra
