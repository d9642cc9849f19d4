// The month's exports read back by a spreadsheet library: the bill list and the bill lines of
// the month (or of a search), as CSV and as a workbook, titled with the window's captions,
// numbers as numbers and the Chinese as typed; the bill shown as one sheet; a cancelled or
// refused export leaves no file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bill/month_export.h"
#include "bill/month_fixture.h"
#include "bill/read_back.h"

using namespace tovra;
using tovra::test::MonthFixture;
using tovra::test::StoredBill;
using tovra::test::StoredLine;

namespace {

// The order matters as well as the words: tests read columns 0, 1 and 3 by number and find the
// others by title. The sheet of a single bill uses the same 26 titles again, as rows from top to
// bottom.
const QStringList kListTitles{"進貨單號", "進貨日期", "廠商代號", "廠商名稱", "採購代號", "採購人員", "來源單號",
                              "分倉代號", "稅別",     "小計",     "稅額",     "免稅額",   "總計",     "折扣金額",
                              "折讓",     "未付金額", "已付金額", "帳款日期", "發票號碼", "會計部門", "專案代號",
                              "採購單別", "進貨方式", "備註",     "異動人員", "異動日期"};
// 序 is the line's number within its bill, not within the file. The single bill's sheet leaves out
// the three columns before it, so a title found here at 5 stands there at 2.
const QStringList kLineTitles{"單據編號", "單據日期", "廠商代號", "序",       "商品編號", "商品名稱", "數量",
                              "單位",     "折前單價", "折扣%",    "單價",     "金額",     "贈量",     "市價",
                              "分倉代號", "毛利率",   "商品規格", "國際條碼", "備註",     "商品類別"};

// Takes the width from the file itself, so a missing or an extra column makes the comparison with
// the expected titles fail. Without any rows the result is an empty list, not a crash.
QStringList titlesOf(const QJsonArray& rows)
{
    QStringList out;
    const QJsonArray first = rows.at(0).toArray();
    for (int c = 0; c < first.size(); ++c)
        out.append(test::cellText(rows, 0, c));
    return out;
}

// The suffix does three jobs: it ends the file name, selects the checks that differ by format
// through csv(), and names the test instance.
struct Format {
    const char* suffix;
};

struct MonthExport : ::testing::TestWithParam<Format>, MonthFixture {
    // Made anew for each test and deleted with its contents afterwards, so whatever is found in it
    // was written by that test's own export.
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name + QLatin1Char('.') + GetParam().suffix); }
    bool csv() const { return QLatin1String(GetParam().suffix) == QLatin1String("csv"); }

    // Queues the file name before pressing, because the command asks for it while it runs, then
    // reads the written file back into rows, titles first. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value; callers therefore assert the titles or
    // the row count before they index.
    QJsonArray exported(const char* command, const QString& name)
    {
        reports.files.push_back(file(name));
        EXPECT_TRUE(h.press(QString::fromLatin1(command)));
        const QJsonObject table = test::readBack(file(name));
        // Spreadsheet programs recognise a CSV as UTF-8 by its byte order mark; without it the
        // Chinese may be read in the local code page.
        if (csv()) {
            EXPECT_TRUE(table.value(QStringLiteral("bom")).toBool());
        }
        return test::rowsOf(table);
    }
};

TEST_P(MonthExport, TheBillListOfTheMonthHasEveryBillWithItsCaptionsAndNumbers)
{
    const QJsonArray rows = exported("ExportBillList", QStringLiteral("清單"));
    // The suggestion ends in xlsx in the csv run too; only the name answered by the dialog differs
    // between the runs.
    EXPECT_EQ(reports.suggested.last(), QStringLiteral("進貨單清單_2026-12.xlsx"));
    ASSERT_EQ(titlesOf(rows), kListTitles);
    const QList<StoredBill> bills = billsOfMonth(QStringLiteral("2026/12"));
    // Less the title row. This count, the lookup of each id and the strictly falling numbers below
    // together prove that every stored bill appears exactly once.
    ASSERT_EQ(rows.size() - 1, bills.size());
    QHash<QString, StoredBill> byId;
    for (const StoredBill& b : bills)
        byId.insert(b.id, b);
    const int money = int(kListTitles.indexOf(QStringLiteral("總計")));
    const int taxKind = int(kListTitles.indexOf(QStringLiteral("稅別")));
    for (int r = 1; r < rows.size(); ++r) {
        const QString id = test::cellText(rows, r, 0);
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(byId.contains(id));
        const StoredBill& b = byId[id];
        EXPECT_EQ(test::cellText(rows, r, 1), b.date);
        EXPECT_EQ(test::cellText(rows, r, 3), b.providerName);
        // A total that is null in the database must come out as an empty cell, not as 0.
        if (b.money.isNull()) {
            EXPECT_EQ(test::cellText(rows, r, money), QString());
        } else {
            EXPECT_DOUBLE_EQ(test::cellNumber(rows, r, money), b.money.toDouble());
            // CSV has no cell types, so only the workbook can show that the total was stored as a
            // number and not as text.
            if (!csv()) {
                EXPECT_EQ(test::cellType(rows, r, money), QStringLiteral("n"));
            }
        }
        // The stored code is the index: 1 gives 內含. A null code converts to 0 and so expects 外加,
        // while a code past 2 expects an empty cell.
        const QString kind = QStringList{"外加", "內含", "免稅"}.value(b.taxKind.toInt());
        EXPECT_EQ(test::cellText(rows, r, taxKind), kind);
        if (r > 1) {
            EXPECT_GT(test::cellText(rows, r - 1, 0), id) << "highest number first, as the list";
        }
    }
    // The count told is of bills, without the title row.
    EXPECT_EQ(h.messages().last(),
              QStringLiteral("已匯出 %1 筆資料到「%2」。")
                  .arg(bills.size())
                  .arg(QDir::toNativeSeparators(file(QStringLiteral("清單")))));
    if (!csv()) {
        // In the window's display format of the totals.
        for (int r = 1; r < rows.size(); ++r)
            if (test::cellText(rows, r, 0) == QLatin1String("20261201E001")) {
                EXPECT_EQ(test::cellFormat(rows, r, money).left(5), QStringLiteral("#,##0"));
            }
    }
}

