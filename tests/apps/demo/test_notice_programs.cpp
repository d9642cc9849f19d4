// The demo's cost-recomputation and send-check programs: what they say, and that each comes up
// with what it was given and closes by itself.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "demo/notice/notice_text.h"

using namespace tovra;

// An empty list and a list holding one empty bill number give the same notice, so a blank argument
// counts as no bill at all.
TEST(NoticePrograms, SayWhatTheyWereAskedFor)
{
    EXPECT_EQ(demo::recomputationNotice({"202405100001"}),
              QStringLiteral("重新計算單據 202405100001 各商品的平均成本…"));
    EXPECT_EQ(demo::recomputationNotice({}), QStringLiteral("沒有指定單據，平均成本未重新計算。"));
    EXPECT_EQ(demo::recomputationNotice({""}), QStringLiteral("沒有指定單據，平均成本未重新計算。"));
    EXPECT_EQ(demo::sendCheckNotice({}), QStringLiteral("回傳確認：檢查待回傳的單據…"));
}

// The output is compared whole, with the form name in front and the line break at the end. The
// bill number "B 1" holds a space, to show that it arrives as one argument.
TEST(NoticePrograms, EachStartsWithItsArgumentsAndClosesByItself)
{
    const struct {
        const char* path;
        QStringList args;
        QString out;
    } cases[] = {
        {PELMAR_PATH, {"B 1"}, QStringLiteral("TFormPelmar: 重新計算單據 B 1 各商品的平均成本…\n")},
        {VALMONT_PATH, {}, QStringLiteral("TFormValmont: 回傳確認：檢查待回傳的單據…\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The programs open a window, and the offscreen platform lets them do so on a machine
        // without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        // Zero seconds makes the program close at once; the wait below would otherwise run out
        // after 20 seconds.
        p.start(QString::fromUtf8(c.path), QStringList{"--seconds", "0"} + c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), c.out);
    }
}
