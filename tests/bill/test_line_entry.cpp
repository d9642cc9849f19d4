// From a typed or scanned code to a priced line, as a clerk meets it: a fresh database with a
// few products of hand-picked numbers, a new bill of provider P1 dated 2024/05/10, one line.
#include <QFile>
#include <gtest/gtest.h>

#include "bill/line_entry.h"
#include "harness/bill_harness.h"

using namespace tovra;
using tovra::test::BillHarness;

namespace {

// T100: a bottle of cost 10 in six-packs (手, 6) and cases (箱, 4 six-packs), bought by the
// six-pack (IN_PACK). T300 is bought from another provider.
const char* const kProducts[] = {
    "insert into PRODUCT(PROD_ID, PROD_ID2, PROD_BARCODE, PROD_NAME, PROD_SCALE, UNITNAME, PACK1, PACK1_QTY, "
    "PACK1_BARCODE, "
    "PACK2, PACK2_QTY, PACK2_BARCODE, IN_PACK, STD_COST, AVG_COST, SALE_PRICE, U_DIS, FREE_TAX, NOW_QTY, DEL_FLAG, "
    "IN_TAG, "
    "PROVIDER_ID, TAX_KIND, P_LTCOST, PD_ITEMID, STOCK_QTY) values('T100', 'ALT100', '4710000000100', '測試可樂', "
    "'600ml', '瓶', "
    "'手', 6, '1471000000100', '箱', 4, '2471000000100', '手', 10, 9.5, 15, null, null, 50, 'False', '0', 'P1', "
    "'應稅', 10, "
    "'01', 'True')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, IN_PACK, STD_COST, SALE_PRICE, U_DIS, DEL_FLAG, IN_TAG, "
    "PROVIDER_ID) "
    "values('T300', '他廠餅乾', '包', '包', 20, 30, 90, 'False', '0', 'P2')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, STD_COST, DEL_FLAG, IN_TAG, PROVIDER_ID) values('T200', "
    "'舊品一', '個', 5, 'TRUE', '0', 'P1')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, STD_COST, DEL_FLAG, IN_TAG, PROVIDER_ID) values('T201', "
    "'舊品二', '個', 5, 'True', '0', 'P1')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, STD_COST, DEL_FLAG, IN_TAG, PROVIDER_ID) values('T202', "
    "'禁進品', '個', 5, 'False', '1', 'P1')",
    // Flags as other programs of the ERP write them, padded.
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, STD_COST, DEL_FLAG, IN_TAG, PROVIDER_ID) values('T203', "
    "'舊品三', '個', 5, 'True ', '0', 'P1')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, STD_COST, DEL_FLAG, IN_TAG, PROVIDER_ID) values('T204', "
    "'舊品四', '個', 5, ' true', '0', 'P1')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, STD_COST, DEL_FLAG, IN_TAG, PROVIDER_ID) values('T205', "
    "'禁進品二', '個', 5, 'False', ' 1  ', 'P1')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, STD_COST, DEL_FLAG, IN_TAG, PROVIDER_ID) values('T206', "
    "'在售品', '個', 5, 'False', '10', 'P1')",
    // One barcode on two products: the lower id counts, whatever order they were entered in.
    "insert into PRODUCT(PROD_ID, PROD_BARCODE, PROD_NAME, UNITNAME, IN_PACK, STD_COST, PROVIDER_ID) values('T402', "
    "'4719999999999', '共碼乙', '個', '個', 7, 'P1')",
    "insert into PRODUCT(PROD_ID, PROD_BARCODE, PROD_NAME, UNITNAME, IN_PACK, STD_COST, PROVIDER_ID) values('T401', "
    "'4719999999999', '共碼甲', '個', '個', 6, 'P1')",
    // What the product module creates in the creation scenarios.
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, IN_PACK, STD_COST, SALE_PRICE, PROVIDER_ID) values('T500', "
    "'新建商品', '個', '個', 25, 40, 'P1')",
    // Sales packages of T100.
    "insert into PROD_SALE(PROD_ID, SAL_BARCODE, PACK_QTY, SAL_UNITNAME, SAL_PRICE, STD_COST) values('T100', "
    "'2900000000017', 6, '組', 80, 55)",
    "insert into PROD_SALE(PROD_ID, SAL_BARCODE, PACK_QTY, SAL_UNITNAME, SAL_PRICE, STD_COST) values('T100', "
    "'2900000000024', null, '組', 80, null)",
    "update or insert into STOCK_ITEM(STOCK_ID, STOCK_NAME) values('A01', '總倉') matching (STOCK_ID)",
};

// One scenario's switches. The Entry constructor reads them once, so a change made to a Settings
// after its Entry is built has no effect. The defaults let a test set just the one value it is
// about.
struct Settings {
    // Stored as PROD_CODE. 0 resolves a code to the product and its pack units, 1 to the product
    // or one of its sales packages; with 2 no product is looked up at all.
    int prodCode = 0;
    // With 1 a product already on another line of the bill is refused; with 0 it may be entered
    // again.
    int inpdline = 0;
    // For a product whose provider is not the bill's: 0 accepts it silently, 1 accepts it with a
    // message, 2 refuses it.
    int pdFacChk = 0;
    // Which column a typed code is matched against. 3 takes product code, second code and barcode
    // alike, so most scenarios can type T100, ALT100 or a barcode without choosing a kind.
    int codeKind = 3;
    // Goes into the header's PRICE_FLAG as text, not as a number, so a scenario can also try an
    // empty source or one such as X.
    QString priceFlag = "0";
    // P1 supplies all the products above but T300, and the quotation and history templates further
    // down are written for P1 too.
    QString provider = "P1";
};

// Takes a harness to the moment where a new bill is open and an empty line waits for its code,
// then offers short reads of that line. A test builds one Entry per case, so no line, message or
// bill state is carried from one case to the next.
class Entry {
public:
    // The order of the steps matters. Products, staff, providers and settings are in place before
    // the form is created, F5 then opens the bill, the header is filled, and the line comes last
    // because it draws on the header.
    explicit Entry(const Settings& s = {}, const QStringList& rows = {})
    {
        for (const char* sql : kProducts)
            h.exec(QString::fromUtf8(sql));
        // The clerk who opens a new bill is its purchaser, and must be one of the staff.
        h.exec(QStringLiteral("update or insert into EMPLOYEE(EMPLOYEE_ID, EMPLOYEE_NAME) values('A001', '王小明') "
                              "matching (EMPLOYEE_ID)"));
        // The bill's providers, as the header's provider rule looks them up.
        h.exec(QStringLiteral(
            "insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME, state, Tax_Kind) values('P1', '測試甲', 'False', '0')"));
        h.exec(QStringLiteral(
            "insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME, state, Tax_Kind) values('P2', '測試乙', 'False', '0')"));
        // Quotations, promotions and history of the scenario go in after the common products and
        // before any code is typed, so the first pricing already sees them.
        for (const QString& sql : rows)
            h.exec(sql);
        h.setCorvane("PROD_CODE", s.prodCode);
        h.setCorvane("INPDLINE", s.inpdline);
        h.setCorvane("PD_FAC_CHK", s.pdFacChk);
        // Same day as BILL_DATE below, so date ranges in the scenarios can be read against one
        // date, 2024/05/10.
        h.setToday(QDate(2024, 5, 10));
        h.create();
        // The clock stands still, so CHG_DATE and KEYINTIME do not depend on when the test runs.
        // It has to be set before the append at the end, which reads it to stamp the new line.
        h.form().lineEntry().setClock([] { return QDateTime(QDate(2024, 5, 10), QTime(9, 30, 0)); });
        // A constructor cannot use the ASSERT macros, which return from the function, so a bill
        // that does not open is thrown as an exception. The text carries the messages shown, which
        // tell why.
        if (!h.show() || !h.press("F5"))
            throw std::runtime_error(("no new bill: " + h.messages().join("|")).toStdString());
        h.form().setPidClass(s.codeKind);
        RecordSet& head = h.header();
        // QuantityPromotionsFreeQuantitySurvivesTheSave reads the stored line back by this number,
        // so the two must agree.
        head.setValue("MASTERBILLID", "202405100001");
        head.setValue("BILL_DATE", "2024/05/10");
        head.setValue("PROVIDER_ID", s.provider);
        head.setValue("PRICE_FLAG", s.priceFlag);
        head.setValue("STOCK_ID", "A01");
        head.setValue("STORE_ID", "01");
        // Must follow STOCK_ID: a new line takes its stock location from the header, and with an
        // unknown or empty one the append throws Abort.
        h.lines().append();
    }
    // Enters the code through the cell instead of setting the field, so the result tells whether
    // the entry was accepted. In the refusal scenarios a code typed on a new line leaves
    // TEMPPRODID and PROD_ID empty.
    bool type(const QString& code) { return h.typeCell("TEMPPRODID", code); }
    QVariant line(const char* field) { return h.lines().value(QString::fromLatin1(field)); }
    // A null field reads as 0 here, as does text that is no number, so an expected 0 does not tell
    // a stored zero from an empty field.
    double number(const char* field) { return line(field).toDouble(); }
    QString text(const char* field) { return line(field).toString(); }
    bill::BillState& state() { return h.form().state(); }
    // Puts a test module into the harness's folder under the name Mirelo.so. QFile::copy does not
    // overwrite, so it can be called once per folder. A failed ASSERT leaves only this helper, not
    // the calling test.
    void installModule(const char* path)
    {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(path), h.folder() + "Mirelo.so"));
    }
    // Joined with a bar, so an empty text means that nothing was shown, and two messages can never
    // pass for one.
    QString messages() const { return h.messages().join("|"); }

    BillHarness h;
};

