/*
 * Compares what the bill takes in with what its purchase orders still expect, and tells the clerk
 * of each difference. checkAgainstOrders() drives it: billTakes() collects the lines that name an
 * order, orderedProducts() reads those orders from the database, ReceiptDeviations() does the
 * arithmetic and ReceiptDeviationText() words the result. The two free functions work on plain
 * lists, without database or window. The outcome is silence, a notice, or a question whose refusal
 * throws Abort.
 */
#include "bill/receipt_check.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "bill/bill_fields.h"
#include "bill/rounding.h"
#include "platform/db/statement.h"
#include "platform/files/texts.h"
#include "platform/recordset/errors.h"

namespace tovra::bill {

namespace {

// Sums of doubles: a difference below this is what the sums left over, not goods.
constexpr double kNothing = 1e-9;

// One order's products: the order's lines summed by product, in the order first entered, with
// what this bill held of each when it was last stored. A disabled order expects nothing more.
const QString kOrderedProducts = QStringLiteral(
    "select b.PROD_ID, max(b.PROD_NAME), max(b.UNITNAME), "
    "sum(coalesce(b.QTY, 0) + coalesce(b.GIVE_QTY, 0)), sum(coalesce(b.IN_QTY, 0)), "
    "(select sum(coalesce(s.QTY, 0) + coalesce(s.give_qty, 0)) from TOVRA_SUB s "
    "where s.MASTERBILLID = :MASTERBILLID and s.SOURCEID = b.MASTERBILLID and s.PROD_ID = b.PROD_ID) "
    "from BUYBILL_SUB b join BUYBILL_MASTER a on a.MASTERBILLID = b.MASTERBILLID "
    "where b.MASTERBILLID = :SOURCEID and a.DISABLE_FLAG = 'False' and b.PROD_ID is not null "
    "group by b.MASTERBILLID, b.PROD_ID order by min(b.KEYINTIME)");

// The null character keeps the two parts apart: without it, order A1 with product 2 and order A
// with product 12 would share one key.
QString key(const QString& order, const QString& prodId) { return order + QChar(0) + prodId; }

QString figure(double d) { return files::floatToStr(d); }

}  // namespace

// With 100 ordered, 60 received, 20 of them by this bill as stored, and a tolerance of 5 percent,
// the others took 40 and 60 remain. Taking 50 is Short, 60 gives no deviation, 63 is Over, and 70
// is BeyondTolerance because it passes 65.
QList<ReceiptDeviation> ReceiptDeviations(const QList<OrderedProduct>& products, const QList<BillTake>& takes,
                                          double tolerancePercent)
{
    QHash<QString, double> taken;
    QSet<QString> orders;
    for (const BillTake& t : takes) {
        // Several bill lines of one product add up here, so they are measured together against the
        // order.
        taken[key(t.order, t.prodId)] += t.qty;
        orders.insert(t.order);
    }
    QList<ReceiptDeviation> out;
    for (const OrderedProduct& p : products) {
        if (!orders.contains(p.order))
            continue;
        ReceiptDeviation d;
        d.product = p;
        // What the other receipts took; IN_QTY counts this bill as last stored.
        const double others = std::max(0.0, p.received - p.storedHere);
        // Never below zero: once other receipts have filled the order, nothing remains and
        // whatever this bill takes is over.
        d.remaining = std::max(0.0, p.ordered - others);
        // A product the bill has no line of yields 0 here, and so counts as Short while some of it
        // remains.
        d.takes = taken.value(key(p.order, p.prodId));
        // The percentage is of the whole ordered quantity, not of the remainder: 5 percent of 100
        // allows 5 more even when only 60 remain.
        const double allowed = p.ordered * tolerancePercent / 100;
        // The widest limit is tested first, since a quantity beyond the tolerance would also pass
        // the test for Over.
        if (d.takes > d.remaining + allowed + kNothing)
            d.kind = ReceiptDeviation::Kind::BeyondTolerance;
        else if (d.takes > d.remaining + kNothing)
            d.kind = ReceiptDeviation::Kind::Over;
        else if (d.takes < d.remaining - kNothing)
            d.kind = ReceiptDeviation::Kind::Short;
        else
            continue;
        out.append(d);
    }
    return out;
}

QString ReceiptDeviationText(const QList<ReceiptDeviation>& deviations, double tolerancePercent)
{
    // What the clerk must decide on comes first: beyond the tolerance, then over, then short.
    QList<ReceiptDeviation> listed = deviations;
    // The stable sort keeps the order of the products within each rank. Rank 0 must be tested
    // before overReceived(), which is true for BeyondTolerance as well.
    std::stable_sort(listed.begin(), listed.end(), [](const ReceiptDeviation& a, const ReceiptDeviation& b) {
        const auto rank = [](const ReceiptDeviation& d) {
            return d.kind == ReceiptDeviation::Kind::BeyondTolerance ? 0 : d.overReceived() ? 1 : 2;
        };
        return rank(a) < rank(b);
    });
    QStringList lines{QStringLiteral("進貨數量與採購單不符（以基本單位計）：")};
    for (qsizetype i = 0; i < listed.size() && i < kReceiptDeviationsListed; ++i) {
        const ReceiptDeviation& d = listed[i];
        const OrderedProduct& p = d.product;
        // One arg() call fills all the places in a single pass, so a percent sign and digit inside
        // a product name is not taken for a place to fill.
        QString line = QStringLiteral("採購單 %1 %2 %3：訂購 %4 %5，尚欠 %6，本單進貨 %7，")
                           .arg(p.order, p.prodId, p.name, figure(p.ordered), p.unit, figure(d.remaining),
                                figure(d.takes));
        if (d.overReceived())
            line += QStringLiteral("超收 %1").arg(figure(d.takes - d.remaining));
        else
            line += QStringLiteral("仍短少 %1").arg(figure(d.remaining - d.takes));
        if (d.kind == ReceiptDeviation::Kind::BeyondTolerance)
            line += QStringLiteral("（超過容許 %1%）").arg(figure(tolerancePercent));
        lines << line;
    }
    // A box taller than the screen hides its buttons.
    if (listed.size() > kReceiptDeviationsListed)
        lines << QStringLiteral("……另有 %1 項不符").arg(listed.size() - kReceiptDeviationsListed);
    // After the sort, the first entry alone tells whether any deviation is beyond the tolerance.
    if (!listed.isEmpty() && listed.first().kind == ReceiptDeviation::Kind::BeyondTolerance)
        lines << QString() << QStringLiteral("超收超過容許範圍，確定存檔?");
    return lines.join(QLatin1Char('\n'));
}

// Gives one entry for each line that names both an order and a product, bought and gift quantity
// together; ReceiptDeviations() does the summing.
QList<BillTake> ReceiptCheck::billTakes() const
{
    RecordSet& lines = m_ctx.lines();
    QList<BillTake> out;
    if (!lines.isActive())
        return out;
    const int source = lines.fieldIndex(lf::SOURCEID);
    const int prodId = lines.fieldIndex(lf::PROD_ID);
    const int qty = lines.fieldIndex(lf::QTY);
    const int give = lines.fieldIndex(lf::give_qty);
    for (int r = 0; r < lines.rowCount(); ++r) {
        // Trimmed, so that the same order number with and without padding counts as one order.
        const QString order = lines.valueAt(r, source).toString().trimmed();
        const QString product = lines.valueAt(r, prodId).toString();
        // A line the save leaves out takes nothing in.
        if (order.isEmpty() || product.isEmpty())
            continue;
        out.append({order, product, NumberOrZero(lines.valueAt(r, qty)) + NumberOrZero(lines.valueAt(r, give))});
    }
    return out;
}

// Reads each distinct order once, in the order the bill first names it. An order that is disabled
// or not found adds no products, so lines against it raise no deviation.
QList<OrderedProduct> ReceiptCheck::orderedProducts(const QList<BillTake>& takes) const
{
    QStringList orders;
    for (const BillTake& t : takes)
        if (!orders.contains(t.order))
            orders << t.order;
    QList<OrderedProduct> out;
    if (orders.isEmpty())
        return out;
    db::Statement s = m_ctx.connections.conn1().prepare(kOrderedProducts);
    // Bound once for all the orders; only SOURCEID changes in the loop. The subquery's sum is NULL
    // when the bill has nothing stored of a product, which is why the figures go through
    // NumberOrZero.
    s.bind(QStringLiteral("MASTERBILLID"), m_ctx.header().field(hf::MASTERBILLID).asString());
    for (const QString& order : orders) {
        s.bind(QStringLiteral("SOURCEID"), order);
        s.execute();
        while (s.next())
            out.append({order, s.value(0).toString(), s.value(1).toString(), s.value(2).toString(),
                        NumberOrZero(s.value(3)), NumberOrZero(s.value(4)), NumberOrZero(s.value(5))});
    }
    return out;
}

void ReceiptCheck::checkAgainstOrders()
{
    const QList<BillTake> takes = billTakes();
    if (takes.isEmpty())
        return;
    const double tolerance = m_ctx.settings.ORDER_TOLERANCE;
    const QList<ReceiptDeviation> deviations = ReceiptDeviations(orderedProducts(takes), takes, tolerance);
    if (deviations.isEmpty())
        return;
    const QString text = ReceiptDeviationText(deviations, tolerance);
    // Searches the unsorted list, yet finds the same deviation the box shows first, because the
    // sort there is stable.
    const auto beyond = std::find_if(deviations.begin(), deviations.end(), [](const ReceiptDeviation& d) {
        return d.kind == ReceiptDeviation::Kind::BeyondTolerance;
    });
    if (beyond == deviations.end()) {
        m_ctx.ui.information(text);
        return;
    }
    // A confirmed over-receipt returns normally, and the save goes on.
    if (m_ctx.ui.confirmGivingUp(text))
        return;
    // Back to the first line of the product taken in beyond what was ordered.
    RecordSet& lines = m_ctx.lines();
    const int source = lines.fieldIndex(lf::SOURCEID);
    const int prodId = lines.fieldIndex(lf::PROD_ID);
    for (int r = 0; r < lines.rowCount(); ++r) {
        // The order is trimmed as in billTakes(); compared untrimmed, a padded number would not
        // match.
        if (lines.valueAt(r, source).toString().trimmed() == beyond->product.order &&
            lines.valueAt(r, prodId).toString() == beyond->product.prodId) {
            // Record numbers start at 1, rows at 0.
            lines.setRecNo(r + 1);
            break;
        }
    }
    m_ctx.ui.focus(QStringLiteral("bsSkinDBGrid1"));
    // Thrown last, after the row and the focus are set, so that the clerk lands on the line to
    // correct.
    throw Abort();
}

}  // namespace tovra::bill
