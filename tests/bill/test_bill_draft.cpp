// The draft of a bill being entered as text and as a file: what goes in comes back, a file that
// is not a draft (or not of these records) is refused whole, the file name keeps to its folder,
// and a write that fails leaves the draft that was there.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "bill/bill_draft.h"
#include "bill/bill_records.h"

using namespace tovra;
using namespace tovra::bill;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The header's values by field name: their order in the text is the text's own.
QMap<QString, QVariant> byName(const QList<QPair<QString, QVariant>>& values)
{
    QMap<QString, QVariant> m;
    for (const auto& [name, value] : values)
        m.insert(name, value);
    return m;
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A new bill of two stored lines and a third being typed: text in Chinese, a null beside an
// empty text, a price that no short decimal writes exactly.
struct TypedBill : ::testing::Test {
    BillRecords r;
    RecordSet& h = r.CDS_Instorage;
    RecordSet& l = r.CDS_InstorageSub;

    void SetUp() override
    {
        h.open();
        l.open();
        h.append();
        h.setValue("PROVIDER_ID", "P1");
        h.setValue("PROVIDER_NAME", QStringLiteral("大同供應商"));
        h.setValue("NOTE", "");
        h.setValue("TOTAL_MONEY", 1234.5);
        addLine("k1", "T100", 3, 33.335);
        addLine("k2", QStringLiteral("可樂"), -2, 0.1 + 0.2);
        l.append();
        l.setValue("KEYINTIME", "k3");
        l.setValue("TEMPPRODID", "T300");
    }
    void addLine(const char* key, const QString& code, double qty, double price)
    {
        l.append();
        l.setValue("KEYINTIME", key);
        l.setValue("TEMPPRODID", code);
        l.setValue("V_QTY", qty);
        l.setValue("V_PRICE", price);
        l.post();
    }
    // A draft of these records, from its text.
    BillDraft read(const QByteArray& json) { return draftFromJson(json, h, l); }
};

TEST_F(TypedBill, RoundTripKeepsEveryValueNullsAndTheLineBeingTyped)
{
    BillDraft d = captureDraft(h, l);
    d.origin = BillDraft::Origin::Edit;
    d.baseBill = "20061115002";
    d.baseStamp = "2:abc";
    d.clerk = "A001";
    d.window = "FormTovraBill";
    d.billDateEntry = "2006/11/20";
    d.accountsDateEntry = "2006/11/30";
    d.written = QDateTime(QDate(2006, 11, 20), QTime(9, 30, 5), Qt::UTC);
    ASSERT_EQ(d.lines.size(), 3);
    EXPECT_EQ(d.editingLine, 2);

    const BillDraft back = read(draftToJson(d));
    EXPECT_EQ(back.origin, BillDraft::Origin::Edit);
    EXPECT_EQ(back.baseBill, d.baseBill);
    EXPECT_EQ(back.baseStamp, d.baseStamp);
    EXPECT_EQ(back.clerk, d.clerk);
    EXPECT_EQ(back.billDateEntry, d.billDateEntry);
    EXPECT_EQ(back.accountsDateEntry, d.accountsDateEntry);
    EXPECT_EQ(back.written, d.written);
    EXPECT_EQ(back.editingLine, 2);
    EXPECT_EQ(back.lineFields, d.lineFields);
    // Every value as it was, its kind too: a null stays null, an empty text empty.
    EXPECT_EQ(back.header.size(), d.header.size());
    EXPECT_EQ(byName(back.header), byName(d.header));
    EXPECT_EQ(back.lines, d.lines);
    EXPECT_FALSE(back.headerValue("PROVIDER_IDAC").isValid());
    EXPECT_EQ(back.headerValue("NOTE"), QVariant(QString("")));
    EXPECT_EQ(back.headerValue("provider_name").toString(), QStringLiteral("大同供應商"));
    EXPECT_EQ(back.lineValue(1, "V_PRICE").toDouble(), 0.1 + 0.2);
    EXPECT_EQ(back.lineValue(0, "AMT").toDouble(), d.lineValue(0, "AMT").toDouble());
    EXPECT_EQ(back.lineValue(2, "TEMPPRODID").toString(), "T300");
}

TEST_F(TypedBill, ADraftOfNoLinesAndANewBillReadsBack)
{
    l.cancel();
    while (!l.isEmpty())
        l.deleteRecord();
    const BillDraft back = read(draftToJson(captureDraft(h, l)));
    EXPECT_EQ(back.origin, BillDraft::Origin::New);
    EXPECT_TRUE(back.lines.isEmpty());
    EXPECT_EQ(back.editingLine, -1);
    EXPECT_EQ(back.headerValue("PROVIDER_ID").toString(), "P1");
}

TEST_F(TypedBill, MalformedDraftsAreRefusedWholeSayingWhy)
{
    const QByteArray good = draftToJson(captureDraft(h, l));
    const auto edited = [&good](const QByteArray& from, const QByteArray& to) {
        QByteArray s = good;
        EXPECT_TRUE(s.contains(from)) << from.toStdString();
        return s.replace(from, to);
    };
    const struct {
        const char* why;
        QByteArray text;
        QString said;
    } cases[] = {
        {"empty file", "", QStringLiteral("字元")},
        {"cut short by a crash of an old writer", good.left(good.size() / 2), QStringLiteral("字元")},
        {"not an object", "[1,2]", QStringLiteral("不是草稿檔")},
        {"another program's JSON", R"({"a":1})", QStringLiteral("不是草稿檔")},
        {"a later version", edited("\"version\":1", "\"version\":2"), QStringLiteral("版本 2")},
        {"an unknown state", edited("\"origin\":\"new\"", "\"origin\":\"posted\""), QStringLiteral("posted")},
        {"an edited bill without its number", edited("\"origin\":\"new\"", "\"origin\":\"edit\""),
         QStringLiteral("沒有單號")},
        {"a header field the records lack", edited("\"NOTE\":", "\"NOTE_X\":"), QStringLiteral("NOTE_X")},
        {"text in a number field", edited("\"TOTAL_MONEY\":1234.5", "\"TOTAL_MONEY\":\"1234.5\""),
         QStringLiteral("TOTAL_MONEY")},
        {"a number in a text field", edited("\"PROVIDER_ID\":\"P1\"", "\"PROVIDER_ID\":1"),
         QStringLiteral("PROVIDER_ID")},
        {"a line of the wrong width", edited("\"lines\":[[", "\"lines\":[[\"x\","), QStringLiteral("欄位數")},
        {"a line row that is no row", edited("\"lines\":[[", "\"lines\":[7,["), QStringLiteral("第 1 筆明細")},
        {"the line being typed out of range", edited("\"editingLine\":2", "\"editingLine\":3"),
         QStringLiteral("編輯中的明細")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            read(c.text);
            ADD_FAILURE() << "read";
        } catch (const DraftError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("草稿內容有誤"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.said)) << e.text().toStdString();
        }
    }
}