TEST_P(MonthExport, TheLinesOfTheMonthCarryTheirBillAndAreNumberedWithinIt)
{
    const QJsonArray rows = exported("ExportBillLines", QStringLiteral("明細"));
    ASSERT_EQ(titlesOf(rows), kLineTitles);
    const QList<StoredBill> bills = billsOfMonth(QStringLiteral("2026/12"));
    const QList<StoredLine> lines = linesOf(bills);
    ASSERT_EQ(rows.size() - 1, lines.size());
    // The stored lines of each bill, in the order of entry.
    QHash<QString, QList<StoredLine>> byBill;
    for (const StoredLine& l : lines)
        byBill[l.bill].append(l);
    // 序 is checked against the place in this order, so the sort must come before the lookups
    // below.
    for (QList<StoredLine>& l : byBill)
        std::sort(l.begin(), l.end(),
                  [](const StoredLine& a, const StoredLine& b) { return a.keyInTime < b.keyInTime; });
    const int name = int(kLineTitles.indexOf(QStringLiteral("商品名稱")));
    const int amt = int(kLineTitles.indexOf(QStringLiteral("金額")));
    const int category = int(kLineTitles.indexOf(QStringLiteral("商品類別")));
    for (int r = 1; r < rows.size(); ++r) {
        const QString bill = test::cellText(rows, r, 0);
        const int no = int(test::cellNumber(rows, r, 3));
        SCOPED_TRACE((bill + QLatin1Char(' ') + QString::number(no)).toStdString());
        ASSERT_TRUE(byBill.contains(bill));
        // These bounds protect the index below: 序 counts from 1, so 序 3 is element 2 of its bill's
        // lines.
        ASSERT_GE(no, 1);
        ASSERT_LE(no, byBill[bill].size());
        const StoredLine& l = byBill[bill][no - 1];
        EXPECT_EQ(test::cellText(rows, r, name), l.prodName);
        EXPECT_EQ(test::cellText(rows, r, category), l.category);
        if (l.amt.isNull())
            EXPECT_EQ(test::cellText(rows, r, amt), QString());
        else
            EXPECT_DOUBLE_EQ(test::cellNumber(rows, r, amt), l.amt.toDouble());
    }
}

