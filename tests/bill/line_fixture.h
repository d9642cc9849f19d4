#pragma once

// A stand-in for the line record set, just big enough to play the field-rule
// cascade the way the record set does: assigning a field runs its rule before
// the value is stored, fields being assigned read as their new value, rules
// nest depth first in the order of their assignments. It proves that the
// rules' results, applied in order, give the behaviour of the whole cascade.

#include "bill/line_arithmetic.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace tovra::bill::test {

class LineFixture {
public:
    explicit LineFixture(LookupMode mode, int totalKind = 0) : m_mode(mode), m_totalKind(totalKind) { }

    // Store without running a rule: the values a line was loaded with.
    void load(const QString& field, const QVariant& value) { m_stored[field] = value; }

    QVariant value(const QString& field) const
    {
        if (m_pending.contains(field))
            return m_pending.value(field);
        return m_stored.value(field);
    }
    double number(const QString& field) const { return NumberOrZero(value(field)); }
    QString text(const QString& field) const { return value(field).toString(); }

    void assign(const QString& field, const QVariant& newValue)
    {
        const bool nested = m_pending.contains(field);
        const QVariant outer = m_pending.value(field);
        m_pending[field] = newValue;
        m_log.append(field);
        apply(ruleFor(field));
        if (nested)
            m_pending[field] = outer;
        else
            m_pending.remove(field);
        m_stored[field] = newValue;
    }

    // The line is about to be stored.
    void post() { apply(LinePosting(postingInput()).assignments()); }

    // Every field assigned so far, in order (rules included).
    const QStringList& log() const { return m_log; }

private:
    void apply(const Assignments& list)
    {
        for (const FieldAssignment& a : list)
            assign(a.field, a.value);
    }

    LineUnits units() const
    {
        return {text("UNITNAME"), text("PACK1_NAME"), number("PACK1_QTY"), text("PACK2_NAME"), number("PACK2_QTY")};
    }

    Assignments ruleFor(const QString& field) const
    {
        if (field == "V_QTY" || field == "V_PRICE")
            return AmountRule({m_mode, number("V_QTY"), number("V_PRICE")}).assignments();
        if (field == "B_PRICE" || field == "U_DIS")
            return DiscountRule({number("B_PRICE"), OptionalNumber(value("U_DIS"))}).assignments();
        if (field == "V_UNIT")
            return UnitRule({m_mode, text("V_UNIT"), units(), number("STD_COST")}).assignments();
        if (field == "STD_COST")
            return CostRule({m_mode, number("STD_COST"), number("SALE_PRICE")}).assignments();
        return {};
    }

    LinePostingInput postingInput() const
    {
        LinePostingInput in;
        in.mode = m_mode;
        in.totalKind = m_totalKind;
        in.vQty = number("V_QTY");
        in.vPrice = number("V_PRICE");
        in.amt = number("AMT");
        in.vUnit = text("V_UNIT");
        in.units = units();
        in.packQty = number("PACK_QTY");
        in.vGiveQty = number("V_GIVE_QTY");
        in.qty = number("QTY");
        in.giveQty = number("give_qty");
        in.stdCost = number("STD_COST");
        in.salePrice = number("SALE_PRICE");
        in.oldQty = number("OLD_QTY");
        in.taxKind = text("TAX_KIND");
        in.freeTax = number("FREE_TAX");
        return in;
    }

    LookupMode m_mode;
    int m_totalKind;
    QHash<QString, QVariant> m_stored;
    QHash<QString, QVariant> m_pending;
    QStringList m_log;
};

}  // namespace tovra::bill::test
