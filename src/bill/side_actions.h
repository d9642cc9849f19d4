#pragma once
// What the clerk does to a bill besides typing: the line grid's cell buttons, the code menu
// (單品查詢, 包裝查詢), the grid's menu (新增明細, 刪除明細, 取消編輯), the project pick, the
// accounts-date change of a saved bill, the bill copy, the barcode update from a line, the price
// update (Ctrl+W) and the purchase history (歷史進價).
//
// Two of these write to the database at once, outside the bill's save: the barcode update
// (PRODUCT) and the accounts-date change (TOVRA_MASTER and its lines). Both need the window's
// S_EDIT, as editing the bill would.
#include <QString>
#include <functional>

#include "platform/recordset/record_set.h"

namespace tovra::bill {

class BillForm;
class CommandTable;

class SideActions {
public:
    // What the window shows at the mouse after a cell button.
    enum class CellMenu { None, Code, Unit };

    static QString barcodeQuestion() { return QStringLiteral("確定更新該筆條碼.  Exit now?"); }
    static QString deleteLineQuestion() { return QStringLiteral("確定刪除該筆資料.  Exit now?"); }
    static QString accountsDateQuestion() { return QStringLiteral("確定異動帳款日期.  Exit now?"); }
    // The accounts-date change of a bill being edited would throw the clerk's edits away.
    static QString accountsDateWhileEditingText()
    {
        return QStringLiteral("單據編輯中，請先存檔或取消後再異動帳款日期...!");
    }
    static QString notADateText(const QString& text) { return QStringLiteral("「%1」不是正確的日期...!").arg(text); }

    // form must outlive this object.
    explicit SideActions(BillForm& form);

    // MenuItem1, MenuItem2, N1 to N3, bsSkinDBButtonEdit1Button (the project edit's button), SpeedButton5,
    // bsSkinButton2, N10, Action4 and the barcode update bsSkinDBGrid1PROD_BARCODE.
    void registerCommands(CommandTable& commands);

    // A cell button of the line grid, by the column's field (any case). The price update and
    // the barcode update run here; the code and unit menus are the window's to show.
    CellMenu bsSkinDBGrid1EditButtonClick(const QString& fieldName);

    // ---- the commands ----
    void MenuItem1Click();  // 單品查詢: the product picker
    void MenuItem2Click();  // 包裝查詢: the package pick
    void N1Click();  // 新增明細
    void N2Click();  // 刪除明細
    void N3Click();  // 取消編輯
    void bsSkinDBEdit14ButtonClick();  // the project pick
    // The accounts-date change: the date shown in the accounts date box goes to the saved bill.
    void SpeedButton5Click();
    void bsSkinButton2Click();  // 單據覆製
    void N10Click();  // 歷史進價
    void Action4Execute();  // Ctrl+W, and the SALE_PRICE cell button
    void updateBarcode();  // the PROD_BARCODE cell button

    // The text of the accounts date box, which may hold a date not yet handed to the field;
    // without it, the header's ACC_DATE.
    void setShownAccountsDate(std::function<QString()> shown) { m_shownAccountsDate = std::move(shown); }

    // The sales packages of the package pick, read when first needed.
    RecordSet CDS_ProdSale{QStringLiteral("CDS_ProdSale")};

private:
    RecordSet& header() const;
    RecordSet& lines() const;
    // The current line into editing, a new one on a bill without lines; the lines' edit guard
    // speaks while the bill is only viewed.
    void editCurrentLine();
    QString lineText(const char* field) const;
    QString searchIni() const;

    BillForm& m_form;
    std::function<QString()> m_shownAccountsDate;
};

}  // namespace tovra::bill
