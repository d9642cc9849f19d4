// The data-terminal read and the provider history import as a clerk meets them: bill B1 of
// provider P1 opened for editing, a stand-in reader or history module in the host folder that
// leaves its data file there, and each row going through the line's own rules.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "bill/data_imports.h"
#include "harness/bill_harness.h"
#include "platform/files/data_packet.h"
#include "platform/files/ini_file.h"

using namespace tovra;
using tovra::test::BillHarness;

namespace {

// T100: a bottle (瓶) bought by the six-pack (手), also in cases (箱). T300: a packet.
const char* const kProducts[] = {
    "insert into PRODUCT(PROD_ID, PROD_BARCODE, PROD_NAME, UNITNAME, PACK1, PACK1_QTY, PACK2, PACK2_QTY, IN_PACK, "
    "STD_COST, SALE_PRICE, DEL_FLAG, IN_TAG, PROVIDER_ID) values('T100', '4710000000100', '測試可樂', '瓶', '手', 6, "
    "'箱', 24, '手', 10, 15, 'False', '0', 'P1')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, IN_PACK, STD_COST, SALE_PRICE, DEL_FLAG, IN_TAG, PROVIDER_ID) "
    "values('T300', '餅乾', '包', '包', 20, 30, 'False', '0', 'P1')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, IN_PACK, STD_COST, SALE_PRICE, DEL_FLAG, IN_TAG, PROVIDER_ID) "
    "values('T400', '糖果', '包', '包', 5, 8, 'False', '0', 'P1')",
};

struct Row {
    QString code;
    double qty;
    QString unit;
};

files::DataPacket terminalPacket(const QList<Row>& rows)
{
    files::DataPacket p;
    p.fields = {{"TEMPPRODID", "string", 20}, {"P_QTY", "r8"}, {"V_UNIT", "string", 10}};
    for (const Row& r : rows) {
        const int i = p.appendRow();
        p.setValue(i, "TEMPPRODID", r.code);
        p.setValue(i, "P_QTY", r.qty);
        p.setValue(i, "V_UNIT", r.unit);
    }
    return p;
}

files::DataPacket historyPacket(const QList<std::pair<QString, QString>>& rows)
{
    files::DataPacket p;
    p.fields = {{"chk", "string", 1}, {"TEMPPRODID", "string", 20}};
    for (const auto& [chk, code] : rows) {
        const int i = p.appendRow();
        p.setValue(i, "chk", chk);
        p.setValue(i, "TEMPPRODID", code);
    }
    return p;
}

struct Desk {
    BillHarness h;

    explicit Desk(int prodCode = 0, bool edit = true)
    {
        for (const char* sql : kProducts)
            h.exec(QString::fromUtf8(sql));
        h.addBill("B1", "2024/05/10");
        h.exec("update TOVRA_MASTER set PROVIDER_ID = 'P1' where MASTERBILLID = 'B1'");
        h.setCorvane("PROD_CODE", prodCode);
        h.setCorvane("PD_FAC_CHK", 0);
        h.setCorvane("INPDLINE", 0);
        h.setToday(QDate(2024, 5, 10));
        h.create();
        if (!h.show())
            throw std::runtime_error("window did not show");
        if (edit && !h.press("F7"))
            throw std::runtime_error("B1 cannot be edited");
    }
    QString file(const QString& name) const { return h.folder() + name; }
    void installModules()
    {
        for (const char* name : {"Dravik.so", "Sorwel.so"})
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(IMPORT_MODULE), file(name)));
    }
    // What the reader hands over at its next call.
    void nextTerminalFile(const QList<Row>& rows)
    {
        files::writeDataPacket(file("next_temppdt.dat"), terminalPacket(rows));
    }
    void noNextTerminalFile() { QFile::remove(file("next_temppdt.dat")); }
    QStringList lineCodes()
    {
        QStringList out;
        RecordSet& l = h.lines();
        for (int r = 0; r < l.rowCount(); ++r)
            out << l.valueAt(r, l.fieldIndex("TEMPPRODID")).toString();
        return out;
    }
    QString messages() const { return h.messages().join("|"); }
};

}  // namespace

