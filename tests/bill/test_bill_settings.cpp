/*
 * Checks how the bill module's start-up settings are read from Corvane.dat, Corvane.ini and
 * Bill.ini, and how its record sets format, limit and sum their fields. Tests of the settings
 * write a file into a temporary folder, run a reader on it and look at either the filled settings
 * or the text of the exception. A refused value must be reported by name, so the message is
 * searched for the field or key and, in several tests, the file. The table-driven tests rebuild
 * their file for each case, so that one case can't influence the next.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "platform/files/data_packet.h"
#include "platform/files/ini_file.h"

using namespace tovra;
using namespace tovra::bill;

namespace {

// Each test gets a new object and so its own folder with a fresh copy of the sample; a test may
// damage or delete Corvane.dat without affecting the others.
class HostFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The slash is needed because file names are simply appended to folder, here and in the
        // calls below.
        folder = dir.path() + "/";
        // With TOVRA_SOURCE_DIR unset the variable reads as empty, the path starts at /tests, and
        // the copy below fails the test before its body runs.
        const QString samples = qEnvironmentVariable("TOVRA_SOURCE_DIR") + "/tests/data/samples/";
        ASSERT_TRUE(QFile::copy(samples + "Corvane.dat", folder + "Corvane.dat"));
    }
    // Reads the whole packet, changes one field of the first row and writes everything back, so
    // the other fields keep the sample's values.
    void setCorvane(const QString& field, const QVariant& value)
    {
        files::DataPacket p = files::readDataPacket(folder + "Corvane.dat");
        p.setValue(0, field, value);
        files::writeDataPacket(folder + "Corvane.dat", p);
    }
    // Turns the outcome of readCorvaneDat into text: the exception's message, or an empty string
    // when the file was read. The message is copied into the returned string, since the exception
    // is gone after the handler.
    std::string startupError()
    {
        try {
            BillSettings s;
            readCorvaneDat(folder, s);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
    // Deletes the folder and its files when the fixture is destroyed.
    QTemporaryDir dir;
    QString folder;
};

TEST_F(HostFolder, CorvaneDatOfTheErpReadsFieldByField)
{
    BillSettings s;
    // Set beforehand to show that reading replaces it with A01 and doesn't merely fill an empty
    // value.
    s.stockid = "FROM_INI";
    readCorvaneDat(folder, s);
    EXPECT_EQ(s.STOCK_ID, "A01");
    EXPECT_EQ(s.stockid, "A01");  // always replaced by the data file's
    EXPECT_EQ(s.dep_no, "D01");
    EXPECT_EQ(s.TOTAL_KIND, 1);
    EXPECT_DOUBLE_EQ(s.TAX_IN, 0.05);
    EXPECT_EQ(s.PRICE_DOT, 2);
    EXPECT_EQ(s.INPDLINE, 1);
    EXPECT_EQ(s.INBILL_AUTOSHOW, "False");
    EXPECT_TRUE(s.accLinkEnabled());
}

TEST_F(HostFolder, WholeNumberSettingsFallBackToTheirDefaults)
{
    // Three kinds of unusable value: text that is no number, an empty string and a null. The first
    // falls back to 1, the other two to 0; the sample's TAX_IN is 0.05, so the 0 can't be left
    // over from it.
    setCorvane("AUTO_DEL_BUY", "x");
    setCorvane("Qty_Dot", "");
    setCorvane("TAX_IN", QVariant());
    BillSettings s;
    readCorvaneDat(folder, s);
    EXPECT_EQ(s.AUTO_DEL_BUY, 1);
    EXPECT_EQ(s.Qty_Dot, 0);
    EXPECT_EQ(s.TAX_IN, 0);
}

TEST_F(HostFolder, StartUpStopsOnAMissingFileOrFieldNamingIt)
{
    {
        files::DataPacket p = files::readDataPacket(folder + "Corvane.dat");
        // The column goes from the field list and its cell from every row, so both stay the same
        // length. The fixed 18 must be the position INPDLINE had in the sample, or the rows would
        // lose another column's cell.
        p.fields.removeAt(p.column("INPDLINE"));
        for (auto& row : p.rows)
            row.removeAt(18);
        files::writeDataPacket(folder + "Corvane.dat", p);
    }
    EXPECT_NE(startupError().find("INPDLINE"), std::string::npos) << startupError();
    // Comes last because the case before it needs the file to exist.
    QFile::remove(folder + "Corvane.dat");
    EXPECT_NE(startupError().find("Corvane.dat"), std::string::npos) << startupError();
}

TEST_F(HostFolder, CorvaneDatWithoutARowStopsTheStartUpNamingTheFile)
{
    files::DataPacket p = files::readDataPacket(folder + "Corvane.dat");
    // The field list stays complete, so the error can only be about the absent row and not about a
    // missing field.
    p.rows.clear();
    files::writeDataPacket(folder + "Corvane.dat", p);
    const std::string error = startupError();
    EXPECT_NE(error.find("Corvane.dat"), std::string::npos) << error;
    EXPECT_NE(error.find("沒有任何資料列"), std::string::npos) << error;
}

// The clerk's own user and store: without them a bill is saved by nobody, which the employee
// and numbering rules would meet only much later.
TEST_F(HostFolder, CorvaneIniWithoutTheClerksUserOrStoreStopsTheStartUp)
{
    struct Case {
        const char* what;
        QByteArray content;  // null: no file
        const char* says;  // empty: read
    };
    // In the second case both keys stand under [private], while the readable case uses [privite];
    // both therefore count as missing and one message names them together. An empty storeid counts
    // as missing too, but an absent stockid is accepted.
    const Case cases[] = {
        {"no file", QByteArray(), "找不到設定檔"},
        {"no section", "[private]\r\nuserid=A001\r\nstoreid=01\r\n", "缺少 userid（這台電腦的店員代號）、storeid"},
        {"no userid", "[privite]\r\nstoreid=01\r\n", "缺少 userid"},
        {"empty storeid", "[privite]\r\nuserid=A001\r\nstoreid=\r\n", "缺少 storeid"},
        {"both, no stockid", "[privite]\r\nuserid=A002\r\nstoreid=01\r\n", ""},
    };
    for (const Case& c : cases) {
        const QString path = folder + "Corvane.ini";
        // Clears the previous case's file, so that a case with null content really runs without
        // one.
        QFile::remove(path);
        if (!c.content.isNull()) {
            // The inner block closes the file, and so flushes it, before readCorvaneIni opens it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        BillSettings s;
        std::string error;
        try {
            readCorvaneIni(folder, s);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (*c.says == 0) {
            EXPECT_EQ(error, "") << c.what;
            EXPECT_EQ(s.userid, "A002");
            // A case that reads has no message, so the searches below would fail on it.
            continue;
        }
        EXPECT_NE(error.find("Corvane.ini"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

TEST(CorvaneDatValues, NonWholeNumbersStopTheStartUp)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // Builds a packet with one row of unset cells without needing the sample. Each case then fills
    // a single field, so a failure can only come from that one; the cases with an empty value show
    // that the bare row itself is accepted.
    files::DataPacket p;
    for (const char* f : {"Cost_Tax", "AUTO_DEL_BUY", "STOCK_ID", "dep_no", "TOTAL_KIND", "INBILL_AUTOSHOW", "TAX_IN",
                          "PROD_CODE", "Qty_Dot", "PRICE_DOT", "TOTAL_DOT", "TAX_DOT", "Auto_Avg", "INSTORAGE_ID",
                          "ACC_LINK", "RI_AVG", "PD_FAC_CHK", "INCLOSE_TYPE", "INPDLINE"})
        p.fields.append({f, "string", 10, 0, {}});
    p.appendRow();
    struct Case {
        const char* field;
        const char* value;
        bool fails;
    } cases[] = {{"TOTAL_KIND", "abc", true},
                 {"PROD_CODE", "1.5", true},
                 {"TAX_IN", "5%", true},
                 {"TOTAL_KIND", "", false},
                 {"TAX_IN", "", false},
                 {"Qty_Dot", "abc", false},
                 // A rate that is no finite fraction would carry into every total.
                 {"TAX_IN", "1e308", true},
                 {"TAX_IN", "inf", true},
                 {"TAX_IN", "nan", true},
                 {"TAX_IN", "-0.05", true},
                 {"TAX_IN", "1", true},
                 {"TAX_IN", "0.05", false},
                 {"TAX_IN", "0", false}};
    for (const Case& c : cases) {
        // A copy per case, otherwise a refused value such as TOTAL_KIND "abc" would still be there
        // in the following cases.
        files::DataPacket q = p;
        q.setValue(0, c.field, QString::fromLatin1(c.value));
        files::writeDataPacket(folder + "Corvane.dat", q);
        BillSettings s;
        std::string error;
        try {
            readCorvaneDat(folder, s);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(!error.empty(), c.fails) << c.field << "=" << c.value << " " << error;
        if (c.fails) {
            EXPECT_NE(error.find(c.field), std::string::npos) << error;
        }
    }
}

// The window's own numbers: one given that is no finite number of its range would quietly turn a
// check off ("inf" never marks a slipped cost), so the start-up stops naming the file and key.
TEST_F(HostFolder, BillIniNumbersThatAreNoneStopTheStartUpNamingTheKey)
{
    // Zero is allowed for COST_SLIP_FACTOR but not for SCAN_GAP_MS, and an empty value isn't an
    // error. "1e999" is too large for a double. QTY_PLAUSIBLE_BY_UNIT holds unit:number pairs
    // separated by semicolons, and a pair lacking its unit or a valid number is refused. The valid
    // list must stay last, because the file it leaves is read again after the loop.
    const struct {
        const char* key;
        const char* value;
        bool fails;
    } cases[] = {
        {"COST_SLIP_FACTOR", "inf", true},
        {"COST_SLIP_FACTOR", "nan", true},
        {"COST_SLIP_FACTOR", "-1", true},
        {"COST_SLIP_FACTOR", "abc", true},
        {"COST_SLIP_FACTOR", "0", false},
        {"COST_SLIP_FACTOR", "", false},
        {"ORDER_TOLERANCE", "-5", true},
        {"ORDER_TOLERANCE", "5%", true},
        {"ORDER_TOLERANCE", "inf", true},
        {"ORDER_TOLERANCE", "2.5", false},
        {"QTY_PLAUSIBLE", "1e999", true},
        {"QTY_PLAUSIBLE", "500", false},
        {"SCAN_GAP_MS", "0", true},
        {"SCAN_GAP_MS", "inf", true},
        {"SCAN_GAP_MS", "80", false},
        {"QTY_PLAUSIBLE_BY_UNIT", "箱", true},
        {"QTY_PLAUSIBLE_BY_UNIT", "箱:abc", true},
        {"QTY_PLAUSIBLE_BY_UNIT", ":5", true},
        {"QTY_PLAUSIBLE_BY_UNIT", "箱:200; 打:50 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // writeString sets a single key, so without this the bad value of an earlier key would
        // remain and fail the later cases.
        QFile::remove(folder + "Bill.ini");
        files::IniFile::writeString(folder + "Bill.ini", "FormTovraBill", QString::fromLatin1(c.key),
                                    QString::fromUtf8(c.value));
        std::string error;
        try {
            readBillIni(folder, "FormTovraBill");
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(!error.empty(), c.fails) << error;
        if (c.fails) {
            EXPECT_NE(error.find(c.key), std::string::npos) << error;
            EXPECT_NE(error.find("Bill.ini"), std::string::npos) << error;
        }
    }
    // The last case's file.
    const BillWindowSettings w = readBillIni(folder, "FormTovraBill");
    // "箱:200; 打:50 " gives 200 and 50: the blanks after the semicolon and at the end don't become
    // part of a unit or number.
    EXPECT_EQ(w.QTY_PLAUSIBLE_BY_UNIT.value("箱"), 200);
    EXPECT_EQ(w.QTY_PLAUSIBLE_BY_UNIT.value("打"), 50);
}

TEST_F(HostFolder, BillIniDefaultsAndRoundTrip)
{
    // No Bill.ini exists in the folder yet, so these are the defaults.
    BillWindowSettings w = readBillIni(folder, "FormTovraBill");
    EXPECT_EQ(w.PID_CLASS, 0);
    EXPECT_EQ(w.SUBGRID_INDEX, 15);
    EXPECT_FALSE(w.acc_check);
    EXPECT_FALSE(w.REPEAT_SCAN_ADDS);
    EXPECT_EQ(w.SCAN_GAP_MS, 30);
    // An order brings what is still to come of it unless told otherwise; any excess is asked about.
    EXPECT_TRUE(w.ORDER_REMAINING);
    EXPECT_EQ(w.ORDER_TOLERANCE, 0);
    files::IniFile::writeString(folder + "Bill.ini", "FormTovraBill", "ORDER_REMAINING", "0");
    EXPECT_FALSE(readBillIni(folder, "FormTovraBill").ORDER_REMAINING);
    // A second section, to show below that writing FormTovraBill leaves other windows' keys alone.
    files::IniFile::writeString(folder + "Bill.ini", "FormOther", "PID_CLASS", "3");
    // The keys the window only reads stay as the administrator wrote them.
    files::IniFile::writeString(folder + "Bill.ini", "FormTovraBill", "SCAN_GAP_MS", "45");
    files::IniFile::writeString(folder + "Bill.ini", "FormTovraBill", "REPEAT_SCAN_ADDS", "1");
    // The 2, 7 and true come back as PID_CLASS, SUBGRID_INDEX and acc_check. The 45 and the 1
    // written just before aren't passed here, so they survive only if the writer leaves those keys
    // untouched.
    writeBillIni(folder, "FormTovraBill", {{}, 2, 7, true});
    w = readBillIni(folder, "FormTovraBill");
    EXPECT_EQ(w.PID_CLASS, 2);
    EXPECT_EQ(w.SUBGRID_INDEX, 7);
    EXPECT_TRUE(w.acc_check);
    EXPECT_EQ(w.SCAN_GAP_MS, 45);
    EXPECT_TRUE(w.REPEAT_SCAN_ADDS);
    EXPECT_EQ(files::IniFile::readString(folder + "Bill.ini", "FormOther", "PID_CLASS"), "3");
}

TEST(BillRecords, DisplayFormatsFollowTheDecimals)
{
    BillRecords r;
    BillSettings s;
    // The four settings differ so that each format shows which one its field follows: AMT takes 2
    // from PRICE_DOT, SURPLUS 0 from TOTAL_DOT, TOTAL_TAX 3 from TAX_DOT.
    s.Qty_Dot = 5;  // no format at all
    s.PRICE_DOT = 2;
    s.TOTAL_DOT = 0;
    s.TAX_DOT = 3;
    r.setDisplayFormats(s);
    EXPECT_EQ(r.CDS_InstorageSub.field("V_QTY").displayFormat(), "");
    EXPECT_EQ(r.CDS_InstorageSub.field("AMT").displayFormat(), "#,#0.00");
    EXPECT_EQ(r.CDS_Instorage.field("SURPLUS").displayFormat(), "#,#0");
    EXPECT_EQ(r.CDS_Instorage.field("TOTAL_TAX").displayFormat(), "#,#0.000");
}

TEST(BillRecords, FieldsLabelsSumsAndSizes)
{
    BillRecords r;
    // Adding or removing a field means changing these counts as well.
    EXPECT_EQ(r.CDS_Instorage.fieldCount(), 41);
    EXPECT_EQ(r.CDS_InstorageSub.fieldCount(), 52);
    EXPECT_EQ(r.CDS_InstorageSub.field("V_GIVE_QTY").displayLabel(), QStringLiteral("贈量"));
    // A reference, because SUB_Total and SUB_TFree add up the lines of r's own record set.
    RecordSet& sub = r.CDS_InstorageSub;
    sub.open();
    EXPECT_FALSE(r.SUB_Total().isValid());  // no lines: empty, not 0
    sub.append();
    sub.setValue("BILL_KIND", QStringLiteral("寄賣"));  // exactly four Big5 bytes
    // The refused value leaves the line open for editing, so the amounts below still go into this
    // first line.
    EXPECT_THROW(sub.setValue("KEYINTIME", QString(21, 'x')), std::exception);
    sub.setValue("AMT", 10.5);
    sub.setValue("FREE_AMT", 2.0);
    sub.post();
    sub.append();
    sub.setValue("AMT", 4.5);
    sub.post();
    // 10.5 + 4.5 = 15.0. The second line has no FREE_AMT, which adds nothing, so the free total
    // stays 2.0.
    EXPECT_DOUBLE_EQ(r.SUB_Total().toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(r.SUB_TFree().toDouble(), 2.0);
    // RECID is never set here: the record set numbers the lines itself, and the current line is
    // the second.
    EXPECT_EQ(sub.field("RECID").asInteger(), 2);
}

}  // namespace
