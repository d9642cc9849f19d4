// Appending and posting bill lines must cost the same per line for 1,000 and 10,000 lines:
// a 10,000-line import costs ten times a 1,000-line one, not a hundred. Each line runs three
// field rules (quantity, price before discount, discount) that cascade into the price and
// the amount, a new-record handler with defaults, and a running sum over the amount.
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/recordset/record_set.h"

using namespace tovra;

namespace {

void defineLines(RecordSet& rs)
{
    rs.addTextField("MASTERBILLID", 20, "單據編號");
    rs.addTextField("KEYINTIME", 20, "輸入時間");
    rs.addTextField("PROD_ID", 20, "商品編號");
    rs.addTextField("PROD_NAME", 50, "商品名稱");
    rs.addRealField("QTY", "數量");
    rs.addTextField("UNITNAME", 10, "單位");
    rs.addRealField("STD_COST", "進價");
    rs.addRealField("AMT", "金額");
    rs.addTextField("STOCK_ID", 10, "分倉代號");
    rs.addTextField("TEMPPRODID", 20, "商品編號");
    rs.addRealField("V_QTY", "數量");
    rs.addTextField("V_UNIT", 10, "單位");
    rs.addRealField("V_PRICE", "單價");
    rs.addRealField("B_PRICE", "折前單價");
    rs.addRealField("U_DIS", "折扣%");
    rs.addRealField("FREE_AMT");
    rs.addCalculatedField(
        "RECID", FieldType::Integer, [](const RecordSet&, int row) { return row + 1; }, "序");
    rs.addAggregate("SUB_Total", "AMT");

    Field& amt = rs.field("AMT");
    Field& vQty = rs.field("V_QTY");
    Field& vPrice = rs.field("V_PRICE");
    Field& bPrice = rs.field("B_PRICE");
    Field& uDis = rs.field("U_DIS");
    auto amount = [&amt, &vQty, &vPrice](Field&) { amt.setValue(vQty.asFloat() * vPrice.asFloat()); };
    vQty.setOnValidate(amount);
    auto discount = [&vPrice, &bPrice, &uDis](Field&) {
        const double u = uDis.isNull() ? 100.0 : uDis.asFloat();
        vPrice.setValue(bPrice.asFloat() * u / 100.0);
    };
    bPrice.setOnValidate(discount);
    uDis.setOnValidate(discount);
    vPrice.setOnValidate(amount);
    rs.events().newRecord = [](RecordSet& r) {
        r.setValue("MASTERBILLID", "20060308001");
        r.setValue("STOCK_ID", "01");
        r.setValue("V_QTY", 1.0);
        r.setValue("U_DIS", 100.0);
    };
}

double appendLines(int n)
{
    RecordSet rs("CDS_InstorageSub");
    defineLines(rs);
    rs.open();
    Field& code = rs.field("TEMPPRODID");
    Field& key = rs.field("KEYINTIME");
    Field& vQty = rs.field("V_QTY");
    Field& bPrice = rs.field("B_PRICE");
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        rs.append();
        key.setValue(QString::number(i));
        code.setValue(QStringLiteral("P%1").arg(i % 5000));
        vQty.setValue(double(i % 7 + 1));
        bPrice.setValue(12.5);
        rs.post();
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (rs.recordCount() != n || !rs.aggregateValue("SUB_Total").isValid())
        std::fprintf(stderr, "wrong result\n");
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The best of a few runs: the cost of the code, not of whatever else the machine did.
double bestPerLine(int n, int runs)
{
    std::vector<double> t;
    for (int r = 0; r < runs; ++r)
        t.push_back(appendLines(n) / n);
    return *std::min_element(t.begin(), t.end());
}

}  // namespace

int main()
{
    bestPerLine(1000, 2);  // warm up allocator and caches
    const double small = bestPerLine(1000, 15);
    const double large = bestPerLine(10000, 5);
    std::printf("time per_line_1000: %.5f ms\n", small);
    std::printf("time per_line_10000: %.5f ms\n", large);
    std::printf("ratio per_line_10000_vs_1000: %.3f\n", large / small);
    return 0;
}
