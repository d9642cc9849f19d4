#pragma once
// Where a line's purchase price before discount (B_PRICE) and market price (SALE_PRICE) come
// from once its code is resolved: the header's price source (standard cost, purchase history,
// lowest earlier price), then the provider's quotation, then a purchase promotion or, failing
// one, a sales promotion. The sources run one after another and each overwrites what the ones
// before it set, so the order of the calls below decides which price wins. Every assignment
// goes through the line's record set, so the price rules (V_PRICE, AMT) follow each time.
#include <QString>

#include "bill/bill_records.h"
#include "bill/bill_state.h"
#include "bill/product_lookups.h"

namespace tovra::bill {

class BillConnections;

// The header's PRICE_FLAG as a price source: a whole number, or none when it is empty or not a
// number (a bill whose provider is not chosen yet has no price source of its own).
std::optional<int> priceSourceOf(const QString& priceFlag);

class Pricing {
public:
    // Every argument must outlive this object.
    Pricing(BillRecords& records, BillState& state, BillConnections& connections);

    // Header price source, pack-unit form, from the product row the product rule read:
    // "0" the product's STD_COST; "1" the provider's history cost of the line's PROD_ID (into
    // STD_COST and B_PRICE), else the line's STD_COST; any other source nothing.
    void headerSourcePackUnit(const ProductRow& product);
    // Header price source, sales-package form, for the code typed: "1" the history cost when
    // there is one; "3" the lowest cost of earlier receipts from the provider when above 0.
    void headerSourceSalesPackage(const QString& code);
    // Quotation, then purchase promotion, else sales promotion, for the code typed.
    void commonPart(const QString& code);

    // The statements, for the bench that issues the same reads bare.
    static QString historyStatement();
    static QString quotationStatement();
    static QString purchasePromotionStatement();
    static QString salesPromotionStatement();

private:
    QString provider() const;
    QString billDate() const;
    void set(const QString& field, const QVariant& value);

    RecordSet& m_lines;
    RecordSet& m_header;
    BillState& m_state;
    BillConnections& m_connections;
    PreparedRead m_history;
    PreparedRead m_lowest;
    PreparedRead m_quotation;
    PreparedRead m_purchasePromotion;
    PreparedRead m_salesPromotion;
};

}  // namespace tovra::bill
