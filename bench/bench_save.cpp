// What saving a bill costs against its floor, as a shop saves: on the large data set, each bill
// receiving products drawn at random that no bill before it in the run has updated, every
// stored line column filled as a clerk's lines are. The floor is the same work — the two
// deletes, the header, the line inserts and the product updates — issued on the engine's object
// API with prepared statements bound by position, in one transaction, in the same run.
//
//   bench_save [--products N] [--repeat N] [--lines N]   (--lines: that one size only)
//
// Times are the best of the rounds (the machine may be shared); the ratios are what counts.
#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <random>

#include "bill/bill_records.h"
#include "bill/bill_save.h"
#include "platform/db/connection.h"
#include "support/test_database.h"
#include "bench_support.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

const QString kDate = QStringLiteral("2026/12/22");

// The products of the large data set in a random order; each bill takes the next ones, so no
// bill meets a product row that an earlier bill of the run has updated (and its old version).
class ProductPool {
public:
    explicit ProductPool(int products) : m_ids(size_t(products))
    {
        for (int i = 0; i < products; ++i)
            m_ids[size_t(i)] = i + 1;
        std::shuffle(m_ids.begin(), m_ids.end(), m_rng);
    }
    std::vector<int> take(int n)
    {
        if (m_next + size_t(n) > m_ids.size())
            throw std::runtime_error("every product of the data set is used");
        std::vector<int> out(m_ids.begin() + qsizetype(m_next), m_ids.begin() + qsizetype(m_next + size_t(n)));
        m_next += size_t(n);
        return out;
    }

private:
    std::mt19937 m_rng{20261222};
    std::vector<int> m_ids;
    size_t m_next = 0;
};

QString productCode(int n) { return QStringLiteral("L%1").arg(n, 7, 10, QLatin1Char('0')); }

