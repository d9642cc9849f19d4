/*
 * Builds the grid of bill lines over CDS_InstorageSub and the three popup menus that go with it.
 * The column list from lineGridColumns drives everything about the grid: its order fixes the
 * columns, and the read-only set and the widths are matched to it. The menus belong to the window,
 * so their items can be found from there by object name; only the unit menu's items are connected
 * here.
 */
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include "bill/bill_fields.h"
#include "bill/bill_form.h"
#include "bill/grid_keys.h"
#include "bill/ui/panels.h"
#include "platform/widgets/db_grid.h"

namespace tovra {

LinesPanel buildLinesPanel(const PanelContext& ctx, QWidget* page, QBoxLayout* layout)
{
    LinesPanel out;
    QWidget* window = ctx.window;
    bill::BillForm& form = ctx.form;

    QStringList columns;
    for (const char* c : lineGridColumns())
        columns << QString::fromLatin1(c);
    auto* grid = new DbGrid(form.records().CDS_InstorageSub, columns, ctx.run, page);
    out.bsSkinDBGrid1 = grid;
    grid->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    // The same columns the grid keys pass by.
    const QSet<QString>& readOnly = bill::lineGridReadOnlyColumns();
    // The read-only columns come as a set, so walking the column list gives them in grid order and
    // leaves out names the grid does not show.
    QStringList readOnlyColumns;
    for (const QString& c : columns)
        if (readOnly.contains(c))
            readOnlyColumns << c;
    grid->setReadOnlyColumns(readOnlyColumns);
    grid->setEllipsisColumns({QStringLiteral("TEMPPRODID"), QStringLiteral("V_UNIT"), QStringLiteral("SALE_PRICE"),
                              QStringLiteral("PROD_BARCODE")});
    // Every line is one row of one text height, as the grid keys step through them: the rows
    // are of one height, which the clerk does not drag taller.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One width for each column, in the order of lineGridColumns. A column added or moved there
    // needs the same change here, and the loop's 16 must stay equal to the array's length.
    const int widths[16] = {4, 14, 22, 8, 6, 9, 6, 9, 10, 7, 9, 8, 7, 12, 14, 14};
    for (int c = 0; c < 16; ++c)
        grid->setColumnWidth(c, chars(grid, widths[c]) - 8);
    // A refusal with an empty message stays silent; only one with text becomes a warning.
    QObject::connect(grid->recordSetModel(), &RecordSetModel::assignmentRefused, window,
                     [&form](const QModelIndex&, const QString& message) {
                         if (!message.isEmpty())
                             form.ui().warning(message);
                     });
    auto* lineMenu = new QMenu(window);
    lineMenu->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
    menuItem(lineMenu, QStringLiteral("N1"), QStringLiteral("新增明細"));
    menuItem(lineMenu, QStringLiteral("N2"), QStringLiteral("刪除明細"));
    menuItem(lineMenu, QStringLiteral("N3"), QStringLiteral("取消編輯"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates. Mapping from the grid
    // itself would put the menu off by the size of the headers.
    QObject::connect(grid, &QWidget::customContextMenuRequested, window,
                     [grid, lineMenu](const QPoint& p) { lineMenu->popup(grid->viewport()->mapToGlobal(p)); });
    layout->addWidget(grid, 1);

    // Shown at the mouse by the handlers that need them.
    out.PopupUnit = new QMenu(window);
    out.PopupUnit->setObjectName(QStringLiteral("PopupUnit"));
    for (const char* item : bill::UnitMenu::kItems) {
        const QString name = QString::fromLatin1(item);
        // The item's object name doubles as the form's command. It is captured by value because
        // the loop variable is gone when the item is clicked.
        QObject::connect(menuItem(out.PopupUnit, name, QString()), &QAction::triggered, window,
                         [&form, name] { form.command(name); });
    }
    auto* codeMenu = new QMenu(window);
    codeMenu->setObjectName(QStringLiteral("bsSkinPopupMenuCode"));
    menuItem(codeMenu, QStringLiteral("MenuItem1"), QStringLiteral("單品查詢"));
    menuItem(codeMenu, QStringLiteral("MenuItem2"), QStringLiteral("包裝查詢"));
    menuItem(codeMenu, QStringLiteral("MenuItem3"), QStringLiteral("歷史商品"));
    return out;
}

}  // namespace tovra
