// Field rules and their cascade: what a rule sees, the order of nested assignments, and what
// a refusal deep down takes back.
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/recordset/record_set.h"

using namespace tovra;

namespace {

struct Observer : RecordSetObserver {
    QStringList stores;  // "FIELD:origin" in the order values were stored, "row N" for a whole row
    RecordSet* rs = nullptr;
    void valueChanged(int, int field, ChangeOrigin origin) override
    {
        stores << rs->fieldAt(field).name() + (origin == ChangeOrigin::User ? ":user" : ":code");
    }
    void rowChanged(int row) override { stores << QStringLiteral("row %1").arg(row); }
};

struct Cascade : ::testing::Test {
    RecordSet rs{"CDS_InstorageSub"};
    QStringList trace;
    Observer observer;

    void SetUp() override
    {
        for (const char* n : {"A", "B", "C", "D"})
            rs.addTextField(n, 10);
        rs.open({{"a0", "b0", "c0", "d0"}});
        observer.rs = &rs;
        rs.addObserver(&observer);
        rs.edit();
    }
    void TearDown() override { rs.removeObserver(&observer); }
    QString v(const char* n) { return rs.field(n).asString(); }
};

TEST_F(Cascade, NestedRulesRunDepthFirstSeeingNewOwnValueAndStoredOthers)
{
    rs.field("A").setOnValidate([&](Field& a) {
        trace << "A sees A=" + a.asString() + " B=" + v("B");
        rs.field("B").setValue("b1");
        trace << "A after B: A=" + a.asString() + " B=" + v("B") + " C=" + v("C");
    });
    rs.field("B").setOnValidate([&](Field& b) {
        trace << "B sees A=" + v("A") + " B=" + b.asString() + " C=" + v("C");
        rs.field("C").setValue("c1");
    });
    rs.field("C").setOnValidate(
        [&](Field& c) { trace << "C sees A=" + v("A") + " B=" + v("B") + " C=" + c.asString(); });

    rs.field("A").setValue("a1", ChangeOrigin::User);

    // A field under its rule reads as its new value, also in the rules it sets off.
    EXPECT_EQ(trace,
              (QStringList{"A sees A=a1 B=b0", "B sees A=a1 B=b1 C=c0", "C sees A=a1 B=b1 C=c1",
                           "A after B: A=a1 B=b1 C=c1"}));
    EXPECT_EQ(observer.stores, (QStringList{"C:code", "B:code", "A:user"}));
    EXPECT_EQ(v("A"), "a1");
    EXPECT_EQ(v("B"), "b1");
    EXPECT_EQ(v("C"), "c1");
    EXPECT_TRUE(rs.isModified());
}

TEST_F(Cascade, ARefusalThreeLevelsDownUndoesOnlyTheAssignmentsInProgress)
{
    // A sets D (completes), then B; B sets C; C refuses. A, B and C stay as they were, D stays.
    rs.field("A").setOnValidate([&](Field&) {
        rs.field("D").setValue("d1");
        rs.field("B").setValue("b1");
        trace << "A went on";  // never: the refusal unwinds through A's rule
    });
    rs.field("B").setOnValidate([&](Field&) { rs.field("C").setValue("c1"); });
    rs.field("C").setOnValidate([&](Field& c) {
        trace << "C sees " + c.asString();
        throw Abort();
    });

    EXPECT_THROW(rs.field("A").setValue("a1"), Abort);
    EXPECT_EQ(trace, QStringList{"C sees c1"});
    EXPECT_EQ(v("A"), "a0");
    EXPECT_EQ(v("B"), "b0");
    EXPECT_EQ(v("C"), "c0");
    EXPECT_EQ(v("D"), "d1");
    EXPECT_EQ(observer.stores, QStringList{"D:code"});

    // Any error refuses the same way and keeps its text.
    rs.field("C").setOnValidate([](Field&) { throw RecordSetError("分倉代號輸入錯誤..!"); });
    try {
        rs.field("B").setValue("b2");
        FAIL();
    } catch (const RecordSetError& e) {
        EXPECT_EQ(e.message(), QString("分倉代號輸入錯誤..!"));
    }
    EXPECT_EQ(v("B"), "b0");
}

TEST_F(Cascade, ARuleCanCatchANestedRefusalAndGoOn)
{
    rs.field("A").setOnValidate([&](Field&) {
        try {
            rs.field("B").setValue("b1");
        } catch (const Abort&) {
        }
    });
    rs.field("B").setOnValidate([](Field&) { throw Abort(); });
    rs.field("A").setValue("a1");
    EXPECT_EQ(v("A"), "a1");
    EXPECT_EQ(v("B"), "b0");
}

TEST_F(Cascade, ARuleThatReassignsItsOwnFieldIsOverwrittenByTheOuterValue)
{
    // The nested assignment runs the rule again and is stored; when the outer rule returns, the
    // outer value is stored over it (a deferred assignment is how a rule replaces its own text).
    QStringList seen;
    rs.field("A").setOnValidate([&](Field& a) {
        seen << a.asString();
        if (a.asString() == "typed") {
            a.setValue("resolved");
            seen << "back in outer: " + a.asString();
        }
    });
    rs.field("A").setValue("typed");
    EXPECT_EQ(seen, (QStringList{"typed", "resolved", "back in outer: typed"}));
    EXPECT_EQ(observer.stores, (QStringList{"A:code", "A:code"}));
    EXPECT_EQ(v("A"), "typed");
}

TEST_F(Cascade, RulesRunOnEveryAssignmentEvenWithTheSameValue)
{
    int runs = 0;
    rs.field("A").setOnValidate([&](Field&) { ++runs; });
    rs.field("A").setValue("a0");
    rs.field("A").setValue("a0");
    EXPECT_EQ(runs, 2);
}

TEST(FieldAssignment, NeedsEditOrInsertAndRunsNoRuleOtherwise)
{
    RecordSet rs;
    rs.addTextField("CODE", 10);
    int runs = 0;
    rs.field("CODE").setOnValidate([&](Field&) { ++runs; });
    rs.open({{"A"}});
    try {
        rs.setValue("CODE", "B");
        FAIL();
    } catch (const RecordSetError& e) {
        EXPECT_EQ(e.message(), QString("Dataset not in edit or insert mode"));
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(rs.value("CODE"), QVariant("A"));
}

TEST(FieldAssignment, ConversionAndSizeAreCheckedBeforeTheRule)
{
    RecordSet rs;
    rs.addTextField("BILL_KIND", 4);
    rs.addRealField("QTY");
    int runs = 0;
    rs.field("BILL_KIND").setOnValidate([&](Field&) { ++runs; });
    rs.field("QTY").setOnValidate([&](Field&) { ++runs; });
    rs.open();
    rs.append();
    EXPECT_THROW(rs.setValue("BILL_KIND", "寄賣品"), ConversionError);
    EXPECT_THROW(rs.setValue("QTY", "abc"), ConversionError);
    EXPECT_EQ(runs, 0);
    rs.setValue("BILL_KIND", "寄賣");
    EXPECT_EQ(runs, 1);
}

// A new record's defaults taken as they are: stored without their rules, told to the observers
// as one change of the row, and the record's later assignments do not reach back into the
// values they came from.
TEST(FillInserted, StoresTheValuesWithoutRulesAndTellsTheObservers)
{
    RecordSet rs;
    rs.addTextField("CODE", 10);
    rs.addRealField("QTY");
    rs.addCalculatedField("TWICE", FieldType::Real,
                          [](const RecordSet& r, int row) { return r.valueAt(row, 1).toDouble() * 2; });
    int runs = 0;
    rs.field("QTY").setOnValidate([&](Field&) { ++runs; });
    Observer observer;
    observer.rs = &rs;
    rs.addObserver(&observer);
    rs.open();
    rs.append();
    const QVector<QVariant> defaults{QString("A1"), 3.0, 99.0};  // a calculated field's is ignored
    rs.fillInserted(defaults);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(observer.stores, QStringList{"row 0"});
    EXPECT_EQ(rs.field("CODE").asString(), "A1");
    EXPECT_DOUBLE_EQ(rs.field("TWICE").asFloat(), 6);  // from the value taken, not the one given
    rs.setValue("QTY", 4.0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(defaults[1], QVariant(3.0));
    rs.post();
    EXPECT_DOUBLE_EQ(rs.field("QTY").asFloat(), 4);
    EXPECT_DOUBLE_EQ(rs.field("TWICE").asFloat(), 8);
    rs.removeObserver(&observer);
}

TEST(FillInserted, OnlyARecordBeingInserted)
{
    RecordSet rs;
    rs.addTextField("CODE", 10);
    rs.open({{"A"}});
    const auto refused = [&rs] {
        try {
            rs.fillInserted({QString("B")});
        } catch (const RecordSetError& e) {
            return e.message() == QString("Dataset not in edit or insert mode");
        }
        return false;
    };
    EXPECT_TRUE(refused());  // browsing
    rs.edit();
    EXPECT_TRUE(refused());  // editing a stored row
    rs.cancel();
    EXPECT_EQ(rs.value("CODE"), QVariant("A"));
    rs.field("CODE").setOnValidate([&](Field&) { EXPECT_TRUE(refused()); });  // a rule in progress
    rs.append();
    rs.setValue("CODE", "C");
    EXPECT_EQ(rs.value("CODE"), QVariant("C"));
}

}  // namespace
