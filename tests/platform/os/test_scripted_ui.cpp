/*
 * Checks the scripted user interface: it logs messages and questions and answers confirm and
 * prompt from a queue filled beforehand.
 */
#include <gtest/gtest.h>

#include "support/scripted_ui.h"

using namespace tovra;

TEST(ScriptedUi, RecordsMessagesAndAnswersFromTheQueue)
{
    ScriptedUi ui;
    ui.message("a");
    ui.answer(true);
    ui.answer(QString("1"));
    ui.answer(ScriptedUi::Cancel{});
    EXPECT_TRUE(ui.confirm("q?"));
    EXPECT_EQ(ui.prompt("進貨單別", "0:聯採,1:自進", "1").value(), "1");
    EXPECT_FALSE(ui.prompt("c", "l", "i").has_value());
    // One message and three questions; queuing an answer leaves no entry.
    EXPECT_EQ(ui.log().size(), 4);
    EXPECT_EQ(ui.log()[0], (ScriptedUi::Entry{ScriptedUi::Kind::Message, "a"}));
    EXPECT_FALSE(ui.answersLeft());
}

TEST(ScriptedUi, AnUnexpectedQuestionFails)
{
    ScriptedUi ui;
    EXPECT_THROW(ui.confirm("Exit now?"), UnexpectedQuestion);
    ui.answer(QString("x"));
    // An answer is waiting, but a text cannot answer a yes-or-no question.
    EXPECT_THROW(ui.confirm("wrong kind"), UnexpectedQuestion);
}

TEST(ScriptedUi, BusyCursorIsRestoredWhenAScopeThrows)
{
    ScriptedUi ui;
    try {
        BusyCursor busy(ui);
        EXPECT_EQ(ui.busyDepth(), 1);
        throw std::runtime_error("disk full");
    } catch (const std::runtime_error&) {
    }
    // The cursor's destructor ran while the stack was unwound.
    EXPECT_EQ(ui.busyDepth(), 0);
}