// Expected figures of one line. B_PRICE is the price of the unit in V_UNIT, V_PRICE is what is
// left of it after the discount percentage U_DIS, and AMT is V_PRICE times V_QTY.
struct Priced {
    const char* why;
    QString priceFlag;
    QString code;
    const char* vUnit;
    double bPrice;
    double vPrice;
    double vQty;
    double amt;
};

// ---- pack-unit lookup ----------------------------------------------------------------------

TEST(LineEntry, PackUnitLookupGivesTheUnitOfTheCodeTyped)
{
    // Costs are kept per bottle and multiplied up to the unit of the line. A 手 is 6 bottles, 6 x
    // 10 = 60; a 箱 is 4 six-packs, so 24 bottles, 24 x 10 = 240. A result of 10 would mean the
    // pack was lost, 40 that the case was counted as four bottles.
    const Priced cases[] = {
        // The base code or barcode gives the purchase unit IN_PACK: six bottles at 10.
        {"product code", "0", "T100", "手", 60, 60, 1, 60},
        {"second code under 不分碼", "0", "ALT100", "手", 60, 60, 1, 60},
        {"base barcode", "0", "4710000000100", "手", 60, 60, 1, 60},
        // A pack barcode keeps its pack, priced by its unit.
        {"pack-1 barcode", "2", "1471000000100", "手", 60, 60, 1, 60},
        {"pack-2 barcode: 4 six-packs", "2", "2471000000100", "箱", 240, 240, 1, 240},
        // The standard-cost and history sources price the pack that was scanned, not one bottle.
        {"pack-1 barcode, standard cost", "0", "1471000000100", "手", 60, 60, 1, 60},
        {"pack-2 barcode, standard cost", "0", "2471000000100", "箱", 240, 240, 1, 240},
        {"pack-1 barcode, history without a row", "1", "1471000000100", "手", 60, 60, 1, 60},
    };
    for (const Priced& c : cases) {
        SCOPED_TRACE(c.why);
        Settings s;
        s.priceFlag = c.priceFlag;
        Entry e(s);
        ASSERT_TRUE(e.type(c.code)) << e.messages().toStdString();
        EXPECT_EQ(e.text("PROD_ID"), "T100");
        // PROD_ID holds the product found, TEMPPRODID keeps the text exactly as typed, so a
        // scanned pack barcode stays readable on the line.
        EXPECT_EQ(e.text("TEMPPRODID"), c.code);
        EXPECT_EQ(e.text("V_UNIT"), QString::fromUtf8(c.vUnit));
        EXPECT_DOUBLE_EQ(e.number("B_PRICE"), c.bPrice);
        EXPECT_DOUBLE_EQ(e.number("V_PRICE"), c.vPrice);
        EXPECT_DOUBLE_EQ(e.number("V_QTY"), c.vQty);
        EXPECT_DOUBLE_EQ(e.number("AMT"), c.amt);
        // Copied from the product: an empty U_DIS is no discount, an empty FREE_TAX none.
        EXPECT_EQ(e.text("PROD_NAME"), QStringLiteral("測試可樂"));
        EXPECT_DOUBLE_EQ(e.number("U_DIS"), 100);
        EXPECT_DOUBLE_EQ(e.number("FREE_TAX"), 0);
        EXPECT_DOUBLE_EQ(e.number("SALE_PRICE"), 15);
        EXPECT_DOUBLE_EQ(e.number("OLD_QTY"), 50);
        // These two stay per bottle whatever was scanned: on the 箱 line B_PRICE is 240 while O_STD
        // is still 10 and O_AVG 9.5.
        EXPECT_DOUBLE_EQ(e.number("O_STD"), 10);
        EXPECT_DOUBLE_EQ(e.number("O_AVG"), 9.5);
        // The unit menu is filled from the product, not from the unit typed: its third entry is
        // the second pack, 箱, even when the line itself is in 手.
        EXPECT_EQ(e.h.form().unitMenu().popupUnitCaptions()[2], QStringLiteral("箱"));
        EXPECT_TRUE(e.messages().isEmpty()) << e.messages().toStdString();
    }
}