TEST(DraftFileName, StaysInItsFolderAndNeverSharesAFileBetweenClerks)
{
    const struct {
        QString clerk;
        QString name;
    } cases[] = {
        {"A001", "A001-FormTovraBill.json"},
        {"", "_-FormTovraBill.json"},
        {"../../etc/passwd", "_2E_2E_2F_2E_2E_2Fetc_2Fpasswd-FormTovraBill.json"},
        {"a b\\c", "a_20b_5Cc-FormTovraBill.json"},
        {QStringLiteral("王"), "_E7_8E_8B-FormTovraBill.json"},
        // The escape character itself is escaped: "a_5F" is a clerk of its own.
        {"a_", "a_5F-FormTovraBill.json"},
        {"a_5F", "a_5F5F-FormTovraBill.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clerk.toStdString());
        EXPECT_EQ(draftFileName(c.clerk, "FormTovraBill"), c.name);
    }
    // Ids too long for a file name are cut and told apart by what was cut.
    const QString longA = QString(300, 'x') + "A", longB = QString(300, 'x') + "B";
    const QString a = draftFileName(longA, "FormTovraBill"), b = draftFileName(longB, "FormTovraBill");
    EXPECT_NE(a, b);
    EXPECT_LT(a.toUtf8().size(), 200);
}

TEST(DraftFile, AWriteReplacesTheDraftAndAFailedOneLeavesTheOldDraft)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("A001-FormTovraBill.json");
    writeFileAtomically(path, "first");
    writeFileAtomically(path, "second");
    EXPECT_EQ(readAll(path), "second");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"A001-FormTovraBill.json"});

    // The temporary file cannot be made (a folder stands in its place): the draft stays whole.
    ASSERT_TRUE(QDir(dir.path()).mkdir("A001-FormTovraBill.json.tmp"));
    try {
        writeFileAtomically(path, "third");
        ADD_FAILURE() << "written";
    } catch (const DraftError& e) {
        EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
    }
    EXPECT_EQ(readAll(path), "second");
    ASSERT_TRUE(QDir(dir.path()).rmdir("A001-FormTovraBill.json.tmp"));

    // A rename that cannot replace the target (a folder by the draft's name) leaves no
    // temporary file behind.
    const QString blocked = dir.filePath("B-FormTovraBill.json");
    ASSERT_TRUE(QDir(dir.path()).mkpath("B-FormTovraBill.json/x"));
    EXPECT_THROW(writeFileAtomically(blocked, "data"), DraftError);
    EXPECT_FALSE(QFile::exists(blocked + ".tmp"));

    EXPECT_THROW(writeFileAtomically(dir.filePath("missing/x.json"), "data"), DraftError);
}

TEST(DraftFile, KeptAsideUnderTheTimeAndACountWhenThatNameIsTaken)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("A001-FormTovraBill.json");
    const QDateTime at(QDate(2026, 12, 25), QTime(8, 30, 0));
    writeAll(path, "one");
    const QString first = keepAside(path, at);
    EXPECT_EQ(first, path + ".kept-20261225-083000");
    writeAll(path, "two");
    const QString second = keepAside(path, at);
    EXPECT_EQ(second, path + ".kept-20261225-083000-2");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readAll(first), "one");
    EXPECT_EQ(readAll(second), "two");
    EXPECT_THROW(keepAside(path, at), DraftError);
}

}  // namespace
