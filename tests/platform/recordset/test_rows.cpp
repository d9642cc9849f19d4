// Rows as a whole: running sums, the change log, refresh, fetching in packets, the index,
// copies and the quiet mode for views.
#include <gtest/gtest.h>

#include <QStringList>
#include <cstring>

#include "platform/recordset/record_set.h"

using namespace tovra;

namespace {

// How a source hands its rows to the record set: as values, or packed as bytes that the record
// set keeps and has the source decode when a value is read.
enum class Held { AsValues, Packed };

std::string heldName(const ::testing::TestParamInfo<Held>& info)
{
    return info.param == Held::Packed ? "Packed" : "AsValues";
}

// A source of numbered rows (ID, AMT) that counts how often it is asked. Packed, a row is its
// ID and AMT as bytes.
class CountingSource : public RowSource {
public:
    CountingSource(int rows, int* fetches, Held held = Held::AsValues)
        : m_rows(rows)
        , m_fetches(fetches)
        , m_packs(held == Held::Packed)
    {
    }
    QList<ColumnInfo> columns() const override { return {{"ID", FieldType::Integer, 4}, {"AMT", FieldType::Real, 8}}; }
    bool fetch(QVariantList& row) override
    {
        EXPECT_FALSE(m_packs) << "a packing source is asked for packed rows";
        ++*m_fetches;
        if (m_next >= m_rows)
            return false;
        ++m_next;
        row = {m_next, m_next * m_scale};
        return true;
    }
    size_t packedRowLimit() const override { return m_packs ? sizeof(int) + sizeof(double) : 0; }
    size_t fetchPacked(unsigned char* to) override
    {
        ++*m_fetches;
        if (m_next >= m_rows)
            return 0;
        ++m_next;
        const double amt = m_next * m_scale;
        std::memcpy(to, &m_next, sizeof m_next);
        std::memcpy(to + sizeof m_next, &amt, sizeof amt);
        return sizeof m_next + sizeof amt;
    }
    QVariant unpack(const unsigned char* row, int column) const override
    {
        ++unpacked;
        if (column == 0) {
            int id;
            std::memcpy(&id, row, sizeof id);
            return id;
        }
        double amt;
        std::memcpy(&amt, row + sizeof(int), sizeof amt);
        return amt;
    }
    void restart() override
    {
        m_next = 0;
        ++restarts;
    }
    int m_rows;
    int m_next = 0;
    double m_scale = 1.0;
    int restarts = 0;
    mutable int unpacked = 0;

private:
    int* m_fetches;
    bool m_packs;
};

// Given rows, handed over packed: each packed row is its number in the list.
class PackedListSource : public RowSource {
public:
    PackedListSource(QList<ColumnInfo> columns, QList<QVariantList> rows)
        : m_columns(std::move(columns))
        , m_rows(std::move(rows))
    {
    }
    QList<ColumnInfo> columns() const override { return m_columns; }
    // As values, for a record set that cannot keep these rows packed.
    bool fetch(QVariantList& row) override
    {
        ++valueFetches;
        if (m_next >= m_rows.size())
            return false;
        row = m_rows[m_next++];
        return true;
    }
    void restart() override { m_next = 0; }
    int valueFetches = 0;
    size_t packedRowLimit() const override { return sizeof(int); }
    size_t fetchPacked(unsigned char* to) override
    {
        if (m_next >= m_rows.size())
            return 0;
        const int n = int(m_next++);
        std::memcpy(to, &n, sizeof n);
        return sizeof n;
    }
    QVariant unpack(const unsigned char* row, int column) const override
    {
        int n;
        std::memcpy(&n, row, sizeof n);
        return m_rows[n].value(column);
    }

private:
    QList<ColumnInfo> m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_next = 0;
};

struct Lines : ::testing::Test {
    RecordSet rs{"CDS_InstorageSub"};
    void SetUp() override
    {
        rs.addTextField("KEYINTIME", 20);
        rs.addRealField("AMT");
        rs.addRealField("FREE_AMT");
        rs.addAggregate("SUB_Total", "AMT");
        rs.addAggregate("SUB_TFree", "FREE_AMT");
    }
    // Opens with rows as loaded from somewhere: as values, or packed by their source.
    void load(const QList<QVariantList>& rows, Held held = Held::AsValues)
    {
        if (held == Held::AsValues)
            rs.open(rows);
        else
            rs.open(std::make_unique<PackedListSource>(QList<ColumnInfo>{{"KEYINTIME", FieldType::Text, 20},
                                                                         {"AMT", FieldType::Real, 8},
                                                                         {"FREE_AMT", FieldType::Real, 8}},
                                                       rows));
    }
    void openLoaded(Held held = Held::AsValues)
    {
        load({{"k1", 10.0, QVariant()}, {"k2", QVariant(), QVariant()}, {"k3", 5.5, 2.0}}, held);
    }
    void appendLine(const char* key, QVariant amt)
    {
        rs.append();
        rs.setValue("KEYINTIME", key);
        rs.setValue("AMT", amt);
        rs.post();
    }
    QStringList keys()
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.valueAt(r, 0).toString();
        return out;
    }
};

