// The grid's model over a record set: Qt's model checker watches every kind of change, and
// edits through the model behave as a clerk's assignments.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>

#include "platform/widgets/recordset_model.h"

using namespace tovra;

namespace {

// Qt takes the message handler as a plain function pointer, which can't capture, so what it
// collects has to live outside the fixture. SetUp empties the list and TearDown fails the test if
// anything is left in it.
QStringList g_warnings;

void collect(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // Debug and info messages are let through unrecorded; warnings and worse are kept, and these
    // include what the model checker reports.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << msg;
}

// Makes its rows from a counter, so a test can ask for any size. The end is a false return that
// leaves the row untouched.
class PacketSource : public RowSource {
public:
    explicit PacketSource(int rows) : m_rows(rows) { }
    QList<ColumnInfo> columns() const override
    {
        return {{"KEYINTIME", FieldType::Text, 20}, {"AMT", FieldType::Real, 8}};
    }
    bool fetch(QVariantList& row) override
    {
        if (m_next >= m_rows)
            return false;
        ++m_next;
        // The counter has already moved on, so rows run from 1: the first is "k001" with 1.0, and
        // the last of 250 is "k250".
        row = {QStringLiteral("k%1").arg(m_next, 3, 10, QChar('0')), double(m_next)};
        return true;
    }
    void restart() override { m_next = 0; }

private:
    int m_rows;
    int m_next = 0;
};

struct ModelTest : ::testing::Test {
    RecordSet rs{"CDS_InstorageSub"};
    QtMessageHandler previous = nullptr;

    void SetUp() override
    {
        g_warnings.clear();
        previous = qInstallMessageHandler(collect);
        // Worked out from the row's position, not stored, so an insert or delete above a row
        // changes its number.
        rs.addCalculatedField(
            "RECID", FieldType::Integer, [](const RecordSet&, int row) { return row + 1; }, "序");
        rs.addTextField("KEYINTIME", 20, "輸入時間");
        rs.addTextField("TEMPPRODID", 20, "商品編號");
        rs.addRealField("V_QTY", "數量").setDisplayFormat("#,#0.00");
        rs.addRealField("AMT", "金額").setDisplayFormat("#,#0");
        rs.addTextField("FLAG", 10).setVisible(false);
        // A negative quantity aborts before the amount is touched, which the model reports with an
        // empty message. Otherwise the amount follows: 3.0 gives 30.
        rs.field("V_QTY").setOnValidate([this](Field& q) {
            if (q.asFloat() < 0)
                throw Abort();
            rs.setValue("AMT", q.asFloat() * 10);
        });
        // Values go to the stored fields in the order they were added; the calculated RECID takes
        // none and FLAG is left without one. Each amount is already ten times its quantity, as the
        // rule would have it.
        rs.open({{"k1", "P1", 1.0, 10.0}, {"k2", "P2", 2.0, 20.0}, {"k3", "P3", 1234.5, 12345.0}});
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
    }
};

TEST_F(ModelTest, EveryKindOfChangePassesTheModelChecker)
{
    // The checker expects a row's cells to stay put when rows are inserted above it, which a
    // row number cannot do; that column has its own test.
    RecordSetModel model(rs, {"KEYINTIME", "TEMPPRODID", "V_QTY", "AMT"});
    // In Warning mode a broken model rule becomes a Qt warning, which collect keeps and TearDown
    // turns into a failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

    rs.insert();
    rs.setValue("KEYINTIME", "k0");
    rs.post();
    rs.append();
    rs.cancel();
    rs.last();
    rs.deleteRecord();
    rs.setIndexFieldName("TEMPPRODID");
    rs.first();
    rs.edit();
    rs.setValue("TEMPPRODID", "Z9");  // moves to the end on post
    rs.post();
    // The insert and the delete leave three rows; k0, now coded Z9, sorts behind P1 and P2.
    EXPECT_EQ(model.data(model.index(rs.rowCount() - 1, 0)).toString(), "k0");
    // The append happens while controls are disabled, so the model has to be right again once they
    // are enabled: three rows and the new one make 4. Cancelling the updates then brings back the
    // three opened.
    rs.disableControls();
    rs.append();
    rs.post();
    rs.enableControls();
    EXPECT_EQ(model.rowCount(), 4);
    rs.cancelUpdates();
    EXPECT_EQ(model.rowCount(), 3);
    rs.close();
    EXPECT_EQ(model.rowCount(), 0);

    // Rows fetched in packets arrive through fetchMore.
    RecordSet list("CDS_Instorage");
    list.setPacketRecords(100);
    list.open(std::make_unique<PacketSource>(250));
    RecordSetModel listModel(list);
    EXPECT_EQ(listModel.columnCount(), 2);
    EXPECT_EQ(listModel.rowCount(), 100);
    ASSERT_TRUE(listModel.canFetchMore({}));
    listModel.fetchMore({});
    EXPECT_EQ(listModel.rowCount(), 200);
    // The checker may call fetchMore itself while probing, so it is attached after the exact
    // counts of 100 and 200 have been taken.
    QAbstractItemModelTester listTester(&listModel, QAbstractItemModelTester::FailureReportingMode::Warning);
    list.last();
    EXPECT_EQ(listModel.rowCount(), 250);
    EXPECT_FALSE(listModel.canFetchMore({}));
    list.refresh();
    // How many packets are loaded again after a refresh is left open; the model must hold at least
    // the first and agree with the record set.
    EXPECT_GE(listModel.rowCount(), 100);
    EXPECT_EQ(listModel.rowCount(), list.rowCount());
}

TEST_F(ModelTest, RowNumbersFollowInsertsAndDeletes)
{
    RecordSetModel model(rs, {"RECID", "KEYINTIME"});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    rs.first();
    rs.insert();
    ASSERT_GE(changed.count(), 1);
    // The new row takes index 0 and pushes the three old ones to 1 through 3. Their numbers
    // change, so the signal must span those rows in the RECID column.
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(3, 0));
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), "4");
    changed.clear();
    rs.cancel();
    ASSERT_GE(changed.count(), 1);
    // Cancelling removes row 0, so the numbers change from the top again and the last row goes
    // from 4 back to 3.
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "3");
}

