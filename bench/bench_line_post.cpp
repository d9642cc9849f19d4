// Posting a bill line must cost the same whether it is the 100th line of the bill or the
// 10,000th: with the repeated-product check on (INPDLINE = 1) each post runs the line posting,
// updates the product index, and recomputes the header totals from the running sums, and none of
// that may walk the lines already there.
//
// Each line is entered the way a clerk's typing enters it: code (with the repeated-product
// check), unit, quantity and price (the rule cascade), then stored. The time of every single line
// is taken; a figure is the mean over a window of lines around the 100th and the 10,000th, and
// the best of a few whole bills.
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "bill/bill_state.h"
#include "bill/header_totals.h"
#include "bill/line_rules.h"
#include "bill/product_index.h"
#include "bill/rule_wiring.h"
#include "support/scripted_ui.h"

using namespace tovra;
using namespace tovra::bill;

namespace {

constexpr int kLines = 10100;
constexpr int kWindow = 50;  // lines each side of the line measured

struct Means {
    double at100;
    double at10000;
};

double meanMs(const std::vector<double>& t, int centre)
{
    double sum = 0;
    for (int i = centre - kWindow; i < centre + kWindow; ++i)
        sum += t[size_t(i - 1)];
    return sum / (2 * kWindow);
}

Means oneBill()
{
    BillSettings settings;
    settings.INPDLINE = 1;
    settings.PROD_CODE = 0;
    settings.TOTAL_KIND = 1;
    settings.TAX_IN = 0.05;
    ScriptedUi ui;
    BillState state;
    state.BillListOpened = true;
    BillRecords records;
    HeaderTotals totals(records, settings, state);
    ProductIndex index(records.CDS_InstorageSub, settings);
    LineRules rules(records, settings, ui);
    wireLineArithmetic(records, rules, index, totals);
    RecordSet& header = records.CDS_Instorage;
    RecordSet& lines = records.CDS_InstorageSub;
    header.open();
    header.append();
    header.setValue("TAX_KIND", "1");
    header.setValue("IDISCOUNT", 95.0);
    lines.open();

    Field& key = lines.field("KEYINTIME");
    Field& code = lines.field("TEMPPRODID");
    Field& unitName = lines.field("UNITNAME");
    Field& pack1 = lines.field("PACK1_NAME");
    Field& pack1Qty = lines.field("PACK1_QTY");
    Field& stdCost = lines.field("STD_COST");
    Field& taxKind = lines.field("TAX_KIND");
    Field& vUnit = lines.field("V_UNIT");
    Field& vQty = lines.field("V_QTY");
    Field& uDis = lines.field("U_DIS");

    std::vector<double> t(kLines);
    int repeated = 0;
    for (int i = 0; i < kLines; ++i) {
        const QString k = QStringLiteral("060308-101010 %1").arg(i, 5, 10, QLatin1Char('0'));
        const QString c = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
        const auto t0 = std::chrono::steady_clock::now();
        lines.append();
        key.setValue(k);
        if (index.isRepeatedProduct(c))
            ++repeated;
        code.setValue(c);
        unitName.setValue(QStringLiteral("個"));
        pack1.setValue(QStringLiteral("盒"));
        pack1Qty.setValue(12.0);
        stdCost.setValue(10.0 + i % 7);
        if (i % 5 == 0)
            taxKind.setValue(QStringLiteral("免稅"));
        vUnit.setValue(i % 2 ? QStringLiteral("盒") : QStringLiteral("個"));
        vQty.setValue(double(i % 9 + 1));
        uDis.setValue(95.0);
        lines.post();
        const auto t1 = std::chrono::steady_clock::now();
        t[size_t(i)] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    }
    if (repeated != 0 || lines.recordCount() != kLines || header.value("TOTAL_MONEY").toDouble() <= 0)
        std::fprintf(stderr, "wrong result\n");
    return {meanMs(t, 100), meanMs(t, 10000)};
}

}  // namespace

int main()
{
    oneBill();  // warm up allocator and caches
    std::vector<double> small, large;
    for (int r = 0; r < 9; ++r) {
        const Means m = oneBill();
        small.push_back(m.at100);
        large.push_back(m.at10000);
    }
    // The best of the runs: the cost of the code, not of whatever else the machine did.
    const double s = *std::min_element(small.begin(), small.end());
    const double l = *std::min_element(large.begin(), large.end());
    std::printf("time line_post_100: %.5f ms\n", s);
    std::printf("time line_post_10000: %.5f ms\n", l);
    std::printf("ratio line_10000_vs_100: %.3f\n", l / s);
    return 0;
}