TEST_F(Lines, RunningSumsFollowEveryChangeAndAreNullWithoutValues)
{
    rs.open();
    EXPECT_FALSE(rs.aggregateValue("SUB_Total").isValid());
    appendLine("k1", QVariant());
    EXPECT_FALSE(rs.aggregateValue("SUB_Total").isValid()) << "a line without amount is left out";
    appendLine("k2", 0.1);
    appendLine("k3", 0.2);
    EXPECT_DOUBLE_EQ(rs.aggregateValue("SUB_Total").toDouble(), 0.3);

    rs.edit();
    rs.setValue("AMT", 1.0);
    EXPECT_DOUBLE_EQ(rs.aggregateValue("SUB_Total").toDouble(), 0.3) << "not before the post";
    rs.post();
    EXPECT_DOUBLE_EQ(rs.aggregateValue("SUB_Total").toDouble(), 1.1);

    rs.deleteRecord();
    EXPECT_DOUBLE_EQ(rs.aggregateValue("SUB_Total").toDouble(), 0.1);
    rs.deleteRecord();
    EXPECT_FALSE(rs.aggregateValue("SUB_Total").isValid());
    EXPECT_FALSE(rs.aggregateValue("SUB_TFree").isValid());
}

// The rows of a load, however they are held, behave alike.
struct LoadedLines : Lines, ::testing::WithParamInterface<Held> {
    void openLoaded() { Lines::openLoaded(GetParam()); }
    void load(const QList<QVariantList>& rows) { Lines::load(rows, GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Held, LoadedLines, ::testing::Values(Held::AsValues, Held::Packed), heldName);

TEST_P(LoadedLines, RunningSumsAfterLoadAndCancelUpdates)
{
    openLoaded();
    EXPECT_DOUBLE_EQ(rs.aggregateValue("SUB_Total").toDouble(), 15.5);
    EXPECT_DOUBLE_EQ(rs.aggregateValue("SUB_TFree").toDouble(), 2.0);
    rs.deleteRecord();
    appendLine("k4", 100.0);
    EXPECT_DOUBLE_EQ(rs.aggregateValue("SUB_Total").toDouble(), 105.5);
    rs.cancelUpdates();
    EXPECT_DOUBLE_EQ(rs.aggregateValue("SUB_Total").toDouble(), 15.5);
    rs.close();
    EXPECT_FALSE(rs.aggregateValue("SUB_Total").isValid());
}

TEST_P(LoadedLines, CancelUpdatesRestoresTheLoadedRows)
{
    openLoaded();
    EXPECT_EQ(rs.changeCount(), 0);
    rs.next();
    rs.edit();
    rs.setValue("AMT", 99.0);
    rs.post();  // k2 edited
    rs.first();
    rs.deleteRecord();  // k1 deleted
    appendLine("k4", 1.0);  // k4 added
    rs.insert();  // and one left in insert
    rs.setValue("KEYINTIME", "k5");
    EXPECT_EQ(rs.changeCount(), 3);

    rs.cancelUpdates();
    EXPECT_EQ(rs.state(), DataSetState::Browse);
    EXPECT_EQ(keys(), (QStringList{"k1", "k2", "k3"}));
    EXPECT_FALSE(rs.valueAt(1, 1).isValid());
    EXPECT_EQ(rs.changeCount(), 0);

    // After a merge the rows as they stand are what a cancel goes back to.
    rs.first();
    rs.edit();
    rs.setValue("AMT", 7.0);
    rs.post();
    rs.mergeChangeLog();
    EXPECT_EQ(rs.changeCount(), 0);
    rs.deleteRecord();
    rs.cancelUpdates();
    EXPECT_EQ(keys(), (QStringList{"k1", "k2", "k3"}));
    EXPECT_EQ(rs.valueAt(0, 1), QVariant(7.0));
}

TEST_P(LoadedLines, InsertThenDeleteOfTheSameRowLeavesNoChange)
{
    openLoaded();
    appendLine("k4", 1.0);
    rs.deleteRecord();
    EXPECT_EQ(rs.changeCount(), 0);
}

struct SourceRows : ::testing::TestWithParam<Held> { };

INSTANTIATE_TEST_SUITE_P(Held, SourceRows, ::testing::Values(Held::AsValues, Held::Packed), heldName);

TEST_P(SourceRows, RefreshIsRefusedWithChangesAndKeepsTheCurrentRecordByKey)
{
    int fetches = 0;
    auto source = std::make_unique<CountingSource>(5, &fetches, GetParam());
    CountingSource* src = source.get();
    RecordSet rs("CDS_Instorage");
    rs.setKeyFieldName("ID");
    rs.open(std::move(source));
    rs.locate("ID", 3);
    rs.edit();
    rs.setValue("AMT", 1.5);
    try {
        rs.refresh();  // the pending edit is posted first, which is a change
        FAIL();
    } catch (const RecordSetError& e) {
        EXPECT_EQ(e.message(), QString("Must apply updates before refreshing data"));
    }
    EXPECT_EQ(src->restarts, 0);

    rs.mergeChangeLog();
    src->m_scale = 10.0;  // what the database now holds
    src->m_rows = 6;
    rs.refresh();
    EXPECT_EQ(src->restarts, 1);
    EXPECT_EQ(rs.value("ID"), QVariant(3));
    EXPECT_EQ(rs.value("AMT"), QVariant(30.0));
    EXPECT_EQ(rs.recordCount(), 6);

    RecordSet memory;
    memory.addTextField("A", 1);
    memory.open();
    EXPECT_THROW(memory.refresh(), RecordSetError);
}

TEST_P(SourceRows, RowsComeInPacketsAsTheCursorReachesThem)
{
    int fetches = 0;
    RecordSet rs("CDS_Instorage");
    rs.setPacketRecords(100);
    rs.open(std::make_unique<CountingSource>(250, &fetches, GetParam()));
    EXPECT_EQ(rs.rowCount(), 100);
    EXPECT_EQ(fetches, 100);
    EXPECT_EQ(rs.fieldAt(0).name(), "ID");  // fields made from the columns

    rs.moveBy(99);
    EXPECT_EQ(rs.rowCount(), 100);
    rs.next();  // row 101 is needed now
    EXPECT_EQ(rs.rowCount(), 200);
    EXPECT_EQ(rs.value("ID"), QVariant(101));
    EXPECT_TRUE(rs.canFetchMore());

    EXPECT_TRUE(rs.locate("ID", 230));
    EXPECT_EQ(rs.rowCount(), 250);
    EXPECT_EQ(fetches, 251);  // the short last packet learnt the end
    EXPECT_FALSE(rs.canFetchMore());
    EXPECT_FALSE(rs.locate("ID", 999));
    EXPECT_EQ(rs.recordCount(), 250);
    EXPECT_EQ(fetches, 251);  // and the source is not asked again
    rs.last();
    EXPECT_EQ(rs.value("ID"), QVariant(250));
    EXPECT_EQ(fetches, 251);
}

TEST(Fetching, LastAndRecordCountFetchAll)
{
    int fetches = 0;
    RecordSet rs;
    rs.setPacketRecords(10);
    rs.open(std::make_unique<CountingSource>(35, &fetches));
    EXPECT_EQ(rs.recordCount(), 35);
    rs.close();
    rs.open(std::make_unique<CountingSource>(35, &fetches));
    rs.last();
    EXPECT_EQ(rs.recNo(), 35);
    EXPECT_TRUE(rs.eof());
}

// An observer that reads the current record whenever it hears of a change, as a bound control
// redraws: it must always find a row there, or none.
struct CurrentReader : RecordSetObserver {
    RecordSet& rs;
    QVariantList seen;
    explicit CurrentReader(RecordSet& r) : rs(r) { rs.addObserver(this); }
    ~CurrentReader() override { rs.removeObserver(this); }
    void read()
    {
        EXPECT_LT(rs.currentRow(), rs.rowCount());
        seen << rs.value("ID");
    }
    void rowRemoved(int) override { read(); }
    void rowsInserted(int, int) override { read(); }
    void stateChanged(DataSetState) override { read(); }
    void currentRowChanged(int) override { read(); }
};

TEST_P(SourceRows, DeletingTheLastFetchedRowGoesOnToTheNextPacket)
{
    struct Case {
        const char* what;
        int rows;
        int expectedId;  // current afterwards
        bool eof;
    };
    const Case cases[] = {
        {"more rows to come: the next packet's first", 25, 11, false},
        {"the last row of all: the new last", 10, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fetches = 0;
        RecordSet rs;
        rs.setPacketRecords(10);
        rs.open(std::make_unique<CountingSource>(c.rows, &fetches, GetParam()));
        rs.moveBy(9);
        ASSERT_EQ(rs.rowCount(), 10);
        CurrentReader reader(rs);
        rs.deleteRecord();
        EXPECT_EQ(rs.value("ID"), QVariant(c.expectedId));
        EXPECT_EQ(rs.eof(), c.eof);
        EXPECT_EQ(reader.seen.last(), QVariant(c.expectedId));
    }
}

TEST_P(LoadedLines, TheIndexSortsStablyAndPlacesPostedRows)
{
    load({{"b", 1.0}, {"a", 2.0}, {"b", 3.0}, {QVariant(), 4.0}, {"a", 5.0}});
    rs.last();
    rs.setIndexFieldName("keyintime");
    EXPECT_EQ(keys(), (QStringList{"", "a", "a", "b", "b"}));
    QStringList amts;
    for (int r = 0; r < rs.rowCount(); ++r)
        amts << rs.displayTextAt(r, 1);
    EXPECT_EQ(amts, (QStringList{"4", "2", "5", "1", "3"})) << "equal keys keep their order";
    EXPECT_EQ(rs.value("AMT"), QVariant(5.0)) << "the cursor stays on its record";

    // A new row shows where it was inserted, and moves to its place (after equal keys) on post.
    rs.first();
    rs.insert();
    rs.setValue("KEYINTIME", "a");
    rs.setValue("AMT", 6.0);
    EXPECT_EQ(rs.recNo(), 1);
    rs.post();
    EXPECT_EQ(keys(), (QStringList{"", "a", "a", "a", "b", "b"}));
    EXPECT_EQ(rs.recNo(), 4);
    EXPECT_EQ(rs.value("AMT"), QVariant(6.0));

    // A changed key moves its row.
    rs.first();
    rs.edit();
    rs.setValue("KEYINTIME", "c");
    rs.post();
    EXPECT_EQ(keys(), (QStringList{"a", "a", "a", "b", "b", "c"}));
    EXPECT_EQ(rs.recNo(), 6);

    // The index stays for the next load.
    load({{"z", 1.0}, {"y", 2.0}});
    EXPECT_EQ(keys(), (QStringList{"y", "z"}));
    EXPECT_THROW(rs.setIndexFieldName("NOPE"), FieldNotFound);
    EXPECT_EQ(rs.indexFieldName(), "keyintime");
}

TEST(Index, NumbersSortByValue)
{
    RecordSet rs;
    rs.addRealField("AMT");
    rs.setIndexFieldName("AMT");
    rs.open({{10.0}, {9.0}, {-1.0}, {QVariant()}, {100.0}});
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.displayTextAt(r, 0);
    EXPECT_EQ(out, (QStringList{"", "-1", "9", "10", "100"}));
}

TEST_P(LoadedLines, CopyTakesEveryStoredRow)
{
    openLoaded();
    rs.edit();
    rs.setValue("AMT", 42.0);  // not stored: the copy takes stored values
    RecordSet copy("CDS_CHECKSUB");
    copy.copyFrom(rs);
    EXPECT_EQ(copy.fieldCount(), 3);
    EXPECT_EQ(copy.recordCount(), 3);
    EXPECT_EQ(copy.valueAt(0, 1), QVariant(10.0));
    EXPECT_EQ(copy.changeCount(), 0);
    EXPECT_TRUE(copy.locate("KEYINTIME", "k3"));
    EXPECT_EQ(rs.state(), DataSetState::Edit) << "the source is left as it was";
}

struct Recorder : RecordSetObserver {
    QStringList calls;
    void rowsInserted(int f, int l) override { calls << QString("inserted %1-%2").arg(f).arg(l); }
    void rowRemoved(int r) override { calls << QString("removed %1").arg(r); }
    void resetDone() override { calls << "reset"; }
    void valueChanged(int r, int f, ChangeOrigin) override { calls << QString("value %1,%2").arg(r).arg(f); }
};

TEST_P(LoadedLines, DisabledControlsHearNothingAndThenOneReset)
{
    openLoaded();
    Recorder rec;
    rs.addObserver(&rec);
    rs.disableControls();
    rs.disableControls();
    appendLine("k4", 1.0);
    rs.deleteRecord();
    rs.enableControls();
    EXPECT_TRUE(rec.calls.isEmpty());
    rs.enableControls();
    EXPECT_EQ(rec.calls, QStringList{"reset"});
    rec.calls.clear();
    rs.edit();
    rs.setValue("AMT", 3.0);
    EXPECT_EQ(rec.calls, QStringList{"value 2,1"});
    rs.removeObserver(&rec);
}

// Opening from a packing source keeps the rows as they came: only the summed field is read,
// once a row; the rest is read when asked for, and an edit reads the row it edits.
TEST(PackedRows, AnOpenReadsOnlyTheSummedValues)
{
    int fetches = 0;
    auto source = std::make_unique<CountingSource>(1000, &fetches, Held::Packed);
    CountingSource* src = source.get();
    RecordSet rs;
    rs.addIntegerField("ID");
    rs.addRealField("AMT");
    rs.addAggregate("SUB_Total", "AMT");
    rs.open(std::move(source));
    EXPECT_EQ(src->unpacked, 1000);
    EXPECT_DOUBLE_EQ(rs.aggregateValue("SUB_Total").toDouble(), 500500.0);
    EXPECT_EQ(rs.valueAt(999, 0), QVariant(1000));
    EXPECT_EQ(src->unpacked, 1001);
    rs.last();
    rs.edit();
    rs.setValue("AMT", 1.0);
    rs.post();
    EXPECT_DOUBLE_EQ(rs.aggregateValue("SUB_Total").toDouble(), 500500.0 - 1000.0 + 1.0);
    EXPECT_EQ(rs.valueAt(999, 1), QVariant(1.0));
    EXPECT_EQ(rs.changeCount(), 1);
}

// A column that fills a field of another kind goes through the conversion as it loads, packing
// source or not: a value the field cannot hold is refused at the open, not later at a read.
TEST(PackedRows, AColumnOfAnotherKindIsConvertedAtTheOpen)
{
    RecordSet rs;
    rs.addRealField("AMT");
    auto source = std::make_unique<PackedListSource>(QList<ColumnInfo>{{"AMT", FieldType::Text, 10}},
                                                     QList<QVariantList>{{"12.5"}, {"abc"}});
    PackedListSource* src = source.get();
    EXPECT_THROW(rs.open(std::move(source)), ConversionError);
    EXPECT_EQ(src->valueFetches, 2);
}

}  // namespace