TEST(LineEntry, CodeKindChoosesTheColumnAndAnyOtherValueCountsAsTheProductCode)
{
    // Kind 0 matches the product code, 1 the second code, 2 the barcode, and 3 accepts the second
    // code as well as the others. 7 and -1 behave like 0: they find T100, and 7 does not find the
    // barcode.
    const struct {
        int kind;
        const char* code;
        bool found;
    } cases[] = {
        {0, "T100", true},           {0, "ALT100", false}, {1, "ALT100", true}, {1, "T100", false},
        {2, "4710000000100", true},  {2, "T100", false},   {3, "ALT100", true}, {7, "T100", true},
        {7, "4710000000100", false}, {-1, "T100", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.code);
        Settings s;
        s.codeKind = c.kind;
        Entry e(s);
        // The answer has to be waiting before the code is typed, since the question comes up
        // inside the entry itself.
        if (!c.found)
            e.h.answer(false);  // the creation question, answered No
        EXPECT_EQ(e.type(c.code), c.found);
        EXPECT_EQ(e.text("PROD_ID"), c.found ? "T100" : "");
        // An answer still waiting would mean that the creation question was never asked for a code
        // that was not found.
        EXPECT_FALSE(e.h.ui().answersLeft());
    }
}

TEST(LineEntry, OfSeveralProductsWithOneBarcodeTheLowestIdCounts)
{
    Entry e;
    // T402 was inserted first, at cost 7, and T401 second, at cost 6. Both the id and the amount
    // of 6 therefore show that the id decides and not the order of entry.
    ASSERT_TRUE(e.type("4719999999999"));
    EXPECT_EQ(e.text("PROD_ID"), "T401");
    EXPECT_DOUBLE_EQ(e.number("AMT"), 6);
}

TEST(LineEntry, ProductChecksRejectTheCode)
{
    // T200 to T206 settle how the flags are read. DEL_FLAG ignores case and outer spaces, so
    // 'TRUE', 'True ' and ' true' all discontinue a product. IN_TAG is trimmed and compared as a
    // whole: ' 1  ' forbids purchase, '10' does not.
    const struct {
        int pdFacChk;
        const char* code;
        bool accepted;
        QString message;
    } cases[] = {
        {0, "T300", true, ""},
        {1, "T300", true, "非單品主供應商"},
        {2, "T300", false, "非單品主供應商,不可新增"},
        {2, "T100", true, ""},
        {0, "T200", false, "商品已淘汰..!"},
        {0, "T201", false, "商品已淘汰..!"},
        {0, "T202", false, "商品禁止進貨..!"},
        {0, "T203", false, "商品已淘汰..!"},
        {0, "T204", false, "商品已淘汰..!"},
        {0, "T205", false, "商品禁止進貨..!"},
        {0, "T206", true, ""},  // a flag other than 1, not one with 1 in it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " PD_FAC_CHK " + std::to_string(c.pdFacChk));
        Settings s;
        s.pdFacChk = c.pdFacChk;
        Entry e(s);
        // Connected after the Entry is built, so only signals raised by typing the code are
        // collected.
        QList<bill::LineAlert> alerts;
        QObject::connect(&e.h.form().lineEntry(), &bill::LineEntry::lineAlert,
                         [&alerts](bill::LineAlert a) { alerts.append(a); });
        EXPECT_EQ(e.type(c.code), c.accepted);
        // A refused code is heard as well as read.
        EXPECT_EQ(alerts, c.accepted ? QList<bill::LineAlert>{} : QList<bill::LineAlert>{bill::LineAlert::Refused});
        EXPECT_EQ(e.messages(), c.message);
        // All codes here are product ids, so an accepted one appears alike in both fields.
        EXPECT_EQ(e.text("TEMPPRODID"), c.accepted ? c.code : "");
        EXPECT_EQ(e.text("PROD_ID"), c.accepted ? c.code : "")
            << "a rejection inside the product rule rejects the code";
    }
    // The warning only: T300 from P2 at 20 less 10%, bought by the piece.
    Settings s;
    // T300 has an IN_PACK equal to its base unit and a U_DIS of 90, so V_PRICE is 20 x 90 / 100 =
    // 18, with no pack to multiply by.
    s.pdFacChk = 1;
    Entry e(s);
    ASSERT_TRUE(e.type("T300"));
    EXPECT_DOUBLE_EQ(e.number("V_PRICE"), 18);
}

// ---- repeated product and entry stamps -------------------------------------------------------

