#pragma once
// The menus and cell buttons of the line grid: the code menu (單品查詢, 包裝查詢), the grid's
// menu (新增明細, 刪除明細, 取消編輯), and what each cell button does (the price and barcode
// updates run through the product actions; the code and unit menus are the window's to show).
#include <QString>

#include "bill/bill_context.h"
#include "bill/line_rules.h"
#include "bill/product_actions.h"
#include "bill/unit_menu.h"

namespace tovra::bill {

class CommandTable;

class LineMenus {
public:
    // What the window shows at the mouse after a cell button.
    enum class CellMenu { None, Code, Unit };

    static QString deleteLineQuestion() { return QStringLiteral("確定刪除該筆資料.  Exit now?"); }

    // ctx and the peers must outlive this object.
    LineMenus(const BillContext& ctx, LineRules& lineRules, UnitMenu& unitMenu, ProductActions& productActions);

    // MenuItem1, MenuItem2, N1 to N3.
    void registerCommands(CommandTable& commands);

    // A cell button of the line grid, by the column's field (any case).
    CellMenu bsSkinDBGrid1EditButtonClick(const QString& fieldName);

    void MenuItem1Click();  // 單品查詢: the product picker
    void MenuItem2Click();  // 包裝查詢: the package pick
    void N1Click();  // 新增明細
    void N2Click();  // 刪除明細
    void N3Click();  // 取消編輯

    // The sales packages of the package pick, read when first needed.
    RecordSet CDS_ProdSale{QStringLiteral("CDS_ProdSale")};

private:
    const BillContext& m_ctx;
    LineRules& m_lineRules;
    UnitMenu& m_unitMenu;
    ProductActions& m_productActions;
};

}  // namespace tovra::bill
