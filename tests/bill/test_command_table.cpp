// The command table: each name runs its handler through the command boundary, an enabled query
// answers for the window, and a name nobody registered is a programming error.
#include "bill/command_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/recordset/errors.h"
#include "support/scripted_ui.h"

namespace tovra::bill {
namespace {

TEST(CommandTable, RunsThroughTheCommandBoundary)
{
    ScriptedUi ui;
    CommandTable table(ui);
    int runs = 0;
    table.add("OK", [&] { ++runs; });
    table.add("REFUSED", [] { throw Abort(); });
    table.add("FAILS", [] { throw std::runtime_error("磁碟已滿"); });
    table.addBounded("BOUNDED", [&] {
        ++runs;
        return false;
    });

    EXPECT_TRUE(table.run("OK"));
    EXPECT_FALSE(table.run("REFUSED"));
    EXPECT_TRUE(ui.texts().isEmpty()) << "an abort ends the command without a word";
    EXPECT_FALSE(table.run("FAILS"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("磁碟已滿")});
    EXPECT_FALSE(table.run("BOUNDED")) << "a bounded command's own result is passed on";
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(table.names(), (QStringList{"OK", "REFUSED", "FAILS", "BOUNDED"}));
}

TEST(CommandTable, EnabledAsItsQuerySaysAndRunsEvenWhenDisabled)
{
    ScriptedUi ui;
    CommandTable table(ui);
    bool on = false;
    int runs = 0;
    table.add("ALWAYS", [] {});
    table.add(
        "SOMETIMES", [&] { ++runs; }, [&] { return on; });
    EXPECT_TRUE(table.enabled("ALWAYS"));
    EXPECT_FALSE(table.enabled("SOMETIMES"));
    on = true;
    EXPECT_TRUE(table.enabled("SOMETIMES"));
    on = false;
    // A function key runs the command of a disabled button: the table does not refuse it.
    EXPECT_TRUE(table.run("SOMETIMES"));
    EXPECT_EQ(runs, 1);
}

TEST(CommandTable, UnknownAndTwiceRegisteredNamesAreProgrammingErrors)
{
    ScriptedUi ui;
    CommandTable table(ui);
    table.add("N5", [] {});
    EXPECT_FALSE(table.contains("N55"));
    EXPECT_THROW(table.run("N55"), std::logic_error);
    EXPECT_THROW(table.enabled("N55"), std::logic_error);
    EXPECT_THROW(table.add("N5", [] {}), std::logic_error);
    EXPECT_TRUE(table.run("N5")) << "the first registration stays";
}

}  // namespace
}  // namespace tovra::bill