TEST(LineEntry, RepeatedProductOnlyWithInpdline1AndADeletedLineNoLongerCounts)
{
    for (int inpdline : {1, 0}) {
        SCOPED_TRACE(inpdline);
        Settings s;
        s.inpdline = inpdline;
        Entry e(s);
        QList<bill::LineAlert> alerts;
        QObject::connect(&e.h.form().lineEntry(), &bill::LineEntry::lineAlert,
                         [&alerts](bill::LineAlert a) { alerts.append(a); });
        ASSERT_TRUE(e.type("T100"));
        // The first line is stored before the next is begun, so the second T100 is compared with a
        // line already on the bill.
        e.h.lines().post();
        e.h.lines().append();
        EXPECT_EQ(e.type("T100"), inpdline != 1);
        EXPECT_EQ(e.messages(), inpdline == 1 ? "商品不可重複輸入..!" : "");
        EXPECT_EQ(alerts, inpdline == 1 ? QList<bill::LineAlert>{bill::LineAlert::Repeated} : QList<bill::LineAlert>{});
    }
    Settings s;
    s.inpdline = 1;
    Entry e(s);
    ASSERT_TRUE(e.type("T100"));
    e.h.lines().post();
    // Retyping the line's own code passes: the line finds itself by its entry stamp.
    EXPECT_TRUE(e.type("T100")) << e.messages().toStdString();
    e.h.lines().post();
    e.h.lines().first();
    // The bill's one T100 line goes here. INPDLINE is still 1, so the next entry passes only if
    // deleted lines are left out of the comparison.
    e.h.lines().deleteRecord();
    e.h.lines().append();
    EXPECT_TRUE(e.type("T100")) << e.messages().toStdString();
}

TEST(LineEntry, EntryStampsIncreaseWithinAWindowWhenTheClockStandsStillOrGoesBack)
{
    Entry e;
    // Four readings: a time, the same time again, one a second earlier, and one a minute later. A
    // stamp takes the clock's time if that is later than the last stamp, otherwise the last stamp
    // plus one millisecond: 005, then 006, then 007, then 09:31:00 as read.
    QList<QDateTime> clock{
        QDateTime(QDate(2024, 5, 10), QTime(9, 30, 0, 5)), QDateTime(QDate(2024, 5, 10), QTime(9, 30, 0, 5)),
        QDateTime(QDate(2024, 5, 10), QTime(9, 29, 59, 0)), QDateTime(QDate(2024, 5, 10), QTime(9, 31, 0, 0))};
    int tick = 0;
    // The index is held at the last entry, so any further reading repeats 09:31 instead of running
    // past the list. Clock and tick are captured by reference, which is how the loop below moves
    // the time on.
    e.h.form().lineEntry().setClock([&] { return clock[std::min(tick, int(clock.size()) - 1)]; });
    // Drops the line the Entry constructor began, which was stamped by its own fixed clock, so
    // that the list below starts with an empty bill.
    e.h.lines().cancel();
    QStringList stamps;
    for (const char* code : {"T100", "T300", "T401", "T500"}) {
        e.h.lines().append();
        // Moved on straight after the append, so each new line is stamped from the next reading
        // while the rest of its entry already sees the following one.
        ++tick;
        stamps << e.text("KEYINTIME");
        ASSERT_TRUE(e.type(code));
        e.h.lines().post();
    }
    // The first append read the clock twice (CHG_DATE and the stamp) before the tick.
    EXPECT_EQ(stamps,
              (QStringList{"240510-093000 005", "240510-093000 006", "240510-093000 007", "240510-093100 000"}));
}

TEST(LineEntry, NewLineDefaultsAndAStockLocationThatIsNotThere)
{
    Entry e;
    EXPECT_EQ(e.text("MASTERBILLID"), "WAIT");  // the new bill's, numbered when it is posted
    EXPECT_EQ(e.text("STOCK_ID"), "A01");
    EXPECT_EQ(e.text("CHG_DATE"), "2024/05/10");
    EXPECT_EQ(e.text("CHG_USER"), "A001");
    EXPECT_EQ(e.text("give"), "False");
    EXPECT_DOUBLE_EQ(e.number("V_QTY"), 1);
    EXPECT_DOUBLE_EQ(e.number("PACK_QTY"), 1);
    // A discount percentage of 0 leaves nothing of the price. It turns into 100 only when a
    // product with an empty U_DIS is copied to the line, so a line without a product has a V_PRICE
    // of 0.
    EXPECT_DOUBLE_EQ(e.number("U_DIS"), 0);
    EXPECT_DOUBLE_EQ(e.number("V_PRICE"), 0);
    e.h.lines().cancel();
    // A code that is not in STOCK_ITEM and an empty one are refused alike.
    for (const char* stock : {"ZZ", ""}) {
        // Forgets the messages of the pass before, so the exact comparison below sees just this
        // one.
        e.h.ui().clear();
        e.h.header().setValue("STOCK_ID", stock);
        EXPECT_THROW(e.h.lines().append(), Abort);
        EXPECT_EQ(e.messages(), "分倉代號輸入錯誤..!");
        // The refused line must not stay behind. The line begun by the constructor was cancelled
        // above, so the count is 0 and not 1.
        EXPECT_EQ(e.h.lines().rowCount(), 0);
    }
}

// ---- price sources -------------------------------------------------------------------------

struct PriceCase {
    const char* why;
    QString priceFlag;
    // Extra inserts for the case, built from the templates below.
    QStringList rows;
    double bPrice;
    double salePrice;
    double vQty;
    double amt;
    // True as soon as a purchase promotion of the bill's provider covers the product on the bill
    // date, even one of a kind that sets no price. A sales promotion leaves it false.
    bool promotionApplied;
};

// The prices are for the purchase unit: in_price 50 becomes a B_PRICE of 50 for the six-pack and
// is not multiplied by 6. The placeholders for the prices have no quotes, the one for the date
// has.
const QString kQuotes =
    "insert into QUOT_SUB(PROVIDER_ID, TEMPPRODID, in_price, sal_price, INI_DATE) values('P1', 'T100', %1, %2, '%3')";
const QString kPromoMaster =
    "insert into INPROMOTION_MASTER(MASTERBILLID, PROVIDER_ID, INI_DATE, END_DATE) values('%1', '%2', '%3', '%4')";
// Each single arg call fills the lowest placeholder still open, so values must be given in order.
// The digit that opens PSALE_FLAG tells the kind: 0 is a price promotion, 1 a quantity promotion,
// and text after it, as in 1買十送一, makes no difference. G_QTY is the free quantity, N_QTY the paid
// one.
const QString kPromoLine = "insert into INPROMOTION_SUB(MASTERBILLID, TEMPPRODID, SP_COST, PSALE_FLAG, PSALE_PRICE, "
                           "G_QTY, N_QTY) values('%1', 'T100', %2, '%3', %4, %5, %6)";
