#include "bill/product_actions.h"

#include "bill/bill_fields.h"
#include "bill/command_table.h"
#include "platform/db/connection.h"

namespace tovra::bill {

namespace {

const QString kBarcodeUpdate = QStringLiteral(
    "update PRODUCT set prod_barcode = :prod_barcode where prod_id = :prod_id");

}  // namespace

void ProductActions::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("N10"), [this] { N10Click(); });
    commands.add(QStringLiteral("Action4"), [this] { Action4Execute(); });
    commands.add(QStringLiteral("bsSkinDBGrid1PROD_BARCODE"), [this] { updateBarcode(); });
}

QString ProductActions::lineText(const QString& field) const
{
    RecordSet& l = m_ctx.lines();
    if (!l.isActive() || (l.isEmpty() && !l.isEditing()))
        return QString();
    return l.field(field).asString();
}

void ProductActions::N10Click()
{
    dialogs::PurchaseHistoryRequest request;
    if (m_ctx.header().isActive() && !m_ctx.header().isEmpty()) {
        request.providerId = m_ctx.header().field(hf::PROVIDER_ID).asString();
        request.providerName = m_ctx.header().field(hf::PROVIDER_NAME).asString();
    }
    request.tempProdId = lineText(lf::TEMPPRODID);
    m_ctx.dialogs().showPurchaseHistory(m_ctx.connections.conn1(), request);
}

void ProductActions::Action4Execute()
{
    RecordSet& l = m_ctx.lines();
    if (!l.isActive() || (l.isEmpty() && !l.isEditing()))
        return;
    dialogs::PriceResetLine line;
    line.prodId = lineText(lf::PROD_ID);
    line.prodBarcode = lineText(lf::PROD_BARCODE);
    line.prodName = lineText(lf::PROD_NAME);
    line.prodScale = lineText(lf::PROD_SCALE);
    line.salePrice = l.field(lf::SALE_PRICE).asFloat();
    const double price = m_ctx.dialogs().showPriceReset(m_ctx.connections.conn1(), m_ctx.rights.rightsTable(),
                                                        m_ctx.rights.formName(), line);
    // The product's prices were written by the dialog; the line follows only while the bill is
    // being edited, so that a bill only viewed is not refused its price update.
    if (!m_ctx.header().isEditing() || price == line.salePrice)
        return;
    editCurrentLine(m_ctx.lines());
    l.field(lf::SALE_PRICE).setValue(price);
}

void ProductActions::updateBarcode()
{
    RecordSet& l = m_ctx.lines();
    if (!l.isActive() || (l.isEmpty() && !l.isEditing()))
        return;
    // A clerk who may not write to the product is not asked.
    m_ctx.rights.requireRight(QStringLiteral("S_EDIT"));
    if (!m_ctx.ui.confirm(barcodeQuestion()))
        return;
    // At once, also for a line not saved yet: the product's barcode is the product's, not the
    // bill's.
    m_ctx.connections.conn1().execute(kBarcodeUpdate,
                                      {{QStringLiteral("prod_barcode"), lineText(lf::PROD_BARCODE)},
                                       {QStringLiteral("prod_id"), lineText(lf::PROD_ID)}});
}

}  // namespace tovra::bill
