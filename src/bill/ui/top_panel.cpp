/*
 * Builds the record toolbar and the top panel and appends both to the row the caller passes in. Qt
 * parents own the controls, and the pointers handed back are only for wiring and display. The
 * month, 本月 and year items run form commands straight from here, while the toolbar buttons and the
 * other menu items leave without a handler. Later steps such as bindSideActions and CompanionFeed
 * find controls by object name, so both builders must run before them and the names must stay as
 * they are.
 */
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "bill/bill_form.h"
#include "bill/ui/panels.h"

namespace tovra {

// Makes one button for each entry of toolButtons(), in table order, and pairs it with its id so
// that the caller can connect clicks without searching by name.
QList<QPair<ToolButton, QToolButton*>> buildToolbar(const PanelContext& ctx, QBoxLayout* row)
{
    QList<QPair<ToolButton, QToolButton*>> buttons;
    auto* bar = new QFrame(ctx.window);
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
        // A click leaves the keyboard focus where it was, so pressing a record button does not by
        // itself cause a focus-out in the box being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(28);
        layout->addWidget(b);
        buttons.append({info.id, b});
        const ToolButton id = info.id;
        // A wider gap after these four buttons splits the row into groups.
        if (id == ToolButton::Cancel || id == ToolButton::Refresh || id == ToolButton::Last || id == ToolButton::Print)
            layout->addSpacing(6);
    }
    row->addWidget(bar);
    return buttons;
}

QLabel* buildTopPanel(const PanelContext& ctx, QBoxLayout* row)
{
    QWidget* window = ctx.window;
    bill::BillForm& form = ctx.form;
    auto* panel = new QFrame(window);
    // CompanionFeed looks this name up to follow the mouse over the panel and its children.
    panel->setObjectName(QStringLiteral("bsSkinPanel1"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* monthMenu = new QMenu(window);
    monthMenu->setObjectName(QStringLiteral("bsSkinPopupMenu2"));
    // The handler keeps its own copy of the name but only a reference to the form, so the form
    // must outlive the window's connections.
    auto command = [&](const QString& name, const QString& text) {
        QAction* a = menuItem(monthMenu, name, text);
        QObject::connect(a, &QAction::triggered, window, [&form, name] { form.command(name); });
    };
    // The position in kMonthItems gives the caption: index 0 reads "01" and index 9 reads "10", so
    // the names must stay in month order.
    for (int m = 0; m < int(bill::BillForm::kMonthItems.size()); ++m)
        command(QString::fromLatin1(bill::BillForm::kMonthItems[size_t(m)]),
                QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0')));
    monthMenu->addSeparator();
    command(QStringLiteral("N5"), QStringLiteral("本月"));
    command(QStringLiteral("N6"), QStringLiteral("上年度"));
    command(QStringLiteral("N7"), QStringLiteral("次年度"));
    monthMenu->addSeparator();
    // Not made through command, because bindSideActions connects N9 by name; a second connection
    // here would run it twice for each click.
    menuItem(monthMenu, QStringLiteral("N9"), QStringLiteral("成本重置"));

    auto* monthButton = new QToolButton(panel);
    monthButton->setObjectName(QStringLiteral("bsSkinMenuSpeedButton1"));
    monthButton->setText(QStringLiteral("年月選擇"));
    monthButton->setMenu(monthMenu);
    monthButton->setPopupMode(QToolButton::InstantPopup);
    monthButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Unlike the speed buttons, the month choice is reached by the keyboard too: Tab stops on it
    // and Space drops the menu, or Alt+M from anywhere in the window. The menu's arrows and
    // Enter pick the month.
    monthButton->setFocusPolicy(Qt::TabFocus);
    monthButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    monthButton->setToolTip(QStringLiteral("Alt+M"));
    monthButton->setMinimumHeight(28);
    layout->addWidget(monthButton);

    QLabel* monthLabel = caption(QStringLiteral("bsSkinStdLabel15"), QStringLiteral("YYYY/MM"), panel);
    // Room for the seven characters of YYYY/MM.
    monthLabel->setMinimumWidth(chars(monthLabel, 7));
    layout->addWidget(monthLabel);

    auto* queryMenu = new QMenu(window);
    queryMenu->setObjectName(QStringLiteral("bsSkinPopupMenu4"));
    menuItem(queryMenu, QStringLiteral("N12"), QStringLiteral("主檔查詢"));
    menuItem(queryMenu, QStringLiteral("N13"), QStringLiteral("子檔查詢"));
    menuItem(queryMenu, QStringLiteral("N14"), QStringLiteral("篩選查詢"));
    auto* queryButton = iconButton(QStringLiteral("bsSkinMenuSpeedButton2"), QStyle::SP_FileDialogContentsView,
                                   QString(), panel);
    queryButton->setMenu(queryMenu);
    queryButton->setPopupMode(QToolButton::InstantPopup);
    queryButton->setAutoRaise(false);
    // Reached by the keyboard as the month choice is, or by Alt+Q. On either button the menu key
    // opens the panel's own menu.
    queryButton->setFocusPolicy(Qt::TabFocus);
    queryButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Q));
    queryButton->setToolTip(QStringLiteral("Alt+Q"));
    queryButton->setMinimumHeight(28);
    layout->addWidget(queryButton);

    // Captions and stored values pair by position: 聯採 is U and 自進 is S.
    auto* buyClass = new DbRadioGroup(form.records().CDS_Instorage, QStringLiteral("BUY_CLASS"), {},
                                      QStringLiteral("採購單別"), {QStringLiteral("聯採"), QStringLiteral("自進")},
                                      {QStringLiteral("U"), QStringLiteral("S")}, 2, panel);
    buyClass->setObjectName(QStringLiteral("bsSkinDBRadioGroup4"));
    // The group only shows the record's class; it can't be changed from here.
    buyClass->setFieldReadOnly(true);
    layout->addWidget(buyClass);

    auto* panelMenu = new QMenu(window);
    panelMenu->setObjectName(QStringLiteral("bsSkinPopupMenu3"));
    // bindSideActions connects this item so that pending typing is committed first, and the
    // command runs only if that succeeds.
    menuItem(panelMenu, QStringLiteral("N10"), QStringLiteral("歷史進價"));
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in panel coordinates, but popup needs screen coordinates.
    QObject::connect(panel, &QWidget::customContextMenuRequested, window,
                     [panel, panelMenu](const QPoint& p) { panelMenu->popup(panel->mapToGlobal(p)); });

    row->addStretch(1);
    row->addWidget(panel);
    return monthLabel;
}

}  // namespace tovra
