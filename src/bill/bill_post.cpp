#include "bill/bill_post.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include "bill/bill_fields.h"
#include "bill/bill_save.h"
#include "bill/header_rules.h"
#include "bill/line_entry.h"
#include "bill/line_rules.h"
#include "bill/receipt_check.h"

#include "bill/rounding.h"
#include "bill/totals.h"
#include "platform/db/db_error.h"
#include "platform/db/lock_retry.h"
#include "platform/files/texts.h"
#include <cmath>

namespace tovra::bill {

namespace {

const QString kNoTaxKind = QStringLiteral("稅別未設置..!");
const QString kNoStock = QStringLiteral("分倉代號未選擇...!");
const QString kNoLines = QStringLiteral("單據沒有商品明細，無法存檔...!");

Q_LOGGING_CATEGORY(lcBill, "tovra.bill")

}  // namespace

BillPost::BillPost(const BillContext& ctx, BillNumbering& numbering, HeaderTotals& totals, DataImports& imports)
    : m_ctx(ctx)
    , m_numbering(numbering)
    , m_totals(totals)
    , m_imports(imports)
{
}

void BillPost::refuse(const QString& message)
{
    m_ctx.ui.warning(message);
    throw Abort();
}

void BillPost::CDS_InstorageBeforePost()
{
    RecordSet& h = m_ctx.header();
    const bool newBill = h.state() == DataSetState::Insert;
    h.setValue(hf::ACC_DATE, HeaderRules::entryDateText(m_ctx.model.get().MaskEdit2, m_ctx.ui));
    postEditingLine(true);
    if (h.field(hf::TAX_KIND).asString().isEmpty())
        refuse(kNoTaxKind);
    if (h.field(hf::STOCK_ID).asString().isEmpty())
        refuse(kNoStock);
    QElapsedTimer took;
    took.start();
    try {
        // The bill date's rule makes sure the date has its counter row: the database is
        // reached from here on.
        prepareHeader();
        checkLinesBeforeNumber();
        ReceiptCheck(m_ctx).checkAgainstOrders();
        if (newBill)
            h.setValue(hf::MASTERBILLID, m_numbering.allocate(h.field(hf::BILL_DATE).asString()));
        stampLines();
        workOutPayment();
        save();
    } catch (const BillNumberTaken& e) {
        qCWarning(lcBill).noquote() << QStringLiteral("bill %1 not saved after %2 ms: %3")
                                           .arg(h.field(hf::MASTERBILLID).asString())
                                           .arg(took.elapsed())
                                           .arg(e.message());
        m_ctx.ui.warning(e.message());
        throw Abort();
    } catch (const db::DbError& e) {
        qCWarning(lcBill).noquote() << QStringLiteral("bill %1 not saved (%2, %3 lines) after %4 ms: %5 [gdsCode %6, "
                                                      "SQLSTATE %7]")
                                           .arg(h.field(hf::MASTERBILLID).asString(),
                                                newBill ? QStringLiteral("new") : QStringLiteral("changed"))
                                           .arg(storableLines(m_ctx.lines()))
                                           .arg(took.elapsed())
                                           .arg(e.message())
                                           .arg(e.gdsCode())
                                           .arg(e.sqlState());
        // A shop's server that restarted broke the attachments: the next try attaches afresh.
        m_ctx.connections.recoverFrom(e);
        refuse(QStringLiteral("單據未存檔...!\n%1").arg(e.message()));
    }
    qCInfo(lcBill).noquote() << QStringLiteral("bill %1 saved (%2, %3 lines) in %4 ms")
                                    .arg(h.field(hf::MASTERBILLID).asString(),
                                         newBill ? QStringLiteral("new") : QStringLiteral("changed"))
                                    .arg(storableLines(m_ctx.lines()))
                                    .arg(took.elapsed());
    // What was saved is the new baseline: a later cancel goes back to it, not to the lines as
    // they were loaded before.
    m_ctx.lines().mergeChangeLog();
    m_imports.billSaved(h.field(hf::MASTERBILLID).asString());
}

void BillPost::postEditingLine(bool cancelWithoutCode)
{
    RecordSet& lines = m_ctx.lines();
    if (!lines.isActive() || !lines.isEditing())
        return;
    if (cancelWithoutCode && lines.field(lf::TEMPPRODID).asString().isEmpty())
        lines.cancel();
    else
        lines.post();
}

void BillPost::prepareHeader()
{
    RecordSet& h = m_ctx.header();
    h.setValue(hf::BILL_DATE, HeaderRules::entryDateText(m_ctx.model.get().MaskEdit1, m_ctx.ui));
    postEditingLine(false);
    h.setValue(hf::CHG_DATE, files::formatDate(m_ctx.today()));
    h.setValue(hf::CHG_USER, m_ctx.settings.userid);
    if (h.field(hf::IDISCOUNT).isNull())
        h.setValue(hf::IDISCOUNT, 100.0);
}

void BillPost::checkLinesBeforeNumber()
{
    // Before a number is handed out: a bill refused here keeps the counter where it was.
    RecordSet& lines = m_ctx.lines();
    // A line with a code, a quantity or an amount but no product would be left out of the save
    // while its amount stays in the header's totals: the bill would store a total its lines do
    // not add up to. The clerk is taken to the line instead.
    if (const std::optional<int> row = firstLineWithoutProduct(lines)) {
        lines.setRecNo(*row);
        m_ctx.ui.focus(QStringLiteral("bsSkinDBGrid1"));
        refuse(QStringLiteral("第 %1 筆明細沒有商品，無法存檔...!").arg(*row));
    }
    if (storableLines(lines) == 0)
        refuse(kNoLines);
    // Lines each within bounds can still add up past what the total boxes show.
    const double total = NumberOrZero(m_ctx.header().value(hf::TOTAL_MONEY));
    if (std::fabs(total) > LineRules::kLargestAmount)
        refuse(LineRules::beyondText(m_ctx.header().field(hf::TOTAL_MONEY).displayLabel(), LineRules::kLargestAmount,
                                     total));
    const int give = lines.fieldIndex(lf::give_qty);
    const int price = lines.fieldIndex(lf::V_PRICE);
    const int code = lines.fieldIndex(lf::TEMPPRODID);
    const int prodId = lines.fieldIndex(lf::PROD_ID);
    for (int row = 0; row < lines.rowCount(); ++row) {
        // A wholly empty line is left out of the save, so its price does not matter.
        if (lines.valueAt(row, prodId).toString().isEmpty())
            continue;
        // A gift line may be free; a bought line may not.
        if (NumberOrZero(lines.valueAt(row, give)) == 0 && NumberOrZero(lines.valueAt(row, price)) == 0) {
            lines.setRecNo(row + 1);
            refuse(QStringLiteral("品項") + lines.valueAt(row, code).toString() + QStringLiteral("單價不可為零"));
        }
    }
}

void BillPost::stampLines()
{
    RecordSet& h = m_ctx.header();
    RecordSet& lines = m_ctx.lines();
    const QVariant bill = h.value(hf::MASTERBILLID);
    const QVariant flag = h.value(hf::FLAG);
    const QVariant provider = h.value(hf::PROVIDER_ID);
    const QVariant date = h.value(hf::BILL_DATE);
    lines.disableControls();
    try {
        lines.first();
        while (!lines.eof()) {
            lines.edit();
            lines.setValue(lf::MASTERBILLID, bill);
            lines.setValue(lf::FLAG, flag);
            lines.setValue(lf::PROVIDER_ID, provider);
            lines.setValue(lf::BILL_DATE, date);
            m_totals.applyNetCost();
            lines.post();
            lines.next();
        }
    } catch (...) {
        lines.enableControls();
        throw;
    }
    lines.enableControls();
}

void BillPost::workOutPayment()
{
    RecordSet& h = m_ctx.header();
    const double money = NumberOrZero(h.value(hf::TOTAL_MONEY));
    const double discount = money - RoundToInt(money * NumberOrZero(h.value(hf::IDISCOUNT)) / 100);
    h.setValue(hf::TOTAL_DISCOUNT, discount);
    SurplusInput in;
    in.totalMoney = money;
    in.totalDiscount = NumberOrZero(h.field(hf::TOTAL_DISCOUNT).asString());
    in.payedAmt = NumberOrZero(h.field(hf::PAYED_AMT).asString());
    in.totalDiscount2 = NumberOrZero(h.field(hf::TOTAL_DISCOUNT2).asString());
    h.setValue(hf::SURPLUS, Surplus(in));
}

QString BillPost::accountsDate() const
{
    // The accounts-date picker shows the header's ACC_DATE; a text that is no date shows none.
    const QString text = m_ctx.header().field(hf::ACC_DATE).asString();
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

// The bill is written as the last step before the header is stored in memory, so that a bill
// the database refused stays in editing with everything the clerk typed, ready for another F8.
void BillPost::save()
{
    SaveOptions options;
    options.billKind = m_ctx.identity.billKind;
    options.AUTO_DEL_BUY = m_ctx.settings.AUTO_DEL_BUY;
    options.accountsDate = accountsDate();
    options.newBill = m_ctx.header().state() == DataSetState::Insert;
    BusyCursor busy(m_ctx.ui);
    // Another clerk receiving the same product at this moment holds its row until that bill is
    // committed: the whole save, rolled back, is tried again.
    db::withLockRetry([&] { saveBill(m_ctx.connections.conn2(), m_ctx.header(), m_ctx.lines(), options); });
}

}  // namespace tovra::bill
