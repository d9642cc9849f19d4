#include "bill/line_rules.h"

#include "bill/bill_fields.h"
#include "bill/header_totals.h"
#include "bill/product_index.h"
#include "platform/recordset/errors.h"

#include <QLocale>
#include <cmath>
#include <optional>

namespace tovra::bill {

namespace {

// A field's value as a number, 0 for none. A number field holds a double or nothing, read where
// it lies: the rules read a line's numbers many times over for every line an import fills.
double number(const Field* f) { return f->type() == FieldType::Real ? f->asFloat() : NumberOrZero(f->value()); }

std::optional<double> optionalNumber(const Field* f)
{
    if (f->type() != FieldType::Real)
        return OptionalNumber(f->value());
    return f->isNull() ? std::nullopt : std::optional<double>(f->asFloat());
}

// The one assignment of a rule that makes at most one (what its assignments() lists), made
// straight into the field: the rules run for every line an import fills, and a list of named
// assignments per rule cost more than the arithmetic.
template <class T> void assignIf(Field* field, const std::optional<T>& value)
{
    if (value)
        field->setValue(*value);
}

}  // namespace

LineRules::LineRules(BillRecords& records, const BillSettings& settings, Ui& ui)
    : m_lines(records.CDS_InstorageSub)
    , m_header(records.CDS_Instorage)
    , m_settings(settings)
    , m_ui(ui)
{
    auto line = [this](const QString& name) { return &m_lines.field(name); };
    m_f = LineFields{line(lf::V_QTY),      line(lf::V_PRICE),   line(lf::B_PRICE),    line(lf::U_DIS),
                     line(lf::V_UNIT),     line(lf::STD_COST),  line(lf::AMT),        line(lf::UNITNAME),
                     line(lf::PACK1_NAME), line(lf::PACK1_QTY), line(lf::PACK2_NAME), line(lf::PACK2_QTY),
                     line(lf::PACK_QTY),   line(lf::QTY),       line(lf::V_GIVE_QTY), line(lf::give_qty),
                     line(lf::SALE_PRICE), line(lf::OLD_QTY),   line(lf::TAX_KIND),   line(lf::FREE_TAX),
                     line(lf::DISCOUNT),   line(lf::NEW_QTY),   line(lf::FREE_AMT)};
}

LineUnits LineRules::lineUnits() const
{
    return {m_f.UNITNAME->asString(), m_f.PACK1_NAME->asString(), number(m_f.PACK1_QTY), m_f.PACK2_NAME->asString(),
            number(m_f.PACK2_QTY)};
}

// ---- field rules -------------------------------------------------------------------------------
// Each rule reads its own field as the new value (the record set shows it so while the rule runs)
// and every other field as stored.

QString LineRules::beyondText(const QString& label, double largest, double value)
{
    const QLocale l(QLocale::English);
    return QStringLiteral("「%1」最多 %2，%3 無法接受...!")
        .arg(label, l.toString(qlonglong(largest)), l.toString(value, 'g', 15));
}

QString LineRules::implausibleQuantityText(double qty, const QString& unit, double plausible)
{
    const QLocale l(QLocale::English);
    return QStringLiteral("數量 %1 %2 超過平常的 %3，確定無誤?")
        .arg(l.toString(qty, 'g', 15), unit, l.toString(qlonglong(plausible)));
}

double LineRules::refuseBeyond(const Field& field, double largest)
{
    const double v = number(&field);
    if (std::fabs(v) <= largest)
        return v;
    m_ui.warning(beyondText(field.displayLabel().isEmpty() ? field.name() : field.displayLabel(), largest, v));
    throw Abort();
}

void LineRules::confirmPlausibleQuantity()
{
    const double qty = number(m_f.V_QTY);
    const QString unit = m_f.V_UNIT->asString();
    const double plausible = m_settings.plausibleQuantity(unit);
    if (plausible <= 0 || std::fabs(qty) <= plausible)
        return;
    const QString line = m_lines.field(lf::KEYINTIME).asString();
    if (line == m_confirmedLine && qty == m_confirmedQty)
        return;
    if (!m_ui.confirmGivingUp(implausibleQuantityText(qty, unit, plausible))) {
        m_ui.focus(QStringLiteral("bsSkinDBGrid1"));
        throw Abort();
    }
    m_confirmedLine = line;
    m_confirmedQty = qty;
}

void LineRules::CDS_InstorageSubV_QTYValidate(Field& field)
{
    const double vQty = refuseBeyond(field, kLargestQuantity);
    assignIf(m_f.AMT, AmountRule({mode(), vQty, number(m_f.V_PRICE)}).amt);
}

void LineRules::CDS_InstorageSubV_PRICEValidate(Field& field)
{
    const double vPrice = refuseBeyond(field, kLargestAmount);
    assignIf(m_f.AMT, AmountRule({mode(), number(m_f.V_QTY), vPrice}).amt);
}

void LineRules::CDS_InstorageSubB_PRICEValidate(Field& field)
{
    const double bPrice = refuseBeyond(field, kLargestAmount);
    m_f.V_PRICE->setValue(DiscountRule({bPrice, optionalNumber(m_f.U_DIS)}).vPrice);
}

void LineRules::CDS_InstorageSubU_DISValidate(Field& field)
{
    m_f.V_PRICE->setValue(DiscountRule({number(m_f.B_PRICE), optionalNumber(&field)}).vPrice);
}

void LineRules::CDS_InstorageSubV_UNITValidate(Field& field)
{
    assignIf(m_f.B_PRICE, UnitRule({mode(), field.asString(), lineUnits(), number(m_f.STD_COST)}).bPrice);
}

void LineRules::CDS_InstorageSubSTD_COSTValidate(Field& field)
{
    assignIf(m_f.DISCOUNT, CostRule({mode(), number(&field), number(m_f.SALE_PRICE)}).discount);
}

// ---- line events -------------------------------------------------------------------------------

void LineRules::guardLineChange()
{
    if (const std::optional<Refusal> refusal = LineEditGuard(m_header.isEditing())) {
        m_ui.warning(refusal->text);
        throw Abort();
    }
}

void LineRules::CDS_InstorageSubBeforePost(RecordSet&)
{
    confirmPlausibleQuantity();
    LinePostingInput in;
    in.mode = mode();
    in.totalKind = m_settings.TOTAL_KIND;
    in.vQty = number(m_f.V_QTY);
    in.vPrice = number(m_f.V_PRICE);
    in.amt = number(m_f.AMT);
    in.vUnit = m_f.V_UNIT->asString();
    in.units = lineUnits();
    in.packQty = number(m_f.PACK_QTY);
    in.vGiveQty = number(m_f.V_GIVE_QTY);
    in.qty = number(m_f.QTY);
    in.giveQty = number(m_f.give_qty);
    in.stdCost = number(m_f.STD_COST);
    in.salePrice = number(m_f.SALE_PRICE);
    in.oldQty = number(m_f.OLD_QTY);
    in.taxKind = m_f.TAX_KIND->asString();
    in.freeTax = number(m_f.FREE_TAX);
    // In the order of LinePostingResult::assignments(). STD_COST sets off the cost rule on its
    // way; the margin assigned after it replaces the rule's figure.
    const LinePostingResult r = LinePosting(in);
    assignIf(m_f.AMT, r.amt);
    assignIf(m_f.QTY, r.qty);
    assignIf(m_f.give_qty, r.giveQty);
    assignIf(m_f.STD_COST, r.stdCost);
    assignIf(m_f.DISCOUNT, r.discount);
    m_f.NEW_QTY->setValue(r.newQty);
    assignIf(m_f.FREE_TAX, r.freeTax);
    m_f.FREE_AMT->setValue(r.freeAmt);
    // A quantity and a price each within bounds can still multiply past what a line can show.
    refuseBeyond(*m_f.AMT, kLargestAmount);
}

// ================================================================================================

}  // namespace tovra::bill
