// Every kind of data-aware control over a record set that loses its rows, by each way a clerk
// gets there: the last bill of the list deleted, the only bill deleted, the only new bill
// cancelled, a month that has no bills, a refresh that finds nothing, the set closed. A
// control must come through each showing what is left (or nothing), and go on working.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <functional>
#include <memory>

#include "platform/widgets/db_controls.h"
#include "platform/widgets/db_grid.h"

using namespace tovra;

namespace {

// Rows of (MASTERBILLID, TAX_KIND, NOTE) the test can change before a refresh.
class ListSource : public RowSource {
public:
    explicit ListSource(QList<QVariantList>* rows) : m_rows(rows) { }
    QList<ColumnInfo> columns() const override
    {
        return {
            {"MASTERBILLID", FieldType::Text, 20}, {"TAX_KIND", FieldType::Text, 1}, {"NOTE", FieldType::Text, 100}};
    }
    bool fetch(QVariantList& row) override
    {
        if (m_next >= m_rows->size())
            return false;
        row = m_rows->at(m_next++);
        return true;
    }
    void restart() override { m_next = 0; }

private:
    QList<QVariantList>* m_rows;
    int m_next = 0;
};

// One control of each kind, read back as the text or item it shows.
struct Kind {
    const char* name;
    int field;  // which of the three it shows
    std::function<QWidget*(RecordSet&, RecordSet& lookup)> make;
    std::function<QString(QWidget*)> shown;
};

QString checkedValue(QWidget* w)
{
    auto* g = static_cast<DbRadioGroup*>(w);
    return g->itemIndex() < 0 ? QString() : g->values().value(g->itemIndex());
}

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all{
        {"line edit", 0, [](RecordSet& rs, RecordSet&) { return new DbLineEdit(rs, "MASTERBILLID", {}); },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
        {"memo", 2, [](RecordSet& rs, RecordSet&) { return new DbMemo(rs, "NOTE", {}); },
         [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); }},
        {"fixed combo", 1,
         [](RecordSet& rs, RecordSet&) {
             auto* c = new DbComboBox(rs, "TAX_KIND", {}, false);
             c->setItems({"0", "1", "2"});
             return c;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"editable combo", 0, [](RecordSet& rs, RecordSet&) { return new DbComboBox(rs, "MASTERBILLID", {}, true); },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"radio group", 1,
         [](RecordSet& rs, RecordSet&) {
             return new DbRadioGroup(rs, "TAX_KIND", {}, "稅別", {"外加", "內含", "免稅"}, {"0", "1", "2"}, 3);
         },
         checkedValue},
        {"check box", 1, [](RecordSet& rs, RecordSet&) { return new DbCheckBox(rs, "TAX_KIND", {}, "含稅", "1", "0"); },
         [](QWidget* w) { return static_cast<QCheckBox*>(w)->isChecked() ? QStringLiteral("1") : QString(); }},
        {"lookup combo", 0,
         [](RecordSet& rs, RecordSet& lookup) {
             return new DbLookupCombo(rs, "MASTERBILLID", lookup, {{"MASTERBILLID", 12, "單號"}}, {});
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"grid", 0,
         [](RecordSet& rs, RecordSet&) {
             return new DbGrid(rs, {"MASTERBILLID", "TAX_KIND"}, {});
         },
         [](QWidget* w) {
             const QModelIndex i = static_cast<DbGrid*>(w)->currentIndex();
             return i.isValid() ? i.siblingAtColumn(0).data().toString() : QString();
         }},
    };
    return all;
}

struct Path {
    const char* name;
    QList<QVariantList> rows;  // what the set holds before
    std::function<void(RecordSet&, QList<QVariantList>& source)> step;
    // The record shown afterwards; none when the set is left empty.
    QVariantList shown;
};

const std::vector<Path>& paths()
{
    static const std::vector<Path> all{
        {"the last bill of the list deleted",
         {{"B1", "1", "a"}, {"B2", "1", "b"}, {"B3", "0", "c"}},
         [](RecordSet& rs, auto&) {
             rs.last();
             rs.deleteRecord();
         },
         {"B2", "1", "b"}},
        {"the only bill deleted", {{"B1", "1", "a"}}, [](RecordSet& rs, auto&) { rs.deleteRecord(); }, {}},
        {"the only new bill cancelled",
         {},
         [](RecordSet& rs, auto&) {
             rs.insert();
             rs.setValue("MASTERBILLID", "B9");
             rs.setValue("TAX_KIND", "1");
             rs.cancel();
         },
         {}},
        {"the only new bill deleted",
         {},
         [](RecordSet& rs, auto&) {
             rs.insert();
             rs.setValue("TAX_KIND", "1");
             rs.deleteRecord();
         },
         {}},
        {"a month without bills",
         {{"B1", "1", "a"}},
         [](RecordSet& rs, QList<QVariantList>& source) {
             source.clear();
             rs.open(std::make_unique<ListSource>(&source));
         },
         {}},
        {"a refresh that finds nothing",
         {{"B1", "1", "a"}, {"B2", "1", "b"}},
         [](RecordSet& rs, QList<QVariantList>& source) {
             rs.last();
             source.clear();
             rs.refresh();
         },
         {}},
        {"the changes cancelled",
         {},
         [](RecordSet& rs, auto&) {
             rs.append();
             rs.setValue("MASTERBILLID", "B9");
             rs.post();
             rs.cancelUpdates();
         },
         {}},
        {"the list closed", {{"B1", "1", "a"}}, [](RecordSet& rs, auto&) { rs.close(); }, {}},
    };
    return all;
}

// The text a control of each kind shows for a value: a check box shows "1" checked, else "".
QString expected(const Kind& kind, const QVariantList& record)
{
    const QString v = record.value(kind.field).toString();
    return QString::fromLatin1(kind.name) == "check box" && v != "1" ? QString() : v;
}

// The record set's events, in order, as a handler sees them.
void watchEvents(RecordSet& rs, QStringList& log)
{
    RecordSetEvents& e = rs.events();
    const auto note = [&log](const char* name) {
        return [&log, name](RecordSet&) { log << QString::fromLatin1(name); };
    };
    e.beforeInsert = note("beforeInsert");
    e.afterInsert = note("afterInsert");
    e.beforeCancel = note("beforeCancel");
    e.afterCancel = note("afterCancel");
    e.beforeDelete = note("beforeDelete");
    e.afterDelete = note("afterDelete");
    e.beforeScroll = note("beforeScroll");
    e.afterScroll = note("afterScroll");
    e.afterOpen = note("afterOpen");
    e.afterClose = note("afterClose");
}

// The events a path sets off on a set without any control: what a control must not change.
QStringList bareEvents(const Path& path)
{
    QList<QVariantList> source = path.rows;
    RecordSet rs{"CDS_Instorage"};
    rs.open(std::make_unique<ListSource>(&source));
    QStringList log;
    watchEvents(rs, log);
    path.step(rs, source);
    return log;
}

TEST(ControlsOverAnEmptiedList, EveryKindComesThroughEveryPath)
{
    for (const Kind& kind : kinds()) {
        for (const Path& path : paths()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + path.name);
            QList<QVariantList> source = path.rows;
            RecordSet rs{"CDS_Instorage"};
            RecordSet lookup{"CDS_List"};
            rs.open(std::make_unique<ListSource>(&source));
            lookup.open(std::make_unique<ListSource>(&source));
            std::unique_ptr<QWidget> control(kind.make(rs, lookup));
            control->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));

            QStringList events;
            watchEvents(rs, events);
            path.step(rs, source);
            QCoreApplication::processEvents();
            EXPECT_EQ(events.join(' '), bareEvents(path).join(' '))
                << "a control moved the cursor while the record set changed";
            EXPECT_EQ(kind.shown(control.get()), expected(kind, path.shown));
            if (auto* grid = dynamic_cast<DbGrid*>(control.get()))
                EXPECT_EQ(grid->currentIndex().row(), rs.currentRow());

            // And it goes on working: a new bill shows in it.
            if (!rs.isActive())
                rs.open(std::make_unique<ListSource>(&source));
            rs.append();
            rs.setValue("MASTERBILLID", "B7");
            rs.setValue("TAX_KIND", "1");
            rs.setValue("NOTE", "n");
            rs.post();
            QCoreApplication::processEvents();
            EXPECT_EQ(kind.shown(control.get()), expected(kind, {"B7", "1", "n"}));
        }
    }
}

}  // namespace
