#include "bill/pricing.h"

#include "bill/bill_fields.h"
#include "bill/line_arithmetic.h"

namespace tovra::bill {

std::optional<int> priceSourceOf(const QString& priceFlag)
{
    bool ok = false;
    const int source = priceFlag.trimmed().toInt(&ok);
    return ok ? std::optional<int>(source) : std::nullopt;
}

// Of several history rows the first entered counts: STORY_IN has no key, so the stated order
// is its receipt date, then the cost (lowest first), which keeps two clerks on the same price.
QString Pricing::historyStatement()
{
    return QStringLiteral("select STD_COST from STORY_IN where PROVIDER_ID = :PROVIDER_ID and TEMPPRODID = :CODE "
                          "order by BILL_DATE, STD_COST rows 1");
}

QString Pricing::quotationStatement()
{
    // The latest quotation on or before the bill date; dates are "YYYY/MM/DD" texts.
    return QStringLiteral(
        "select in_price, sal_price, INI_DATE from QUOT_SUB where PROVIDER_ID = :PROVIDER_ID and TEMPPRODID = :CODE "
        "and INI_DATE <= :BILL_DATE order by INI_DATE desc, MASTERBILLID desc rows 1");
}

QString Pricing::purchasePromotionStatement()
{
    // Of several promotions covering the date, the one with the lowest bill number (the first
    // entered) counts; both ends of the period are included.
    return QStringLiteral(
        "select m.MASTERBILLID, m.PROVIDER_ID, m.INI_DATE, m.END_DATE, s.TEMPPRODID, s.PROD_ID, s.PROD_NAME, "
        "s.SP_COST, s.PSALE_FLAG, s.PSALE_PRICE, s.G_PROD_ID, s.G_QTY, s.N_QTY "
        "from INPROMOTION_MASTER m join INPROMOTION_SUB s on s.MASTERBILLID = m.MASTERBILLID "
        "where m.PROVIDER_ID = :PROVIDER_ID and m.INI_DATE <= :BILL_DATE and m.END_DATE >= :BILL_DATE "
        "and s.TEMPPRODID = :CODE order by m.MASTERBILLID, s.PROD_ID rows 1");
}

QString Pricing::salesPromotionStatement()
{
    // The sales promotion that started last counts; of two starting the same day, the lower
    // bill number.
    return QStringLiteral(
        "select m.masterbillid, m.Pini_date, m.Pend_date, s.tempprodid, s.prod_id, s.psale_price, s.vnew_cost "
        "from psale_master m join psale_sub s on s.masterbillid = m.masterbillid "
        "where m.Pini_date <= :BILL_DATE and m.Pend_date >= :BILL_DATE and s.tempprodid = :CODE "
        "order by m.Pini_date desc, m.masterbillid rows 1");
}

Pricing::Pricing(BillRecords& records, BillState& state, BillConnections& connections)
    : m_lines(records.CDS_InstorageSub)
    , m_header(records.CDS_Instorage)
    , m_state(state)
    , m_connections(connections)
    , m_history(historyStatement())
    , m_lowest(
          QStringLiteral("select min(STD_COST) from TOVRA_SUB where PROVIDER_ID = :PROVIDER_ID and TEMPPRODID = :CODE"))
    , m_quotation(quotationStatement())
    , m_purchasePromotion(purchasePromotionStatement())
    , m_salesPromotion(salesPromotionStatement())
{
}

QString Pricing::provider() const { return m_header.field(hf::PROVIDER_ID).asString(); }

QString Pricing::billDate() const { return m_header.field(hf::BILL_DATE).asString(); }

void Pricing::set(const QString& field, const QVariant& value) { m_lines.setValue(field, value); }

void Pricing::headerSourcePackUnit(const ProductRow& product)
{
    const std::optional<int> source = priceSourceOf(m_header.field(hf::PRICE_FLAG).asString());
    if (source == 0) {
        set(lf::B_PRICE, product.value("STD_COST"));
    } else if (source == 1) {
        // The pack-unit form matches the history on the product id, whatever code was typed.
        const std::optional<ProductRow> history = firstRow(
            m_history.on(m_connections),
            {{QStringLiteral("PROVIDER_ID"), provider()},
             {QStringLiteral("CODE"), m_lines.field(lf::PROD_ID).asString()}});
        if (history) {
            set(lf::STD_COST, history->value("STD_COST"));
            set(lf::B_PRICE, history->value("STD_COST"));
        } else {
            set(lf::B_PRICE, m_lines.value(lf::STD_COST));
        }
    }
    // The costs above are per base unit. A base code goes on to the purchase unit, whose unit
    // rule prices it; a pack barcode keeps its pack and gets no such step, so without this the
    // six-pack scanned by its own barcode would be priced as one bottle. Assigning the unit
    // again lets the unit rule price the pack from the cost just set.
    if ((source == 0 || source == 1) && m_lines.field(lf::V_UNIT).asString() != product.value("UNITNAME").toString())
        set(lf::V_UNIT, m_lines.value(lf::V_UNIT));
}

void Pricing::headerSourceSalesPackage(const QString& code)
{
    const std::optional<int> source = priceSourceOf(m_header.field(hf::PRICE_FLAG).asString());
    const QVariantMap params{{QStringLiteral("PROVIDER_ID"), provider()}, {QStringLiteral("CODE"), code}};
    if (source == 1) {
        if (const std::optional<ProductRow> history = firstRow(m_history.on(m_connections), params))
            set(lf::B_PRICE, history->value("STD_COST"));
    } else if (source == 3) {
        const std::optional<ProductRow> lowest = firstRow(m_lowest.on(m_connections), params);
        const double cost = lowest ? NumberOrZero(lowest->values.value(lowest->values.firstKey())) : 0;
        if (cost > 0)
            set(lf::B_PRICE, cost);
    }
}

void Pricing::commonPart(const QString& code)
{
    const QVariantMap params{{QStringLiteral("PROVIDER_ID"), provider()},
                             {QStringLiteral("CODE"), code},
                             {QStringLiteral("BILL_DATE"), billDate()}};
    if (const std::optional<ProductRow> quote = firstRow(m_quotation.on(m_connections), params)) {
        set(lf::B_PRICE, quote->value("IN_PRICE"));
        set(lf::SALE_PRICE, quote->value("SAL_PRICE"));
    }

    if (const std::optional<ProductRow> promo = firstRow(m_purchasePromotion.on(m_connections), params)) {
        m_state.PromotionApplied = true;
        const QString kind = promo->text("PSALE_FLAG").left(1);
        if (kind == QLatin1String("0") || kind == QLatin1String("1")) {
            set(lf::B_PRICE, promo->value("SP_COST"));
            set(lf::SALE_PRICE, promo->value("PSALE_PRICE"));
        }
        if (kind == QLatin1String("1")) {
            set(lf::V_QTY, promo->value("N_QTY"));
            // The free quantity is counted in the unit the paid quantity N_QTY is counted in, the
            // unit entered; the line posting turns it into base units (give_qty), so it reaches
            // the stored line instead of being recomputed away.
            set(lf::V_GIVE_QTY, promo->value("G_QTY"));
        }
        return;  // a purchase promotion leaves the sales promotion unasked
    }

    QVariantMap byDate = params;
    byDate.remove(QStringLiteral("PROVIDER_ID"));
    if (const std::optional<ProductRow> sale = firstRow(m_salesPromotion.on(m_connections), byDate)) {
        set(lf::SALE_PRICE, sale->value("PSALE_PRICE"));
        set(lf::B_PRICE, NumberOrZero(sale->value("VNEW_COST")));
    }
    m_state.PromotionApplied = false;
}

}  // namespace tovra::bill
