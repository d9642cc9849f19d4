#pragma once
// F8 against the purchase orders the bill's lines came from: what each line takes in, set
// beside what its order line still expects. A clerk who takes in more than is still to come, or
// leaves an order short, is shown it once, in one box listing the lines; taking in more than
// the tolerance (Bill.ini ORDER_TOLERANCE, a percentage of the ordered quantity) refuses the
// save unless the clerk confirms it, with No as the answer a stray Enter gives.
//
// All in base units, bought and gift together, as the orders' IN_QTY counts them. A bill line
// counts against the order its own SOURCEID names (each line takes the header's when it is
// entered) and the order's lines of the same product; a product the order does not carry is no
// receipt against it. IN_QTY already holds what this bill held when it was last stored, so an
// edited bill is measured against what the other receipts left.
#include <QList>
#include <QString>

#include "bill/bill_context.h"

namespace tovra::bill {

// One product of one order, summed over the order's lines of it.
struct OrderedProduct {
    QString order;
    QString prodId;
    QString name;
    QString unit;  // the base unit's name
    double ordered = 0;  // QTY + GIVE_QTY
    double received = 0;  // IN_QTY
    double storedHere = 0;  // what this bill held of it when last stored
};

// What the bill takes in of one product against one order.
struct BillTake {
    QString order;
    QString prodId;
    double qty = 0;
};

struct ReceiptDeviation {
    enum class Kind { Over, BeyondTolerance, Short };
    Kind kind = Kind::Short;
    OrderedProduct product;
    double remaining = 0;  // still to come before this bill
    double takes = 0;  // what this bill takes in

    bool overReceived() const { return kind != Kind::Short; }
};

// The deviations in the order of the products given. Every product of an order the bill takes
// from is measured, also one the bill has no line of.
QList<ReceiptDeviation> ReceiptDeviations(const QList<OrderedProduct>& products, const QList<BillTake>& takes,
                                          double tolerancePercent);
// The box: one line a deviation, those beyond the tolerance first, then those over, then those
// short, at most kReceiptDeviationsListed of them and a count of the rest; with an over-receipt
// beyond the tolerance it ends in the question whether to save all the same.
inline constexpr qsizetype kReceiptDeviationsListed = 15;
QString ReceiptDeviationText(const QList<ReceiptDeviation>& deviations, double tolerancePercent);

class ReceiptCheck {
public:
    explicit ReceiptCheck(const BillContext& ctx) : m_ctx(ctx) { }

    // Part of the header's before-post, once the lines are posted and checked: tells the
    // deviations, and refuses with Abort when the clerk does not confirm an over-receipt beyond
    // the tolerance.
    void checkAgainstOrders();

private:
    QList<BillTake> billTakes() const;
    QList<OrderedProduct> orderedProducts(const QList<BillTake>& takes) const;

    const BillContext& m_ctx;
};

}  // namespace tovra::bill