const QString kSaleMaster = "insert into psale_master(masterbillid, Pini_date, Pend_date) values('%1', '%2', '%3')";
// Both prices stand without quotes, so the text null can be passed to store a missing cost. Like a
// quotation, vnew_cost is the price of the six-pack.
const QString kSaleLine =
    "insert into psale_sub(masterbillid, tempprodid, psale_price, vnew_cost) values('%1', 'T100', %2, %3)";
// Unlike a quotation, a history cost is per bottle: 8 becomes 6 x 8 = 48 on a six-pack line.
const QString kHistory =
    "insert into STORY_IN(PROVIDER_ID, TEMPPRODID, STD_COST, BILL_DATE) values('P1', 'T100', %1, '%2')";

TEST(LineEntry, PriceSourcesInTheirPrecedence)
{
    // For a bill of 2024/05/10 the June quotation is not yet in force and the April one replaces
    // the March one, leaving 50 to buy and 17 to sell. A case that adds a row changes this only if
    // its date is on or before the bill's.
    const QStringList quotes{kQuotes.arg(55).arg(16).arg("2024/03/01"), kQuotes.arg(50).arg(17).arg("2024/04/01"),
                             kQuotes.arg(45).arg(18).arg("2024/06/01")};
    // With source 0 the standard cost gives 60, a quotation in force replaces that, and a purchase
    // promotion replaces the quotation. A sales promotion is considered only when no purchase
    // promotion applies. In the quantity promotion the ten paid units make the amount, 10 x 42 =
    // 420, and the free one adds nothing.
    const PriceCase cases[] = {
        {"standard cost, then the six-pack", "0", {}, 60, 15, 1, 60, false},
        {"no price source: the unit's price", "", {}, 60, 15, 1, 60, false},
        {"a price source that is no number", "X", {}, 60, 15, 1, 60, false},
        {"history: the first receipt's cost, into the six-pack",
         "1",
         {kHistory.arg(8).arg("2024/01/01"), kHistory.arg(7).arg("2024/02/01")},
         48,
         15,
         1,
         48,
         false},
        {"history without a row: the standard cost", "1", {}, 60, 15, 1, 60, false},
        {"lowest price in the pack-unit lookup: nothing", "3", {}, 60, 15, 1, 60, false},
        {"quotation: the latest on or before the bill date", "0", quotes, 50, 17, 1, 50, false},
        // The bill is dated 2024/05/10; a date range holds both of its ends.
        {"a quotation dated on the bill date itself", "0",
         quotes + QStringList{kQuotes.arg(52).arg(19).arg("2024/05/10")}, 52, 19, 1, 52, false},
        {"a quotation dated the day after is not yet in force", "0",
         quotes + QStringList{kQuotes.arg(52).arg(19).arg("2024/05/11")}, 50, 17, 1, 50, false},
        {"a price promotion beginning on the bill date", "0",
         quotes +
             QStringList{kPromoMaster.arg("IP1", "P1", "2024/05/10", "2024/05/31"),
                         kPromoLine.arg("IP1").arg(40).arg("0").arg(14).arg(0).arg(0)},
         40, 14, 1, 40, true},
        {"a purchase promotion beginning the day after: the quotation", "0",
         quotes +
             QStringList{kPromoMaster.arg("IP1", "P1", "2024/05/11", "2024/05/31"),
                         kPromoLine.arg("IP1").arg(40).arg("0").arg(14).arg(0).arg(0)},
         50, 17, 1, 50, false},
        {"a sales promotion ending on the bill date",
         "0",
         {kSaleMaster.arg("PS1", "2024/05/01", "2024/05/10"), kSaleLine.arg("PS1").arg(13).arg(35)},
         35,
         13,
         1,
         35,
         false},
        {"price promotion ending on the bill date", "0",
         quotes +
             QStringList{kPromoMaster.arg("IP1", "P1", "2024/05/01", "2024/05/10"),
                         kPromoLine.arg("IP1").arg(40).arg("0特價").arg(14).arg(0).arg(0)},
         40, 14, 1, 40, true},
        {"quantity promotion: ten paid",
         "0",
         {kPromoMaster.arg("IP1", "P1", "2024/05/10", "2024/05/31"),
          kPromoLine.arg("IP1").arg(42).arg("1買十送一").arg(15.5).arg(1).arg(10)},
         42,
         15.5,
         10,
         420,
         true},
        {"of two promotions the lower bill number",
         "0",
         {kPromoMaster.arg("IP2", "P1", "2024/05/01", "2024/05/31"),
          kPromoLine.arg("IP2").arg(39).arg("0").arg(14).arg(0).arg(0),
          kPromoMaster.arg("IP1", "P1", "2024/05/01", "2024/05/31"),
          kPromoLine.arg("IP1").arg(41).arg("0").arg(14).arg(0).arg(0)},
         41,
         14,
         1,
         41,
         true},
        {"a promotion of another kind changes nothing and keeps the sales promotion out",
         "0",
         {kPromoMaster.arg("IP1", "P1", "2024/05/01", "2024/05/31"),
          kPromoLine.arg("IP1").arg(40).arg("9").arg(14).arg(0).arg(0),
          kSaleMaster.arg("PS1", "2024/05/01", "2024/05/31"), kSaleLine.arg("PS1").arg(13).arg(35)},
         60,
         15,
         1,
         60,
         true},
        {"purchase promotion wins over the sales promotion",
         "0",
         {kPromoMaster.arg("IP1", "P1", "2024/05/01", "2024/05/31"),
          kPromoLine.arg("IP1").arg(40).arg("0").arg(14).arg(0).arg(0),
          kSaleMaster.arg("PS1", "2024/05/01", "2024/05/31"), kSaleLine.arg("PS1").arg(13).arg(35)},
         40,
         14,
         1,
         40,
         true},
        {"ended, or another provider's, promotion: the sales promotion",
         "0",
         {kPromoMaster.arg("IP1", "P1", "2024/05/01", "2024/05/09"),
          kPromoLine.arg("IP1").arg(40).arg("0").arg(14).arg(0).arg(0),
          kPromoMaster.arg("IP2", "P2", "2024/05/01", "2024/05/31"),
          kPromoLine.arg("IP2").arg(40).arg("0").arg(14).arg(0).arg(0),
          kSaleMaster.arg("PS1", "2024/05/01", "2024/05/31"), kSaleLine.arg("PS1").arg(13).arg(35)},
         35,
         13,
         1,
         35,
         false},
        {"the sales promotion that started last",
         "0",
         {kSaleMaster.arg("PS1", "2024/05/01", "2024/05/31"), kSaleLine.arg("PS1").arg(13).arg(35),
          kSaleMaster.arg("PS2", "2024/05/10", "2024/05/10"), kSaleLine.arg("PS2").arg(12).arg(33)},
         33,
         12,
         1,
         33,
         false},
        {"a sales promotion without a new cost costs 0",
         "0",
         {kSaleMaster.arg("PS1", "2024/05/01", "2024/05/31"), kSaleLine.arg("PS1").arg(13).arg("null")},
         0,
         13,
         1,
         0,
         false},
        {"a sales promotion not yet begun",
         "0",
         {kSaleMaster.arg("PS1", "2024/05/11", "2024/05/31"), kSaleLine.arg("PS1").arg(13).arg(35)},
         60,
         15,
         1,
         60,
         false},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.why);
        Settings s;
        s.priceFlag = c.priceFlag;
        Entry e(s, c.rows);
        ASSERT_TRUE(e.type("T100")) << e.messages().toStdString();
        EXPECT_DOUBLE_EQ(e.number("B_PRICE"), c.bPrice);
        // T100 has no discount, so the price after discount equals the price before it in every
        // case.
        EXPECT_DOUBLE_EQ(e.number("V_PRICE"), c.bPrice);
        EXPECT_DOUBLE_EQ(e.number("SALE_PRICE"), c.salePrice);
        EXPECT_DOUBLE_EQ(e.number("V_QTY"), c.vQty);
        EXPECT_DOUBLE_EQ(e.number("AMT"), c.amt);
        EXPECT_EQ(e.state().PromotionApplied, c.promotionApplied);
    }
}