TEST_P(MonthExport, ASearchResultExportsTheBillsFoundOnly)
{
    // The answer must wait before the button is pressed. This November bill lies outside the
    // December list, so an export that still went by the month would not contain it.
    h.answer(QStringLiteral("20261130E001"));
    ASSERT_TRUE(h.press("SpeedButton3"));
    QJsonArray rows = exported("ExportBillList", QStringLiteral("一張"));
    EXPECT_EQ(reports.suggested.last(), QStringLiteral("進貨單清單_查詢結果.xlsx"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(test::cellText(rows, 1, 0), QStringLiteral("20261130E001"));
    rows = exported("ExportBillLines", QStringLiteral("一張明細"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(test::cellText(rows, 1, 5), QStringLiteral("上月的行"));
}

TEST_P(MonthExport, TheBillShownIsOneSheetOfItsHeaderAndItsLinesAsTyped)
{
    ASSERT_TRUE(h.header().locate("MASTERBILLID", QStringLiteral("20261201E001")));
    // A line typed and not saved yet is part of the bill shown.
    ASSERT_TRUE(h.press("F7"));
    ASSERT_TRUE(h.typeCell("REMARK", QStringLiteral("外箱破損，退回一箱")));
    const QJsonArray rows = exported("ExportShownBill", QStringLiteral("本張"));
    EXPECT_EQ(reports.suggested.last(), QStringLiteral("進貨單_20261201E001.xlsx"));
    // 26 header rows, one row between, the line titles and two lines make 30. Counted from 0, the
    // line titles are row 27 and the first line is row 28.
    ASSERT_EQ(rows.size(), kListTitles.size() + 1 + 1 + 2);
    for (int r = 0; r < kListTitles.size(); ++r)
        EXPECT_EQ(test::cellText(rows, r, 0), kListTitles[r]);
    EXPECT_EQ(test::cellText(rows, 0, 1), QStringLiteral("20261201E001"));
    EXPECT_EQ(test::cellText(rows, 3, 1), QStringLiteral("福源食品股份有限公司"));
    EXPECT_DOUBLE_EQ(test::cellNumber(rows, int(kListTitles.indexOf(QStringLiteral("總計"))), 1), 900000);
    const int titles = int(kListTitles.size()) + 1;
    EXPECT_EQ(test::cellText(rows, titles, 0), QStringLiteral("序"));
    EXPECT_EQ(test::cellText(rows, titles, 2), QStringLiteral("商品名稱"));
    EXPECT_EQ(test::cellText(rows, titles, 15), QStringLiteral("備註"));
    EXPECT_DOUBLE_EQ(test::cellNumber(rows, titles + 1, 0), 1);
    EXPECT_EQ(test::cellText(rows, titles + 1, 2), QStringLiteral("無類別商品"));
    EXPECT_DOUBLE_EQ(test::cellNumber(rows, titles + 1, 8), 120);
    EXPECT_EQ(test::cellText(rows, titles + 1, 15), QStringLiteral("外箱破損，退回一箱"));
}

TEST_P(MonthExport, ACancelledExportLeavesNoFileAndSaysSo)
{
    // Set before the press, since the export runs to its end inside it. Cancelling still counts as
    // a handled command, so press returns true, unlike a refused write.
    h.ui().cancelProgressAt(200);
    reports.files.push_back(file(QStringLiteral("取消")));
    ASSERT_TRUE(h.press("ExportBillLines"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("取消"))));
    // Hidden entries are listed too, so a partly written file under another name would also be
    // noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(h.messages().last(), QStringLiteral("已取消匯出，未建立檔案。"));
    // The box was shown and went away.
    EXPECT_EQ(h.ui().progressSteps().last().done, h.ui().progressSteps().last().total);
}

TEST_P(MonthExport, AFileDialogClosedExportsNothing)
{
    // No value stands for a dialog closed without a choice. Unlike a cancelled export it adds no
    // message, hence the comparison with the count before.
    reports.files.push_back(std::nullopt);
    const int before = int(h.messages().size());
    ASSERT_TRUE(h.press("ExportBillList"));
    EXPECT_EQ(h.messages().size(), before);
}

TEST_P(MonthExport, ARefusedWriteIsToldAndLeavesNoFile)
{
    // The folder in this path is never created, so the write fails for real. The shared helper is
    // not used because it expects success and a file to read back.
    const QString path = dir.filePath(QStringLiteral("沒有的資料夾/清單.") + GetParam().suffix);
    reports.files.push_back(path);
    EXPECT_FALSE(h.press("ExportBillList"));
    EXPECT_EQ(h.ui().log().last().kind, ScriptedUi::Kind::Warning);
    EXPECT_TRUE(h.messages().last().contains(QStringLiteral("資料夾不存在"))) << h.messages().last().toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

// Runs each TEST_P once per format. The suffix becomes part of the test name, where googletest
// accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, MonthExport, ::testing::Values(Format{"csv"}, Format{"xlsx"}),
                         [](const auto& info) { return std::string(info.param.suffix); });

TEST(MonthExportValues, CodesTheWindowShowsAsWordsAreWrittenAsThoseWords)
{
    // Only known codes of the coded fields turn into words; a text that is no code, a number or a
    // name must come back unchanged.
    const struct {
        const char* field;
        QVariant stored;
        QVariant written;
    } cases[] = {
        {"TAX_KIND", QStringLiteral("0"), QStringLiteral("外加")},
        {"TAX_KIND", QStringLiteral("1"), QStringLiteral("內含")},
        {"TAX_KIND", QStringLiteral("2"), QStringLiteral("免稅")},
        {"TAX_KIND", QStringLiteral("應稅"), QStringLiteral("應稅")},  // a line's own tax text
        {"BUY_CLASS", QStringLiteral("U"), QStringLiteral("聯採")},
        {"BUY_CLASS", QStringLiteral("S"), QStringLiteral("自進")},
        {"TOTAL_MONEY", 12.5, 12.5},
        {"PROVIDER_NAME", QStringLiteral("福源"), QStringLiteral("福源")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bill::exportValue(QString::fromLatin1(c.field), c.stored), c.written) << c.field;
}

}  // namespace