// A bill as the clerk leaves it before F8: every stored column of every line has a value.
void fillBill(bill::BillRecords& r, const QString& id, const std::vector<int>& products)
{
    static const char* const names[] = {"清泉綠茶家庭號", "福源烏龍茶", "大和洋芋片經濟包", "安康洗衣精",
                                        "潔美衛生紙特級", "美佳原子筆", "山嵐白米", "明山巧克力"};
    static const char* const units[] = {"箱", "個", "包", "瓶"};
    r.CDS_Instorage.close();
    r.CDS_InstorageSub.close();
    r.CDS_Instorage.open();
    r.CDS_InstorageSub.open();
    RecordSet& l = r.CDS_InstorageSub;
    l.disableControls();
    double total = 0, free = 0;
    for (size_t i = 0; i < products.size(); ++i) {
        const int p = products[i];
        const double cost = 8 + (p * 37) % 300 + (p % 4) * 0.25;
        const double pack = (p % 3 == 0) ? 6 : (p % 3 == 1) ? 12 : 24;
        const double qty = 1 + double((p + int(i)) % 5);
        const double price = cost * pack;
        const double amt = std::round(qty * price);
        const QString code = productCode(p);
        l.append();
        l.setValue("MASTERBILLID", id);
        l.setValue("KEYINTIME", QStringLiteral("261222-120000 %1").arg(int(i), 5, 10, QLatin1Char('0')));
        l.setValue("PROD_ID", code);
        l.setValue("PROD_NAME", QString::fromUtf8(names[p % 8]));
        l.setValue("PROD_SCALE", p % 2 ? QStringLiteral("600ml*24入") : QStringLiteral("標準"));
        l.setValue("QTY", qty * pack);
        l.setValue("UNITNAME", QStringLiteral("個"));
        l.setValue("STD_COST", cost);
        l.setValue("AMT", amt);
        l.setValue("BILL_DATE", kDate);
        l.setValue("STORE_ID", QStringLiteral("01"));
        l.setValue("STOCK_ID", QStringLiteral("A01"));
        l.setValue("PROD_BARCODE", QStringLiteral("21%1").arg(p, 11, 10, QLatin1Char('0')));
        l.setValue("SOURCEID", QStringLiteral("B202612220007"));
        l.setValue("TEMPPRODID", code);
        l.setValue("V_QTY", qty);
        l.setValue("V_UNIT", QString::fromUtf8(units[p % 4]));
        l.setValue("V_PRICE", price);
        l.setValue("PACK1_QTY", pack);
        l.setValue("PACK1_NAME", QStringLiteral("箱"));
        l.setValue("PACK2_QTY", 4.0);
        l.setValue("PACK2_NAME", QStringLiteral("板"));
        l.setValue("STOCK_QTY", QStringLiteral("True"));
        l.setValue("PD_ITEMID", QStringLiteral("%1").arg(p % 6 + 1, 2, 10, QLatin1Char('0')));
        l.setValue("ORDER_QTY", qty + 1);
        l.setValue("ORDER_UNIT", QString::fromUtf8(units[p % 4]));
        l.setValue("DISCOUNT", QStringLiteral("28.57"));
        l.setValue("REMARK", i % 3 ? QStringLiteral("冷藏，到貨即上架") : QStringLiteral("外箱破損一箱"));
        l.setValue("SALE_PRICE", std::round(cost * 1.4));
        l.setValue("CHG_DATE", kDate);
        l.setValue("CHG_USER", QStringLiteral("A001"));
        l.setValue("FLAG", QStringLiteral("商品"));
        l.setValue("PROVIDER_ID", QStringLiteral("P001"));
        l.setValue("PACK_QTY", pack);
        l.setValue("BILL_KIND", QStringLiteral("寄賣"));
        l.setValue("give", QStringLiteral("N"));
        l.setValue("give_qty", 0.0);
        l.setValue("net_cost", cost / 1.05);
        l.setValue("B_PRICE", price);
        l.setValue("U_DIS", 100.0);
        l.setValue("ACC_DATE", kDate);
        l.setValue("OLD_QTY", double(p % 500));
        l.setValue("NEW_QTY", double(p % 500) + qty * pack);
        l.setValue("V_GIVE_QTY", 0.0);
        l.setValue("O_STD", cost);
        l.setValue("N_STD", cost);
        l.setValue("O_AVG", cost * 0.98);
        l.setValue("N_AVG", cost * 0.99);
        l.setValue("FREE_TAX", 0.0);
        l.setValue("FREE_AMT", i % 10 == 0 ? amt : 0.0);
        l.setValue("TAX_KIND", QStringLiteral("應稅"));
        l.post();
        total += amt;
        free += i % 10 == 0 ? amt : 0.0;
    }
    l.enableControls();
    RecordSet& h = r.CDS_Instorage;
    h.append();
    for (auto [name, value] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"MASTERBILLID", id}, {"BILL_DATE", kDate}, {"EMPLOYEE_ID", "A001"},
             {"EMPLOYEE_NAME", QStringLiteral("王小明")}, {"PROVIDER_ID", "P001"},
             {"PROVIDER_NAME", QStringLiteral("福源食品股份有限公司")}, {"SOURCEID", "B202612220007"},
             {"SOURCE_DATE", "2026/12/20"}, {"TOTAL_AMT", total}, {"TOTAL_TAX", std::round(total * 0.05)},
             {"TOTAL_MONEY", total + std::round(total * 0.05)}, {"NOW_PAY", 0.0}, {"TOTAL_DISCOUNT", 0.0},
             {"SURPLUS", total}, {"PAYED_AMT", 0.0}, {"STORE_ID", "01"}, {"STOCK_ID", "A01"},
             {"STOCK_NAME", QStringLiteral("總倉")}, {"FLAG", QStringLiteral("進貨")}, {"TAX_KIND", "0"},
             {"FR_FLAG", QStringLiteral("寄賣")}, {"NOTE", QStringLiteral("年終補貨")}, {"PRICE_FLAG", "1"},
             {"REC_MEM", QStringLiteral("林店長")}, {"REC_ADD", QStringLiteral("台北市中山區南京東路二段")},
             {"REC_PHONE", "02-25112233"}, {"CHG_DATE", kDate}, {"CHG_USER", "A001"},
             {"BUY_CLASS", QStringLiteral("一般")}, {"INVOICE_NUM", "AB12345678"}, {"IDISCOUNT", 100.0},
             {"ACC_DATE", kDate}, {"PROJ_ID", "PJ01"}, {"TOTAL_DISCOUNT2", 0.0}, {"DEP_NO", "D01"},
             {"PROVIDER_IDAC", "P001"}, {"TFREE_AMT", free}})
        h.setValue(QString::fromLatin1(name), value);
}

// The floor's statements, prepared once, on an attachment of their own.
struct Floor {
    explicit Floor(const db::ConnectionParams& p)
        : att(p)
        , delMaster(att, "delete from TOVRA_MASTER where MASTERBILLID = ?")
        , delSub(att, "delete from TOVRA_SUB where MASTERBILLID = ?")
        , header(att, bill::headerInsertStatement().replace(QRegularExpression(":[A-Za-z_0-9]+"), "?").toUtf8().constData())
        , line(att, bill::lineInsertStatement().replace(QRegularExpression(":[A-Za-z_0-9]+"), "?").toUtf8().constData())
        , product(att, "update PRODUCT set NEAR_INDATE = ?, P_LTCOST = ? where PROD_ID = ?")
    {
    }
    bench::BareAttachment att;
    bench::BareStatement delMaster, delSub, header, line, product;
};

// What the floor sends for one bill, in the client's own form, made before the clock starts.
struct BareBill {
    bench::BareValue id, date;
    std::vector<bench::BareValue> header;
    std::vector<std::vector<bench::BareValue>> lines;
    std::vector<std::pair<bench::BareValue, bench::BareValue>> products;  // cost, code
};