TEST(LineEntry, APackBarcodeCarriesTheHistoryCostIntoItsPack)
{
    Settings s;
    s.priceFlag = "1";
    Entry e(s, {kHistory.arg(8).arg("2024/01/01")});
    ASSERT_TRUE(e.type("1471000000100")) << e.messages().toStdString();
    EXPECT_EQ(e.text("V_UNIT"), QStringLiteral("手"));
    // The history's 8 takes the place of the product's standard cost of 10 on the line and stays
    // per bottle; only B_PRICE is carried into the pack.
    EXPECT_DOUBLE_EQ(e.number("STD_COST"), 8);
    EXPECT_DOUBLE_EQ(e.number("B_PRICE"), 48);  // six bottles at the history's 8
    EXPECT_DOUBLE_EQ(e.number("AMT"), 48);
}

TEST(LineEntry, WhileAPromotionPricedTheLineRetypingKeepsItsMarketPrice)
{
    // Kind 9 sets no price but still marks a promotion as applied, so the mark alone is what
    // protects the market price here.
    Entry e(Settings{},
            {kPromoMaster.arg("IP1", "P1", "2024/05/01", "2024/05/31"),
             kPromoLine.arg("IP1").arg(40).arg("9").arg(14).arg(0).arg(0)});
    ASSERT_TRUE(e.type("T100"));
    // 99 is neither the product's 15 nor the promotion's 14, so finding it again after the
    // retyping shows that neither was written over it.
    e.h.lines().setValue("SALE_PRICE", 99.0);
    ASSERT_TRUE(e.type("1471000000100"));
    EXPECT_DOUBLE_EQ(e.number("SALE_PRICE"), 99) << "the product's market price is not copied";
}

TEST(LineEntry, QuantityPromotionsFreeQuantitySurvivesTheSave)
{
    Entry e(Settings{},
            {kPromoMaster.arg("IP1", "P1", "2024/05/01", "2024/05/31"),
             kPromoLine.arg("IP1").arg(42).arg("1").arg(15.5).arg(1).arg(10)});
    ASSERT_TRUE(e.type("T100"));
    ASSERT_TRUE(e.h.press("F8")) << e.messages().toStdString();
    // Bound to :B in the three queries below.
    const QVariantMap b{{"B", "202405100001"}};
    EXPECT_DOUBLE_EQ(e.h.value("select V_GIVE_QTY from TOVRA_SUB where MASTERBILLID = :B", b).toDouble(), 1);
    // One six-pack free: six bottles.
    EXPECT_DOUBLE_EQ(e.h.value("select give_qty from TOVRA_SUB where MASTERBILLID = :B", b).toDouble(), 6);
    // Stored in bottles and for the paid part only: 10 six-packs x 6 = 60. The six free bottles
    // are in give_qty and are not counted again here.
    EXPECT_DOUBLE_EQ(e.h.value("select QTY from TOVRA_SUB where MASTERBILLID = :B", b).toDouble(), 60);
}

// ---- sales-package lookup ------------------------------------------------------------------

