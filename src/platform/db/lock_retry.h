#pragma once
// A database step run again when another clerk's transaction held a row it needed. Two clerks
// saving at once, or taking the same date's bill number, meet on a row; the engine makes the
// second wait and then refuses it with a lock conflict. Tried again a moment later, the step
// goes through.
#include <chrono>
#include <functional>
#include <type_traits>

#include "platform/db/db_error.h"

namespace tovra::db {

struct RetryPolicy {
    // Tries in all, the first included. Two clerks who keep meeting give up after this many,
    // some seconds of waits, and the last conflict reaches the caller.
    int attempts = 200;
    // How the wait before a retry is spent; empty sleeps the thread. A test records the waits
    // instead of sitting through them.
    std::function<void(std::chrono::microseconds)> sleep;
    // Another failure that a fresh attempt cures as well, such as the duplicate key of a row
    // another clerk created meanwhile; empty for none.
    std::function<bool(const DbError&)> alsoRetry;
};

// The wait before retry `retry` (1 is the first): a random time of at least 1 µs below a ceiling
// that starts at 0.2 ms and doubles with each retry up to 25.6 ms, so that clerks who met spread
// out instead of meeting again.
std::chrono::microseconds lockRetryWait(int retry);

namespace detail {
// After try `tried` (1 is the first) failed with `e`: true, once the wait is spent, when `e` is
// to be retried and tries are left.
bool waitBeforeRetry(const DbError& e, int tried, const RetryPolicy& policy);
}  // namespace detail

// Runs `attempt` and gives what it returns; on a lock conflict (DbError::isLockConflict()) runs
// it again after lockRetryWait(), up to policy.attempts tries in all. Any other error, and the
// conflict of the last try, reaches the caller as it was thrown.
//
//   const qint64 n = db::withLockRetry([&] {
//       db::TransactionGuard tx(conn2);
//       ... statements ...
//       tx.commit();
//       return next;
//   });
//
// Each attempt is whole on its own: it starts its transaction and commits it, and a failure
// leaves it rolled back (the guard does that) before the next try begins.
template <class F> std::invoke_result_t<F&> withLockRetry(F&& attempt, const RetryPolicy& policy = {})
{
    for (int tried = 1;; ++tried) {
        try {
            return attempt();
        } catch (const DbError& e) {
            if (!detail::waitBeforeRetry(e, tried, policy))
                throw;
        }
    }
}

}  // namespace tovra::db
