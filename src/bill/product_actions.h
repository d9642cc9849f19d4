#pragma once
// What the clerk does to the product of the current line, outside the bill: its purchase history
// (歷史進價), the price update (Ctrl+W, and the SALE_PRICE cell button) and the barcode update
// (the PROD_BARCODE cell button). The barcode update writes PRODUCT at once, outside the bill's
// save, and needs the window's S_EDIT as editing the bill would.
#include <QString>

#include "bill/bill_context.h"

namespace tovra::bill {

class CommandTable;

class ProductActions {
public:
    static QString barcodeQuestion() { return QStringLiteral("確定更新該筆條碼.  Exit now?"); }

    // ctx must outlive this object.
    explicit ProductActions(const BillContext& ctx) : m_ctx(ctx) { }

    // N10, Action4 and the barcode update bsSkinDBGrid1PROD_BARCODE.
    void registerCommands(CommandTable& commands);

    void N10Click();  // 歷史進價
    void Action4Execute();  // Ctrl+W, and the SALE_PRICE cell button
    void updateBarcode();  // the PROD_BARCODE cell button

private:
    QString lineText(const QString& field) const;

    const BillContext& m_ctx;
};

}  // namespace tovra::bill