TEST(LineEntry, SalesPackageLookup)
{
    // In this mode T100 is a single bottle at 10, not the six-pack at 60 of the pack-unit lookup.
    // A package's cost is for the whole package, so 55 is not multiplied by its 6. A package
    // without quantity counts as 1 and one without cost as 0. History and lowest cost are likewise
    // taken per bottle, 8 and 9.
    const struct {
        const char* why;
        QString priceFlag;
        QString code;
        QStringList rows;
        const char* vUnit;
        double packQty;
        double bPrice;
        double salePrice;
        const char* barcode;
    } cases[] = {
        {"the product itself", "0", "T100", {}, "瓶", 1, 10, 15, "4710000000100"},
        {"reference discount is like standard cost", "2", "T100", {}, "瓶", 1, 10, 15, "4710000000100"},
        {"a package of six", "0", "2900000000017", {}, "組", 6, 55, 80, "2900000000017"},
        {"a package without cost or quantity", "0", "2900000000024", {}, "組", 1, 0, 80, "2900000000024"},
        {"history of the code typed",
         "1",
         "T100",
         {kHistory.arg(8).arg("2024/01/01")},
         "瓶",
         1,
         8,
         15,
         "4710000000100"},
        {"lowest earlier cost above 0",
         "3",
         "T100",
         {"insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROVIDER_ID, TEMPPRODID, STD_COST) values('X', '1', 'P1', "
          "'T100', 12)",
          "insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROVIDER_ID, TEMPPRODID, STD_COST) values('X', '2', 'P1', "
          "'T100', 9)"},
         "瓶",
         1,
         9,
         15,
         "4710000000100"},
        {"lowest earlier cost of 0 leaves the product's",
         "3",
         "T100",
         {"insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROVIDER_ID, TEMPPRODID, STD_COST) values('X', '1', 'P1', "
          "'T100', 0)"},
         "瓶",
         1,
         10,
         15,
         "4710000000100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Settings s;
        s.prodCode = 1;
        s.priceFlag = c.priceFlag;
        Entry e(s, c.rows);
        ASSERT_TRUE(e.type(c.code)) << e.messages().toStdString();
        EXPECT_EQ(e.text("PROD_ID"), "T100");
        EXPECT_EQ(e.text("V_UNIT"), QString::fromUtf8(c.vUnit));
        EXPECT_DOUBLE_EQ(e.number("PACK_QTY"), c.packQty);
        EXPECT_DOUBLE_EQ(e.number("B_PRICE"), c.bPrice);
        EXPECT_DOUBLE_EQ(e.number("V_PRICE"), c.bPrice);
        EXPECT_DOUBLE_EQ(e.number("AMT"), c.bPrice);
        EXPECT_DOUBLE_EQ(e.number("SALE_PRICE"), c.salePrice);
        // A package puts its own barcode on the line in place of the product's.
        EXPECT_EQ(e.text("PROD_BARCODE"), c.barcode);
        // The base unit stays that of the product even where the line is entered in packages, so
        // V_UNIT 組 goes with UNITNAME 瓶.
        EXPECT_EQ(e.text("UNITNAME"), QStringLiteral("瓶"));
    }
}

// ---- other modes ---------------------------------------------------------------------------

TEST(LineEntry, WithProdCode2OnlyTheQuotationAndPromotionsRun)
{
    Settings s;
    s.prodCode = 2;
    Entry e(s, {kQuotes.arg(50).arg(17).arg("2024/04/01")});
    ASSERT_TRUE(e.type("T100"));
    // The code is accepted although nothing was looked up: product id and name stay empty, and the
    // prices below come from the quotation alone, found by the typed code.
    EXPECT_EQ(e.text("PROD_ID"), "");
    EXPECT_EQ(e.text("PROD_NAME"), "");
    EXPECT_DOUBLE_EQ(e.number("B_PRICE"), 50);
    EXPECT_DOUBLE_EQ(e.number("SALE_PRICE"), 17);
    EXPECT_DOUBLE_EQ(e.number("V_PRICE"), 0) << "a new line's discount is 0 until a product sets it";
}

TEST(LineEntry, WhileAnOrderIsImportedOnlyTheRepeatedProductCheckRuns)
{
    Settings s;
    s.inpdline = 1;
    Entry e(s);
    ASSERT_TRUE(e.type("T100"));
    e.h.lines().post();
    // Set only after the first line went through the full entry, so that there is a stored T100
    // for the check to find.
    e.state().ImportingOrder = true;
    e.h.lines().append();
    EXPECT_TRUE(e.type("T300"));
    // T300 exists, yet its id is not filled in: during an import the code is taken as it is,
    // without the product lookup.
    EXPECT_EQ(e.text("PROD_ID"), "");
    EXPECT_FALSE(e.type("T100"));
    EXPECT_EQ(e.messages(), "商品不可重複輸入..!");
}

// ---- creating a missing product ------------------------------------------------------------

class ProductCreation : public ::testing::Test {
protected:
    // The variable tells the test module which id to hand back, and it belongs to the whole
    // process. Clearing it here, which also happens after a failed ASSERT, keeps one test's id out
    // of the next.
    void TearDown() override { qunsetenv("TOVRA_NEW_PRODUCT_ID"); }
};

TEST_F(ProductCreation, NoLeavesTheLineAsItWas)
{
    Entry e;
    // The module is in place, so it is the answer No that prevents the creation and not a missing
    // module.
    e.installModule(PRODUCT_MODULE);
    QList<bill::LineAlert> alerts;
    QObject::connect(&e.h.form().lineEntry(), &bill::LineEntry::lineAlert,
                     [&alerts](bill::LineAlert a) { alerts.append(a); });
    e.h.answer(false);
    EXPECT_FALSE(e.type("NEW1"));
    EXPECT_EQ(e.messages(), "品代號不存在,確定新增商品資料.  now?");
    // A code that is not found has its own alert, different from Refused for a product that exists
    // but may not be bought.
    EXPECT_EQ(alerts, QList<bill::LineAlert>{bill::LineAlert::Unknown});
    EXPECT_EQ(e.text("TEMPPRODID"), "");
    EXPECT_EQ(e.text("PROD_ID"), "");
    EXPECT_FALSE(e.state().NewProductPending);
    // The typed code goes to the clipboard only once the clerk agrees to create the product.
    EXPECT_EQ(e.h.ui().clipboard(), "");
}

TEST_F(ProductCreation, YesResolvesToTheNewProductAndTimer2PutsItsCodeThere)
{
    for (int prodCode : {0, 1}) {
        SCOPED_TRACE(prodCode);
        qputenv("TOVRA_NEW_PRODUCT_ID", "T500");
        Settings s;
        s.prodCode = prodCode;
        Entry e(s);
        e.installModule(PRODUCT_MODULE);
        // Counts the requests for the timer. Nothing is run by them here, so the state between the
        // entry and the timer can be checked before Timer2Timer is called by hand.
        int requests = 0;
        QObject::connect(&e.h.form().lineEntry(), &bill::LineEntry::timer2Requested, [&] { ++requests; });
        e.h.answer(true);
        ASSERT_TRUE(e.type("NEW1")) << e.messages().toStdString();
        EXPECT_EQ(e.h.ui().clipboard(), "NEW1*");
        EXPECT_EQ(e.state().NewProductId, "T500");
        EXPECT_TRUE(e.state().NewProductPending);
        EXPECT_EQ(requests, 1);
        // The cursor is moved back by one cell only in the pack-unit lookup, not in the
        // sales-package lookup.
        EXPECT_EQ(e.h.ui().leftArrows(), prodCode == 0 ? 1 : 0);
        EXPECT_EQ(e.text("PROD_ID"), "T500");
        EXPECT_EQ(e.text("TEMPPRODID"), "NEW1") << "the typed text is stored over the nested assignment";
        // T500 is bought by the piece at 25, quantity 1. The line is priced at once, before the
        // timer replaces the typed text.
        EXPECT_DOUBLE_EQ(e.number("AMT"), 25);
        // Puts the new product's code over NEW1, then clears the pending mark and disarms itself,
        // so the replacement happens once.
        e.h.form().lineEntry().Timer2Timer();
        EXPECT_EQ(e.text("TEMPPRODID"), "T500");
        EXPECT_EQ(e.text("PROD_ID"), "T500");
        EXPECT_FALSE(e.state().NewProductPending);
        EXPECT_FALSE(e.h.form().lineEntry().timer2Armed());
        EXPECT_FALSE(e.h.ui().answersLeft());
    }
}

TEST_F(ProductCreation, AModuleThatCreatesNothingRejectsTheCodeInsteadOfAnEarlierProduct)
{
    const struct {
        const char* why;
        const char* module;
        const char* id;  // what GetNewID returns; null: a null pointer
        QString message;
    } cases[] = {
        {"GetNewID returns null", PRODUCT_MODULE, nullptr, ""},
        {"GetNewID returns an empty text", PRODUCT_MODULE, "", ""},
        {"no window to create one", PRODUCT_MODULE_NO_WINDOW, "T500", ""},
        {"no product module", nullptr, nullptr, "Unable to Load DLL"},
        {"an id that names no product", PRODUCT_MODULE, "T999", "商品模組傳回的代號 T999 查無商品資料...!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // An unset variable makes GetNewID return a null pointer, while an empty one makes it
        // return an empty text. Both have to end as nothing created.
        if (c.id)
            qputenv("TOVRA_NEW_PRODUCT_ID", c.id);
        else
            qunsetenv("TOVRA_NEW_PRODUCT_ID");
        Entry e;
        if (c.module)
            e.installModule(c.module);
        e.state().NewProductId = "T100";  // the product created the time before
        e.h.answer(true);
        EXPECT_FALSE(e.type("NEW1"));
        // The question comes first in all cases. Only a missing module and an id without a product
        // add a message; a module that simply creates nothing stays silent.
        QStringList expected{"品代號不存在,確定新增商品資料.  now?"};
        if (!c.message.isEmpty())
            expected << c.message;
        EXPECT_EQ(e.h.messages(), expected);
        EXPECT_EQ(e.text("TEMPPRODID"), "");
        // Had the earlier id been used, T100 would stand here.
        EXPECT_EQ(e.text("PROD_ID"), "");
        EXPECT_FALSE(e.state().NewProductPending);
        EXPECT_FALSE(e.h.form().lineEntry().timer2Armed());
    }
}

TEST_F(ProductCreation, CtrlF1InTheGridCallsTheProductModule)
{
    qputenv("TOVRA_NEW_PRODUCT_ID", "T500");
    Entry e;
    e.installModule(PRODUCT_MODULE);
    // The same module call as in the creation question, but started by the clerk, so no answer is
    // prepared and no message is expected.
    EXPECT_TRUE(e.h.press("Action5Grid"));
    EXPECT_EQ(e.state().NewProductId, "T500");
    // The provider module is not there: the command stops with the load error.
    EXPECT_FALSE(e.h.press("bsSkinStdLabel3DblClick"));
    EXPECT_EQ(e.messages(), "Unable to Load DLL");
    // The id of T500 from the call before is gone, so a failed call leaves no old product behind
    // to be picked up.
    EXPECT_EQ(e.state().NewProductId, "");
}

// ---- the cost-slip mark --------------------------------------------------------------------

TEST(LineEntry, ACostThatSlippedByAUnitIsMarked)
{
    // The cost per bottle is compared with the product's 10 in both directions. 60 is 6 times as
    // much and 3 is less than a third, both past the default factor of 3; 29 is 2.9 times and
    // passes. With factor 10 the 60 passes as well, and factor 0 switches the comparison off.
    const struct {
        const char* why;
        const char* factor;  // Bill.ini; null: not set
        double bPrice;  // typed on the bottle
        bool marked;
    } cases[] = {
        {"a six-pack's price on a bottle", nullptr, 60, true},
        {"within three times", nullptr, 29, false},
        {"a third of the cost", nullptr, 3, true},
        {"a wider factor", "10", 60, false},
        {"the mark turned off", "0", 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Entry e;
        if (c.factor) {
            e.h.writeIni("Bill.ini", "FormTovraBill", "COST_SLIP_FACTOR", c.factor);
            // The constructor has already shown the window, so it is shown again after the setting
            // is written. That calls for a new bill, whose location and provider must be filled in
            // again before a line can be added.
            e.h.show();
            ASSERT_TRUE(e.h.press("F5"));
            e.h.header().setValue("STOCK_ID", "A01");
            e.h.header().setValue("PROVIDER_ID", "P1");
            e.h.lines().append();
        }
        ASSERT_TRUE(e.type("T100"));
        bill::LineEntry& entry = e.h.form().lineEntry();
        EXPECT_EQ(entry.costSlipHint(e.h.lines().currentRow()), std::nullopt) << "six bottles at 10";
        // The menu is first set to the units of the current line, then its bottle entry is chosen.
        // From here a typed B_PRICE is for one bottle, where the line began as a six-pack.
        e.h.form().unitMenu().setPopupUnitFromLine();
        e.h.form().unitMenu().N11Click();  // the bottle
        e.h.lines().setValue("B_PRICE", c.bPrice);
        EXPECT_EQ(entry.costSlipHint(e.h.lines().currentRow()).has_value(), c.marked);
        // Stored, a marked line is told to the window, which sounds the bell.
        QList<bill::LineAlert> alerts;
        // Connected just before the post, so the list holds only what storing the line raises.
        QObject::connect(&entry, &bill::LineEntry::lineAlert, [&alerts](bill::LineAlert a) { alerts.append(a); });
        e.h.lines().post();
        EXPECT_EQ(alerts, c.marked ? QList<bill::LineAlert>{bill::LineAlert::CostSlip} : QList<bill::LineAlert>{});
    }
    // Takes the line's unit cost, the product's cost and the factor. Costs are shown with two
    // decimals, a whole factor without any.
    EXPECT_EQ(bill::costSlipText(60, 10, 3),
              QStringLiteral("單位成本 60.00 與商品最近進價 10.00 相差超過 3 倍，請確認單位是否正確"));
}

}  // namespace