BareBill bareBill(db::Connection& c, bill::BillRecords& r, const QString& id, const bill::SaveOptions& o)
{
    BareBill b;
    b.id = bench::bareValue(id);
    b.date = bench::bareValue(kDate);
    b.header = bench::bareValues(bill::headerParameterRow(c, r.CDS_Instorage, o));
    db::Statement st = c.prepare(bill::lineInsertStatement());
    const int costAt = st.parameterPositions("STD_COST").value(0);
    const int codeAt = st.parameterPositions("PROD_ID").value(0);
    for (const QVariantList& row : bill::lineParameterRows(c, r.CDS_InstorageSub, o)) {
        b.lines.push_back(bench::bareValues(row));
        if (bill::roundHalfEven(row[costAt].toDouble()) != 0)
            b.products.push_back({bench::bareValue(row[costAt]), bench::bareValue(row[codeAt])});
    }
    return b;
}

// Not inlined, so that a profiler can tell the floor from the save.
[[gnu::noinline]] double bareMs(Floor& f, const BareBill& b)
{
    const auto t0 = Clock::now();
    f.att.begin();
    f.delMaster.set(0, b.id);
    f.delMaster.execute();
    f.delSub.set(0, b.id);
    f.delSub.execute();
    f.header.set(b.header);
    f.header.execute();
    size_t p = 0;
    for (const auto& row : b.lines) {
        f.line.set(row);
        f.line.execute();
        if (p < b.products.size()) {
            f.product.set(0, b.date);
            f.product.set(1, b.products[p].first);
            f.product.set(2, b.products[p].second);
            f.product.execute();
            ++p;
        }
    }
    f.att.commit();
    return msSince(t0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeat = option(argc, argv, "--repeat", 2);
    const int onlyLines = option(argc, argv, "--lines", 0);
    const std::vector<int> sizes = onlyLines > 0 ? std::vector<int>{onlyLines} : std::vector<int>{1000, 10000, 50000};
    // Small bills are cheap to repeat and their figure is the noisier one (mostly the commit's
    // page writes), so they get more rounds.
    auto roundsOf = [&](int lines) { return std::max(2, lines <= 1000 ? repeat * 2 : repeat); };
    // Enough products that no bill of the run meets one an earlier bill has updated: the large
    // data set's 200,000, more when the rounds need them.
    int needed = 2 * 1000;
    for (int lines : sizes)
        needed += 2 * lines * roundsOf(lines);
    const int products = std::max(option(argc, argv, "--products", 200000), needed);
    const QString source = QStringLiteral(TOVRA_SOURCE_DIR);
    try {
        test::TestDatabase database(source + "/db/schema.sql");
        bench::seedBulk(database, {products, 0, 0, 0, kDate.left(7)}, source);
        db::Connection c = database.connect();
        Floor floor(database.params());
        ProductPool pool(products);
        bill::BillRecords records;
        bill::SaveOptions options;
        options.accountsDate = kDate;
        int serial = 0;

        auto runBare = [&](int lines) {
            const QString id = QStringLiteral("BARE%1").arg(++serial, 6, 10, QLatin1Char('0'));
            fillBill(records, id, pool.take(lines));
            const BareBill b = bareBill(c, records, id, options);
            records.CDS_Instorage.cancel();
            return bareMs(floor, b);
        };
        auto runSave = [&](int lines) {
            const QString id = QStringLiteral("SAVE%1").arg(++serial, 6, 10, QLatin1Char('0'));
            fillBill(records, id, pool.take(lines));
            const auto t0 = Clock::now();
            bill::saveBill(c, records.CDS_Instorage, records.CDS_InstorageSub, options);
            const double ms = msSince(t0);
            records.CDS_Instorage.cancel();
            return ms;
        };
        // Both sides once before the clock counts: the first statements of a run pay for the
        // engine's caches.
        runBare(1000);
        runSave(1000);

        struct Row {
            int lines;
            double save, bare;
        };
        std::vector<Row> rows;
        for (int lines : sizes) {
            const int rounds = roundsOf(lines);
            Row best{lines, 1e300, 1e300};
            auto save = [&] { best.save = std::min(best.save, runSave(lines)); };
            auto bare = [&] { best.bare = std::min(best.bare, runBare(lines)); };
            for (int r = 0; r < rounds; ++r) {
                // Each side runs first in every other round: whichever runs second in a round
                // writes about a third more pages (measured), so a size needs two rounds at least.
                if (r % 2 == 0) {
                    bare();
                    save();
                } else {
                    save();
                    bare();
                }
            }
            rows.push_back(best);
        }
        for (const Row& r : rows) {
            std::printf("time save_%d: %.1f ms\n", r.lines, r.save);
            std::printf("time bare_%d: %.1f ms\n", r.lines, r.bare);
        }
        for (const Row& r : rows)
            std::printf("ratio save_%d_vs_bare: %.3f\n", r.lines, r.save / r.bare);
        const Row& small = rows.front();
        const Row& large = rows.back();
        std::printf("ratio save_per_line_%d_vs_%d: %.3f\n", large.lines, small.lines,
                    (large.save / large.lines) / (small.save / small.lines));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_save: %s\n", e.what());
        return 1;
    } catch (const Firebird::FbException& e) {
        char text[1024] = {};
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text - 1, e.getStatus());
        std::fprintf(stderr, "bench_save: %s\n", text);
        return 1;
    }
    return 0;
}