TEST_F(ModelTest, ColumnsHeadersAndCells)
{
    RecordSetModel all(rs);
    EXPECT_EQ(all.columnCount(), 5) << "hidden fields are left out";
    RecordSetModel model(rs, {"TEMPPRODID", "V_QTY", "RECID"});
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "商品編號");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "序");
    const QModelIndex qty = model.index(2, 1);
    // Display text goes through the field's format, while the edit role gives the bare number.
    EXPECT_EQ(model.data(qty).toString(), "1,234.50");
    EXPECT_EQ(model.data(qty, Qt::EditRole), QVariant(1234.5));
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), "3");
    EXPECT_TRUE(model.flags(qty) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.columnOfField("v_qty"), 1);
    EXPECT_THROW(RecordSetModel(rs, {"NOPE"}), FieldNotFound);
}

TEST_F(ModelTest, AnEditIsTheClerksAssignmentOnThatRow)
{
    RecordSetModel model(rs, {"TEMPPRODID", "V_QTY", "AMT"});
    QSignalSpy user(&model, &RecordSetModel::userEdited);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // The model row is zero-based and recNo starts at 1, so row 1 becomes record 2. The record
    // stays in Edit; setting a cell doesn't post it.
    ASSERT_TRUE(model.setData(model.index(1, 1), 3.0));
    EXPECT_EQ(rs.recNo(), 2);
    EXPECT_EQ(rs.state(), DataSetState::Edit);
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "30");
    ASSERT_EQ(user.count(), 1) << "AMT was set by the rule, not by the clerk";
    EXPECT_EQ(user[0][1].toString(), "V_QTY");
    // The quantity typed and the amount derived from it both have to be repainted.
    EXPECT_EQ(changed.count(), 2);

    // Editing another row posts this one first, as moving does.
    ASSERT_TRUE(model.setData(model.index(0, 0), "P7"));
    EXPECT_EQ(rs.valueAt(1, rs.fieldIndex("V_QTY")), QVariant(3.0));
    EXPECT_EQ(rs.recNo(), 1);
    // The posted quantity is the one change counted; P7 still sits in an open edit.
    EXPECT_EQ(rs.changeCount(), 1);
}

TEST_F(ModelTest, ARefusedEditLeavesTheCellAndReportsWithoutUi)
{
    RecordSetModel model(rs, {"TEMPPRODID", "V_QTY"});
    QSignalSpy refused(&model, &RecordSetModel::assignmentRefused);
    const QModelIndex qty = model.index(0, 1);

    struct Case {
        QModelIndex index;
        QVariant value;
        const char* message;  // "" for a silent refusal
    };
    // Three ways to be refused: the rule's abort, text that is no number, and 21 bytes for a field
    // of 20.
    const Case cases[] = {
        {qty, -1.0, ""},
        {qty, "abc", "'abc' is not a valid floating point value for field 'V_QTY'"},
        {model.index(0, 0), "123456789012345678901",
         "「商品編號」最多 20 個位元組（中文字一字 2 個），輸入的有 21 個，請修改。"},
    };
    for (const Case& c : cases) {
        refused.clear();
        const QVariant before = model.data(c.index, Qt::EditRole);
        EXPECT_FALSE(model.setData(c.index, c.value));
        EXPECT_EQ(model.data(c.index, Qt::EditRole), before);
        ASSERT_EQ(refused.count(), 1);
        EXPECT_EQ(refused[0][1].toString(), QString::fromUtf8(c.message));
    }
    // The rule threw before assigning, so the first record keeps its opening amount.
    EXPECT_EQ(rs.value("AMT"), QVariant(10.0));
}

}  // namespace
