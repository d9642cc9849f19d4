// A detached program's end reaches whoever started it, on the event loop: the bill window takes
// the keyboard back when a program it started closes.
#include "platform/os/process_end.h"
#include "platform/os/program_start.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace tovra;

namespace {

// A program that lives for a moment; /bin/sh is where every Debian keeps it.
ProgramLaunch briefProgram(const char* seconds)
{
    return ProgramLaunch{QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("sleep %1").arg(seconds)},
                         QStringLiteral("/")};
}

// Runs the event loop until done() or the deadline.
void spinUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

TEST(ProcessEnd, AStartedProgramsEndIsToldOnceWithItsLaunch)
{
    QObject context;
    QList<ProgramLaunch> ended;
    DetachedProgramStarter starter([&](const ProgramLaunch& l) { ended.append(l); }, &context);
    const ProgramLaunch launch = briefProgram("0.2");
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(starter.start(launch));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ended.isEmpty()) << "told before the program ended";
    spinUntil([&] { return !ended.isEmpty(); }, 10000);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.front(), launch);
    EXPECT_GE(t.elapsed(), 150);
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(ended.size(), 1) << "told twice";
}

TEST(ProcessEnd, NothingIsToldAfterItsContextWentOrForAProgramNeverStarted)
{
    int calls = 0;
    {
        auto context = std::make_unique<QObject>();
        DetachedProgramStarter starter([&](const ProgramLaunch&) { ++calls; }, context.get());
        ASSERT_TRUE(starter.start(briefProgram("0.1")));
        EXPECT_FALSE(starter.start(ProgramLaunch{QStringLiteral("/nonexistent/Kanto"), {}, QStringLiteral("/")}));
        context.reset();
    }
    spinUntil([] { return false; }, 600);
    EXPECT_EQ(calls, 0);
}

TEST(ProcessEnd, APidThatIsNoProcessIsNeverTold)
{
    QObject context;
    bool told = false;
    whenProcessEnds(0, &context, [&] { told = true; });
    whenProcessEnds(-1, &context, [&] { told = true; });
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(told);
}

}  // namespace