// ---- data terminal -------------------------------------------------------------------------

TEST(DataTerminal, EachRowBecomesALineThroughTheLineRules)
{
    struct Case {
        const char* what;
        int prodCode;
        const char* unit;  // of the first line after the import
    };
    const Case cases[] = {
        {"pack-unit lookup: the counted unit is taken", 0, "箱"},
        // With the sales-package lookup the unit is the product's own, as the line rules set it.
        {"sales-package lookup: the unit is left to the line rules", 1, "瓶"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d(c.prodCode);
        d.installModules();
        d.h.writeIni("PT600.ini", "PT600", "PORT", "COM3");
        d.nextTerminalFile({{"T100", 2, QStringLiteral("箱")}, {"T300", 5, QStringLiteral("包")}});
        ASSERT_TRUE(d.h.press("bsSkinButton1")) << d.messages().toStdString();
        EXPECT_EQ(d.lineCodes(), (QStringList{"T100", "T300"}));
        RecordSet& l = d.h.lines();
        EXPECT_FALSE(l.isEditing());  // every line stored
        l.first();
        EXPECT_EQ(l.value("PROD_ID").toString(), "T100");
        EXPECT_EQ(l.value("V_QTY").toDouble(), 2);
        EXPECT_EQ(l.value("V_UNIT").toString(), QString::fromUtf8(c.unit));
        EXPECT_EQ(d.h.ui().busyDepth(), 0);
        EXPECT_EQ(d.h.ui().progressDone(), 2);
        // The reader's settings, its other keys kept.
        const QString pt600 = d.file("PT600.ini");
        EXPECT_EQ(files::IniFile::readInteger(pt600, "PT600", "MODE", -1), 0);
        EXPECT_EQ(files::IniFile::readInteger(pt600, "PT600", "CLASS", -1), 1);
        EXPECT_EQ(files::IniFile::readString(pt600, "PT600", "PORT"), "COM3");
        EXPECT_TRUE(d.messages().isEmpty()) << d.messages().toStdString();
    }
}

TEST(DataTerminal, ARefusedRowLeavesNoLineAndTheImportGoesOnListingItAtTheEnd)
{
    Desk d;
    d.installModules();
    // NOPE matches no product; the clerk declines creating it.
    d.nextTerminalFile({{"T100", 1, ""}, {"T300", 2, ""}, {"NOPE", 1, ""}, {"T400", 1, ""}});
    d.h.answer(false);
    EXPECT_TRUE(d.h.press("bsSkinButton1"));
    RecordSet& l = d.h.lines();
    EXPECT_FALSE(l.isEditing());
    EXPECT_EQ(d.lineCodes(), (QStringList{"T100", "T300", "T400"}));
    ASSERT_FALSE(d.h.messages().isEmpty());
    EXPECT_EQ(d.h.messages().last(),
              QStringLiteral("盤點機資料有 1 筆未加入明細，已加入 3 筆：\n"
                             "第 3 筆「NOPE」：商品編號未被接受"));
    EXPECT_EQ(d.h.ui().busyDepth(), 0);
    EXPECT_EQ(d.h.ui().progressDone(), 4);  // the progress display ended
}

// Rows that are not whole are left out before a line is made of them, so nothing of them can
// reach the bill: the stored bill holds exactly the good rows.
TEST(DataTerminal, RowsWithoutACodeOrANumberForAQuantityMakeNoLine)
{
    files::DataPacket p;
    p.fields = {{"TEMPPRODID", "string", 20}, {"P_QTY", "string", 20}, {"V_UNIT", "string", 10}};
    const struct {
        const char* code;
        const char* qty;
        const char* unit;
    } rows[] = {{"T100", "2", "瓶"},   {"T300", "abc", "包"}, {"", "1", "包"},      {"T400", "inf", "包"},
                {"T300", "nan", "包"}, {"T400", "", "包"},    {"T300", " 3 ", "包"}};
    for (const auto& r : rows) {
        const int i = p.appendRow();
        p.setValue(i, "TEMPPRODID", QString::fromUtf8(r.code));
        p.setValue(i, "P_QTY", QString::fromUtf8(r.qty));
        p.setValue(i, "V_UNIT", QString::fromUtf8(r.unit));
    }
    Desk d;
    d.installModules();
    files::writeDataPacket(d.file("next_temppdt.dat"), p);
    EXPECT_TRUE(d.h.press("bsSkinButton1"));
    EXPECT_EQ(d.lineCodes(), (QStringList{"T100", "T300"}));
    EXPECT_EQ(d.h.messages(),
              QStringList{QStringLiteral("盤點機資料有 5 筆未加入明細，已加入 2 筆：\n"
                                         "第 2 筆「T300」：數量「abc」不是數字\n"
                                         "第 3 筆「」：沒有商品編號\n"
                                         "第 4 筆「T400」：數量「inf」不是數字\n"
                                         "第 5 筆「T300」：數量「nan」不是數字\n"
                                         "第 6 筆「T400」：數量「」不是數字")});
    ASSERT_TRUE(d.h.press("F8")) << d.messages().toStdString();
    EXPECT_EQ(d.h.value("select count(*) from TOVRA_SUB where MASTERBILLID = 'B1'").toInt(), 2);
    EXPECT_DOUBLE_EQ(d.h.value("select sum(V_QTY) from TOVRA_SUB where MASTERBILLID = 'B1'").toDouble(), 5);
}

TEST(DataTerminal, WhileTheBillIsOnlyViewedTheLineGuardRefusesTheFirstLine)
{
    Desk d(0, false);
    d.installModules();
    d.nextTerminalFile({{"T100", 1, ""}, {"T300", 1, ""}});
    d.h.press("bsSkinButton1");
    EXPECT_TRUE(d.lineCodes().isEmpty());
    EXPECT_EQ(d.h.messages().size(), 1);  // the guard's own warning, nothing more
    EXPECT_EQ(d.h.ui().busyDepth(), 0);
}

TEST(DataTerminal, TheClerkCanStopTheImportInTheProgressBox)
{
    Desk d;
    d.installModules();
    d.nextTerminalFile({{"T100", 1, ""}, {"T300", 1, ""}, {"T400", 1, ""}});
    d.h.ui().stopProgressAt(2);
    EXPECT_TRUE(d.h.press("bsSkinButton1"));
    EXPECT_EQ(d.lineCodes(), (QStringList{"T100", "T300"}));
    EXPECT_FALSE(d.h.lines().isEditing());
}

TEST(DataTerminal, AMissingReaderIsNamedAndNoFileIsRead)
{
    Desk d;
    // A file of an earlier read lies there; without the reader it must not come in.
    files::writeDataPacket(d.file("temppdt.dat"), terminalPacket({{"T100", 1, ""}}));
    EXPECT_FALSE(d.h.press("bsSkinButton1"));
    EXPECT_EQ(d.h.messages(), QStringList{"Unable to Load DLL\n" + QStringLiteral("找不到 ") + d.file("Dravik.so")});
    EXPECT_TRUE(d.lineCodes().isEmpty());
}

TEST(DataTerminal, NoFileAfterTheReaderIsNoImportAndNoMessage)
{
    Desk d;
    d.installModules();
    EXPECT_TRUE(d.h.press("bsSkinButton1"));
    EXPECT_TRUE(d.lineCodes().isEmpty());
    EXPECT_TRUE(d.messages().isEmpty());
}

TEST(DataTerminal, AFileAlreadyImportedIntoTheBillIsOnlyImportedAgainWhenTheClerkSaysSo)
{
    const QString ask = QStringLiteral("此盤點機檔案已匯入本單據，確定要再匯入一次?");
    Desk d;
    d.installModules();
    d.nextTerminalFile({{"T100", 1, ""}, {"T300", 1, ""}});
    ASSERT_TRUE(d.h.press("bsSkinButton1"));
    ASSERT_EQ(d.lineCodes().size(), 2);
    // The clerk cancels the reader: its old file is still there.
    d.noNextTerminalFile();
    d.h.answer(false);
    d.h.press("bsSkinButton1");
    EXPECT_EQ(d.h.messages(), QStringList{ask});
    EXPECT_EQ(d.lineCodes().size(), 2);
    // Asked again, and this time meant.
    d.h.answer(true);
    d.h.press("bsSkinButton1");
    EXPECT_EQ(d.lineCodes().size(), 4);
    // Another file is a new count: no question.
    d.h.ui().clear();
    d.nextTerminalFile({{"T400", 3, ""}});
    d.h.press("bsSkinButton1");
    EXPECT_TRUE(d.messages().isEmpty()) << d.messages().toStdString();
    EXPECT_EQ(d.lineCodes().size(), 5);
}

TEST(DataTerminal, ACancelledEditForgetsItsImportsASavedBillKeepsThem)
{
    const QString ask = QStringLiteral("此盤點機檔案已匯入本單據，確定要再匯入一次?");
    const QList<Row> rows{{"T100", 1, ""}};
    {
        // Cancelled: the lines are gone, so the file is new to the bill again.
        Desk d;
        d.installModules();
        d.nextTerminalFile(rows);
        ASSERT_TRUE(d.h.press("bsSkinButton1"));
        ASSERT_TRUE(d.h.press("F9"));
        ASSERT_TRUE(d.h.press("F7"));
        d.h.ui().clear();
        ASSERT_TRUE(d.h.press("bsSkinButton1"));
        EXPECT_TRUE(d.messages().isEmpty()) << d.messages().toStdString();
        EXPECT_EQ(d.lineCodes().size(), 1);
    }
    {
        // Saved: known for B1 also to a window opened later, through the host folder.
        Desk d;
        d.installModules();
        d.nextTerminalFile(rows);
        ASSERT_TRUE(d.h.press("bsSkinButton1"));
        ASSERT_TRUE(d.h.press("F8")) << d.messages().toStdString();
        ASSERT_FALSE(d.h.header().isEditing());
        const QByteArray bytes = [&] {
            QFile f(d.file("temppdt.dat"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        bill::DataImports later(d.h.folder(), d.h.form().records(), d.h.form().settings(), d.h.ui());
        EXPECT_TRUE(later.importedIntoCurrentBill(bill::terminalFileKey(bytes)));
        EXPECT_FALSE(later.importedIntoCurrentBill(bill::terminalFileKey(bytes + " ")));
        ASSERT_TRUE(d.h.press("F7"));
        d.h.answer(false);
        d.h.press("bsSkinButton1");
        EXPECT_EQ(d.h.messages().last(), ask);
    }
}

// ---- provider history ----------------------------------------------------------------------

TEST(ProviderHistory, ThePickedRowsBecomeLinesInFileOrder)
{
    Desk d;
    d.installModules();
    d.h.writeIni("FormSorwel.ini", "PUB", "WIDTH", "800");
    files::writeDataPacket(d.file("STORYIN.CDS"), historyPacket({{"Y", "T400"}}));  // an earlier call's
    files::writeDataPacket(d.file("next_storyin.cds"), historyPacket({{"Y", "T300"}, {"N", "T400"}, {"Y", "T100"}}));
    ASSERT_TRUE(d.h.press("MenuItem3")) << d.messages().toStdString();
    EXPECT_EQ(d.lineCodes(), (QStringList{"T300", "T100"}));
    EXPECT_EQ(d.h.lines().state(), DataSetState::Insert);  // the last line stays open
    EXPECT_EQ(d.h.lines().value("PROD_ID").toString(), "T100");
    QFile seen(d.file("storyin_seen.txt"));
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    EXPECT_EQ(seen.readAll(), "absent");
    EXPECT_EQ(files::IniFile::readString(d.file("FormSorwel.ini"), "PUB", "FAC_ID"), "P1");
    EXPECT_EQ(files::IniFile::readString(d.file("FormSorwel.ini"), "PUB", "WIDTH"), "800");
    EXPECT_TRUE(d.messages().isEmpty()) << d.messages().toStdString();
}

TEST(ProviderHistory, NoListAfterTheModuleIsNoImport)
{
    Desk d;
    d.installModules();
    EXPECT_TRUE(d.h.press("MenuItem3"));
    EXPECT_TRUE(d.lineCodes().isEmpty());
    EXPECT_TRUE(d.messages().isEmpty());
}
