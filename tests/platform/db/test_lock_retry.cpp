// The retry of a step that met another clerk's lock, without an engine: the attempts throw the
// engine's errors as it raises them, and the waits are recorded instead of slept.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/db/lock_retry.h"

using namespace tovra::db;
using std::chrono::microseconds;

namespace {

const long kUpdateConflict = 335544451L, kDeadlock = 335544336L, kConcurrent = 335544878L;

DbError conflict(long code = kUpdateConflict, const QString& text = QStringLiteral("update conflict"))
{
    return DbError(text, -913, code);
}

// The ceiling of lockRetryWait(retry), as the back-off promises it.
long long ceilingUs(int retry) { return 200LL << std::min(retry - 1, 7); }

class LockRetry : public ::testing::Test {
protected:
    LockRetry()
    {
        policy.sleep = [this](microseconds wait) { waits.push_back(wait); };
    }

    // Every recorded wait lies within its retry's back-off.
    void expectWaitsWithinTheirCeilings() const
    {
        for (size_t i = 0; i < waits.size(); ++i) {
            const int retry = int(i) + 1;
            EXPECT_GE(waits[i].count(), 1) << "retry " << retry;
            EXPECT_LE(waits[i].count(), ceilingUs(retry)) << "retry " << retry;
        }
    }

    RetryPolicy policy;
    std::vector<microseconds> waits;
    int tries = 0;
};

TEST_F(LockRetry, ConflictsAreTriedAgainUntilTheStepGoesThrough)
{
    // Every code of a lock conflict counts; the step's own result comes back.
    const long codes[] = {kUpdateConflict, kDeadlock, kConcurrent};
    const int n = withLockRetry(
        [&] {
            if (tries < 3)
                throw conflict(codes[tries++]);
            ++tries;
            return 42;
        },
        policy);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(tries, 4);
    EXPECT_EQ(waits.size(), 3u);
    expectWaitsWithinTheirCeilings();
}

TEST_F(LockRetry, AStepThatGoesThroughAtOnceNeitherWaitsNorRunsTwice)
{
    withLockRetry([&] { ++tries; }, policy);  // a step that gives nothing
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(waits.empty());
}

TEST_F(LockRetry, ClerksWhoKeepMeetingGiveUpAtTheLimitWithTheLastConflict)
{
    for (const int limit : {200, 3, 1, 0}) {
        SCOPED_TRACE(limit);
        RetryPolicy p = policy;
        if (limit != 200)
            p.attempts = limit;
        tries = 0;
        waits.clear();
        try {
            withLockRetry([&]() -> int { throw conflict(kUpdateConflict, QString::number(++tries)); }, p);
            ADD_FAILURE() << "the last conflict must reach the caller";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isLockConflict());
            EXPECT_EQ(e.message(), QString::number(tries)) << "the last try's own error";
        }
        const int expected = std::max(limit, 1);  // a step runs at least once
        EXPECT_EQ(tries, expected);
        EXPECT_EQ(waits.size(), size_t(expected - 1));
    }
    // The 200 tries of the default: the ceiling doubles up to 25.6 ms and stays there.
    RetryPolicy p = policy;
    waits.clear();
    EXPECT_THROW(withLockRetry([]() { throw conflict(); }, p), DbError);
    ASSERT_EQ(waits.size(), 199u);
    expectWaitsWithinTheirCeilings();
}

// Something else went wrong: trying again would only repeat it, or do the step twice.
TEST_F(LockRetry, OtherErrorsReachTheCallerAtOnceAsTheyWereThrown)
{
    struct NumberTaken : DbError {
        NumberTaken() : DbError(QStringLiteral("number taken"), -803) { }
    };
    EXPECT_THROW(withLockRetry(
                     [&] {
                         ++tries;
                         throw NumberTaken();
                     },
                     policy),
                 NumberTaken);
    EXPECT_THROW(withLockRetry(
                     [&] {
                         ++tries;
                         throw DbError(QStringLiteral("Table unknown"), -204, 335544580L);
                     },
                     policy),
                 DbError);
    EXPECT_THROW(withLockRetry(
                     [&] {
                         ++tries;
                         throw DbError(QStringLiteral("lost"), -902, 335544741L);
                     },
                     policy),
                 DbError);
    EXPECT_THROW(withLockRetry(
                     [&] {
                         ++tries;
                         throw std::runtime_error("not the database's");
                     },
                     policy),
                 std::runtime_error);
    EXPECT_EQ(tries, 4);
    EXPECT_TRUE(waits.empty());
}

// The counter row of a date another clerk created meanwhile: the caller says such a refusal is
// cured by a fresh attempt too.
TEST_F(LockRetry, ACallerMayHaveAnotherFailureRetriedAsWell)
{
    policy.alsoRetry = [](const DbError& e) { return e.isDuplicateKey(); };
    const int n = withLockRetry(
        [&] {
            switch (tries++) {
            case 0:
                throw DbError(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint"), -803, 335544665L);
            case 1:
                throw conflict();
            default:
                return 7;
            }
        },
        policy);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(waits.size(), 2u);
    // What the caller did not name still goes straight through.
    tries = 0;
    EXPECT_THROW(withLockRetry(
                     [&] {
                         ++tries;
                         throw DbError(QStringLiteral("FOREIGN KEY"), -530, 335544466L);
                     },
                     policy),
                 DbError);
    EXPECT_EQ(tries, 1);
}

TEST_F(LockRetry, WithoutARecorderTheWaitIsSlept)
{
    QElapsedTimer clock;
    clock.start();
    const int n = withLockRetry([&] {
        if (tries++ == 0)
            throw conflict();
        return 1;
    });
    EXPECT_EQ(n, 1);
    EXPECT_EQ(tries, 2);
    EXPECT_GE(clock.nsecsElapsed(), 1000);
}

// Clerks who met spread out: each retry waits a random time up to its ceiling, and the ceiling
// doubles from 0.2 ms until 25.6 ms.
TEST(LockRetryWait, IsRandomBelowACeilingThatDoublesWithEachRetryUpTo25Ms)
{
    for (int retry = 1; retry <= 12; ++retry) {
        SCOPED_TRACE(retry);
        long long least = ceilingUs(retry), most = 0;
        for (int i = 0; i < 2000; ++i) {
            const long long w = lockRetryWait(retry).count();
            least = std::min(least, w);
            most = std::max(most, w);
        }
        EXPECT_GE(least, 1);
        EXPECT_LE(most, ceilingUs(retry));
        // Spread over the range: below a tenth of the ceiling and above the previous ceiling.
        EXPECT_LT(least, ceilingUs(retry) / 10);
        EXPECT_GT(most, retry > 1 && retry <= 8 ? ceilingUs(retry - 1) : ceilingUs(retry) / 2);
    }
    EXPECT_EQ(ceilingUs(8), 25600);
    EXPECT_LE(lockRetryWait(0).count(), 200);  // a retry number below one counts as the first
}

}  // namespace
