// The order of events of every record-set operation: the bill's handlers are bound to it.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <vector>

#include "platform/recordset/record_set.h"

using namespace tovra;

namespace {

// Drives a record set through its operations and checks which events fire, in what order, and what
// they leave behind. The handlers bound here append their names to one log; a table case runs its
// setup, has the log cleared, runs its action and compares the whole log with the expected list.
// The separate tests look at state, rows, sums and cursor, some of them replacing a handler to
// take a snapshot or to refuse. The handlers hold a pointer to their own Logged, so a copy would
// write to the first one's log.
struct Logged {
    RecordSet rs{"CDS_Test"};
    QStringList log;

    Logged()
    {
        rs.addTextField("CODE", 10);
        rs.addRealField("QTY");
        auto& e = rs.events();
        auto hook = [this](const char* name) { return [this, name](RecordSet&) { log << name; }; };
        e.beforeInsert = hook("beforeInsert");
        e.afterInsert = hook("afterInsert");
        e.newRecord = [this](RecordSet& r) {
            log << "newRecord";
            r.setValue("QTY", 1.0);  // a default: does not make the record modified
        };
        e.beforeEdit = hook("beforeEdit");
        e.afterEdit = hook("afterEdit");
        e.beforePost = hook("beforePost");
        e.afterPost = hook("afterPost");
        e.beforeCancel = hook("beforeCancel");
        e.afterCancel = hook("afterCancel");
        e.beforeDelete = hook("beforeDelete");
        e.afterDelete = hook("afterDelete");
        e.beforeScroll = hook("beforeScroll");
        e.afterScroll = hook("afterScroll");
        e.afterOpen = hook("afterOpen");
        e.beforeClose = hook("beforeClose");
        e.afterClose = hook("afterClose");
    }
    void openTwo() { rs.open({{"A", 1.0}, {"B", 2.0}}); }
};

using Step = std::function<void(Logged&)>;

// The expected list covers the action alone. Where error is set the list is still compared, so an
// empty one there means that the refusal came before any event.
struct Case {
    const char* name;
    Step setup;
    Step action;
    QStringList expected;
    const char* error = nullptr;  // the refusal's text, when the action is refused
};

// An insert moves the cursor to the new row, so the scroll pair is woven into the insert pair,
// with newRecord inside both. These lists must stay above the table: objects in one source file
// are initialised from top to bottom, and the table copies them.
const QStringList kInsert{"beforeInsert", "beforeScroll", "newRecord", "afterInsert", "afterScroll"};
// Cancelling a new row takes it away and puts the cursor on another, hence the scroll pair;
// cancelling an edit stays on its row and fires the cancel pair alone.
const QStringList kCancelInsert{"beforeCancel", "beforeScroll", "afterCancel", "afterScroll"};

// A lone beforeScroll marks a move that was tried but ended on the same row, as with next on the
// last one. Where a record is still being edited or inserted, an operation that leaves it first
// fires the events that settle it, and its own follow.
const Case kCases[] = {
    {"open", [](Logged&) {}, [](Logged& t) { t.openTwo(); }, {"afterOpen", "afterScroll"}},
    {"open empty", [](Logged&) {}, [](Logged& t) { t.rs.open(); }, {"afterOpen"}},
    {"close", [](Logged& t) { t.openTwo(); }, [](Logged& t) { t.rs.close(); }, {"beforeClose", "afterClose"}},
    {"insert", [](Logged& t) { t.openTwo(); }, [](Logged& t) { t.rs.insert(); }, kInsert},
    {"append", [](Logged& t) { t.openTwo(); }, [](Logged& t) { t.rs.append(); }, kInsert},
    {"insert while editing, modified: posted first",
     [](Logged& t) {
         t.openTwo();
         t.rs.edit();
         // Setting a value is what makes insert post here: two post events, then the five of the
         // insert. The next case edits without setting anything and is cancelled instead.
         t.rs.setValue("QTY", 5.0);
     },
     [](Logged& t) { t.rs.insert(); }, QStringList{"beforePost", "afterPost"} + kInsert},
    {"insert while editing, unmodified: cancelled first",
     [](Logged& t) {
         t.openTwo();
         t.rs.edit();
     },
     [](Logged& t) { t.rs.insert(); }, QStringList{"beforeCancel", "afterCancel"} + kInsert},
    {"insert while inserting with defaults only: the new row is cancelled",
     [](Logged& t) {
         t.openTwo();
         // The default set in newRecord does not count as a change, so the second insert drops the
         // first row: four events for the cancel, then five for the new insert.
         t.rs.insert();
     },
     [](Logged& t) { t.rs.insert(); }, kCancelInsert + kInsert},
    {"edit", [](Logged& t) { t.openTwo(); }, [](Logged& t) { t.rs.edit(); }, {"beforeEdit", "afterEdit"}},
    {"edit while editing",
     [](Logged& t) {
         t.openTwo();
         t.rs.edit();
     },
     [](Logged& t) { t.rs.edit(); },
     {}},
    {"edit on an empty set inserts", [](Logged& t) { t.rs.open(); }, [](Logged& t) { t.rs.edit(); }, kInsert},
    {"post edit",
     [](Logged& t) {
         t.openTwo();
         t.rs.edit();
     },
     [](Logged& t) { t.rs.post(); },
     {"beforePost", "afterPost"}},
    {"post insert",
     [](Logged& t) {
         t.openTwo();
         // An explicit post stores a row with defaults only, where insert or next would cancel it.
         // The cursor already stands on the row, so no scroll events follow.
         t.rs.insert();
     },
     [](Logged& t) { t.rs.post(); },
     {"beforePost", "afterPost"}},
    {"post in browse",
     [](Logged& t) { t.openTwo(); },
     [](Logged& t) { t.rs.post(); },
     {},
     "Dataset not in edit or insert mode"},
    {"cancel edit",
     [](Logged& t) {
         t.openTwo();
         t.rs.edit();
     },
     [](Logged& t) { t.rs.cancel(); },
     {"beforeCancel", "afterCancel"}},
    {"cancel insert",
     [](Logged& t) {
         t.openTwo();
         t.rs.insert();
     },
     [](Logged& t) { t.rs.cancel(); }, kCancelInsert},
    {"cancel in browse", [](Logged& t) { t.openTwo(); }, [](Logged& t) { t.rs.cancel(); }, {}},
    {"delete",
     [](Logged& t) { t.openTwo(); },
     [](Logged& t) { t.rs.deleteRecord(); },
     {"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}},
    {"delete while inserting cancels",
     [](Logged& t) {
         t.openTwo();
         t.rs.append();
     },
     [](Logged& t) { t.rs.deleteRecord(); }, kCancelInsert},
    {"delete on an empty set",
     [](Logged& t) { t.rs.open(); },
     [](Logged& t) { t.rs.deleteRecord(); },
     {},
     "Cannot perform this operation on an empty dataset"},
    {"next", [](Logged& t) { t.openTwo(); }, [](Logged& t) { t.rs.next(); }, {"beforeScroll", "afterScroll"}},
    {"next at the last row does not move",
     [](Logged& t) {
         t.openTwo();
         t.rs.last();
     },
     [](Logged& t) { t.rs.next(); },
     {"beforeScroll"}},
    {"prior at the first row does not move",
     [](Logged& t) { t.openTwo(); },
     [](Logged& t) { t.rs.prior(); },
     {"beforeScroll"}},
    {"first at the first row does not move",
     [](Logged& t) { t.openTwo(); },
     [](Logged& t) { t.rs.first(); },
     {"beforeScroll"}},
    {"last", [](Logged& t) { t.openTwo(); }, [](Logged& t) { t.rs.last(); }, {"beforeScroll", "afterScroll"}},
    {"last at the last row does not move",
     [](Logged& t) {
         t.openTwo();
         t.rs.last();
     },
     [](Logged& t) { t.rs.last(); },
     {"beforeScroll"}},
    {"next on an empty set", [](Logged& t) { t.rs.open(); }, [](Logged& t) { t.rs.next(); }, {"beforeScroll"}},
    {"next while editing, modified",
     [](Logged& t) {
         t.openTwo();
         t.rs.edit();
         t.rs.setValue("CODE", "Z");
     },
     [](Logged& t) { t.rs.next(); },
     {"beforePost", "afterPost", "beforeScroll", "afterScroll"}},
    {"next while inserting, unmodified",
     [](Logged& t) {
         t.openTwo();
         // Two moves follow one another: the cancel gives up the new row and returns to A, then
         // next goes from A to B, so the scroll pair appears twice.
         t.rs.insert();
     },
     [](Logged& t) { t.rs.next(); }, kCancelInsert + QStringList{"beforeScroll", "afterScroll"}},
    {"locate another row",
     [](Logged& t) { t.openTwo(); },
     [](Logged& t) { t.rs.locate("code", "B"); },
     {"beforeScroll", "afterScroll"}},
    {"locate the current row",
     [](Logged& t) { t.openTwo(); },
     [](Logged& t) { t.rs.locate("CODE", "A"); },
     {"beforeScroll"}},
    {"locate no row", [](Logged& t) { t.openTwo(); }, [](Logged& t) { t.rs.locate("CODE", "X"); }, {"beforeScroll"}},
    {"refresh with changes",
     [](Logged& t) {
         t.openTwo();
         // The deletion leaves a change that has not been applied, which makes refresh refuse
         // before it fires anything.
         t.rs.deleteRecord();
     },
     [](Logged& t) { t.rs.refresh(); },
     {},
     "Must apply updates before refreshing data"},
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of Case.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EventOrder : public ::testing::TestWithParam<Case> { };

TEST_P(EventOrder, FiresInThePlatformOrder)
{
    const Case& c = GetParam();
    Logged t;
    c.setup(t);
    t.log.clear();
    if (c.error) {
        try {
            c.action(t);
            FAIL() << "not refused";
        } catch (const RecordSetError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
    } else {
        c.action(t);
    }
    EXPECT_EQ(t.log, c.expected) << t.log.join(", ").toStdString();
}

// Test names may hold only letters, digits and underscores, so other characters become
// underscores: "open empty" turns into open_empty. Names must also differ after this replacement,
// or GoogleTest rejects the suite.
INSTANTIATE_TEST_SUITE_P(Operations, EventOrder, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// Effects beside the events: the state and the rows each of the odd cases leaves.
TEST(EventEffects, OddCasesLeaveTheRightRows)
{
    Logged t;
    t.openTwo();
    t.rs.edit();
    t.rs.setValue("QTY", 5.0);
    t.rs.insert();  // posts the edit of A first
    EXPECT_EQ(t.rs.state(), DataSetState::Insert);
    EXPECT_EQ(t.rs.recNo(), 1);  // inserted before the current row
    EXPECT_EQ(t.rs.rowCount(), 3);
    // Rows count from 0 and recNo from 1. The new row took index 0 and pushed A to index 1, where
    // the 5 shows that the edit was posted and not dropped.
    EXPECT_EQ(t.rs.valueAt(1, 1), QVariant(5.0));
    EXPECT_FALSE(t.rs.isModified());  // defaults alone
    t.rs.deleteRecord();  // cancels the new row
    EXPECT_EQ(t.rs.state(), DataSetState::Browse);
    EXPECT_EQ(t.rs.recordCount(), 2);
    EXPECT_EQ(t.rs.value("CODE"), QVariant("A"));

    RecordSet empty;
    empty.addTextField("CODE", 10);
    empty.open();
    empty.edit();
    EXPECT_EQ(empty.state(), DataSetState::Insert);
}

// The bill's after-post handlers total the lines from the running sums and read the row back:
// by then the row is stored, counted and summed, and the set is browsing again.
TEST(EventEffects, AfterPostSeesTheStoredRowAndTheUpdatedSums)
{
    // A snapshot taken inside the handler, because a check after post returns could not tell
    // whether the row was already stored and summed when the event fired.
    struct Seen {
        DataSetState state;
        QVariant stored, sum;
        int count, recNo;
    };
    const struct {
        const char* name;
        Step action;
        Seen expected;
    } cases[] = {
        {"edit",
         [](Logged& t) {
             t.rs.edit();
             t.rs.setValue("QTY", 5.0);
         },
         {DataSetState::Browse, QVariant(5.0), QVariant(7.0), 2, 1}},  // 5 + 2
        {"append",
         [](Logged& t) {
             t.rs.append();
             t.rs.setValue("CODE", "C");
             t.rs.setValue("QTY", 10.0);
         },
         {DataSetState::Browse, QVariant(10.0), QVariant(13.0), 3, 3}},  // 1 + 2 + 10
        {"insert, defaults only",
         [](Logged& t) {
             // The move to B makes the new row go between the two: record 2 of 3, with its default
             // of 1 in the sum.
             t.rs.next();
             t.rs.insert();
         },
         {DataSetState::Browse, QVariant(1.0), QVariant(4.0), 3, 2}},  // 1 + 1 + 2
        {"edit to null",
         [](Logged& t) {
             t.rs.last();
             t.rs.edit();
             t.rs.setValue("QTY", QVariant());
         },
         {DataSetState::Browse, QVariant(), QVariant(1.0), 2, 2}},  // B leaves the sum
    };
    for (const auto& c : cases) {
        Logged t;
        t.rs.addAggregate("SUM_QTY", "QTY");
        t.openTwo();  // A with 1, B with 2
        std::vector<Seen> seen;
        t.rs.events().afterPost = [&seen](RecordSet& rs) {
            // Read straight from the stored rows, not through the edit buffer.
            const int row = rs.recNo() - 1;
            seen.push_back({rs.state(), rs.valueAt(row, rs.fieldIndex("QTY")), rs.aggregateValue("SUM_QTY"),
                            rs.recordCount(), rs.recNo()});
        };
        c.action(t);
        t.rs.post();
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0].state, c.expected.state) << c.name;
        EXPECT_EQ(seen[0].stored, c.expected.stored) << c.name;
        EXPECT_EQ(seen[0].sum, c.expected.sum) << c.name;
        EXPECT_EQ(seen[0].count, c.expected.count) << c.name;
        EXPECT_EQ(seen[0].recNo, c.expected.recNo) << c.name;
    }
}

TEST(EventEffects, ARefusingHandlerStopsTheOperation)
{
    Logged t;
    t.openTwo();
    // An exception from a before handler passes out through post, and the record stays in editing
    // with its unsaved value, so it can still be cancelled, as below.
    t.rs.events().beforePost = [](RecordSet&) { throw Abort(); };
    t.rs.edit();
    t.rs.setValue("QTY", 9.0);
    EXPECT_THROW(t.rs.post(), Abort);
    EXPECT_EQ(t.rs.state(), DataSetState::Edit);
    EXPECT_EQ(t.rs.valueAt(0, 1), QVariant(9.0));  // still in the edit buffer
    t.rs.cancel();
    EXPECT_EQ(t.rs.value("QTY"), QVariant(1.0));

    t.rs.events().beforeDelete = [](RecordSet&) { throw Abort(); };
    EXPECT_THROW(t.rs.deleteRecord(), Abort);
    EXPECT_EQ(t.rs.recordCount(), 2);

    // A failing new-record handler leaves no half-made row behind.
    t.rs.events().newRecord = [](RecordSet&) { throw RecordSetError("no stock location"); };
    // The beforePost handler above still throws, but the cancel left nothing to post. The new row
    // is given up when newRecord throws, and the cursor is back on A.
    EXPECT_THROW(t.rs.append(), RecordSetError);
    EXPECT_EQ(t.rs.state(), DataSetState::Browse);
    EXPECT_EQ(t.rs.rowCount(), 2);
    EXPECT_EQ(t.rs.value("CODE"), QVariant("A"));
}

TEST(EventEffects, BofEofFollowTheCursor)
{
    RecordSet rs;
    rs.addTextField("CODE", 10);
    rs.open({{"A"}, {"B"}, {"C"}});
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.eof());
    QStringList seen;
    // Reaching C does not yet set eof; only the next call that finds no further row does. If
    // arrival set it, C would be missing from the list. The cursor stays on C, hence recNo 3.
    for (rs.first(); !rs.eof(); rs.next())
        seen << rs.field("CODE").asString();
    EXPECT_EQ(seen, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(rs.recNo(), 3);
    // Deleting the last row leaves the cursor on the new last one, at the end.
    rs.deleteRecord();
    EXPECT_EQ(rs.value("CODE"), QVariant("B"));
    EXPECT_TRUE(rs.eof());
    rs.first();
    rs.deleteRecord();  // the next row becomes current
    EXPECT_EQ(rs.value("CODE"), QVariant("B"));
    rs.deleteRecord();
    EXPECT_TRUE(rs.isEmpty());
    EXPECT_TRUE(rs.bof() && rs.eof());
    // An empty set has no current record, so recNo is 0, and a move by 3 covers no rows.
    EXPECT_EQ(rs.recNo(), 0);
    EXPECT_EQ(rs.moveBy(3), 0);
}

}  // namespace
