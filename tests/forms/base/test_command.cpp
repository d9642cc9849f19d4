/*
 * Checks which exceptions runCommand turns into a result and which it lets escape. A command that
 * completes gives true; Abort gives false without a message, and an ordinary error gives false
 * after its text is shown as a warning. Failures of the scripted ui itself must reach the test,
 * even through nested commands.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "forms/base/command.h"
#include "platform/recordset/errors.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

using Log = QList<ScriptedUi::Entry>;

TEST(RunCommand, EndsSilentlyOnAbortAndShowsAnyOtherErrorAsAWarning)
{
    struct Case {
        const char* name;
        std::function<void()> command;
        bool ranToEnd;
        Log shown;
    };
    const Case cases[] = {
        {"runs to its end", [] {}, true, {}},
        {"abort says nothing", [] { throw Abort(); }, false, {}},
        {"error shows its text",
         [] { throw std::runtime_error("磁碟已滿"); },
         false,
         {{ScriptedUi::Kind::Warning, "磁碟已滿"}}},
        {"record-set refusal",
         [] { throw RecordSetError("Dataset not in edit or insert mode"); },
         false,
         {{ScriptedUi::Kind::Warning, "Dataset not in edit or insert mode"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ui for each case, so the log holds that case's messages alone.
        ScriptedUi ui;
        EXPECT_EQ(runCommand(ui, c.command), c.ranToEnd);
        EXPECT_EQ(ui.log(), c.shown);
    }
}

// A question the scenario did not expect is the test's failure: shown as a warning it would be
// swallowed and the command would merely look refused.
TEST(RunCommand, LetsAnUnexpectedQuestionOfAScriptedUiThrough)
{
    ScriptedUi ui;
    bool after = false;
    EXPECT_THROW(runCommand(ui,
                            [&] {
                                ui.confirm("是否存檔?");
                                after = true;
                            }),
                 UnexpectedQuestion);
    EXPECT_FALSE(after);
    EXPECT_EQ(ui.log(), (Log{{ScriptedUi::Kind::Confirm, "是否存檔?"}}));
}

TEST(RunCommand, APortFailurePassesThroughNestedCommands)
{
    ScriptedUi ui;
    // Queues a text where confirm() needs a Yes or No, which makes the ui itself fail.
    ui.answer(QString("not a Yes/No answer"));
    // If the inner call swallowed the failure, the outer one would return normally and nothing
    // would be thrown.
    EXPECT_THROW(runCommand(ui, [&] { runCommand(ui, [&] { ui.confirm("刪除?"); }); }), UiPortFailure);
    EXPECT_EQ(ui.log(), (Log{{ScriptedUi::Kind::Confirm, "刪除?"}}));
}

}  // namespace
