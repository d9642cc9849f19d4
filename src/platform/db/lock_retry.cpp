/*
 * Spaces out the attempts of withLockRetry: waitBeforeRetry decides whether a failed try may run
 * again, and spends the random wait that lockRetryWait draws.
 */
#include "platform/db/lock_retry.h"

#include <QRandomGenerator>
#include <QThread>
#include <algorithm>

namespace tovra::db {

std::chrono::microseconds lockRetryWait(int retry)
{
    // Retry 3 has a ceiling of 200 << 2 = 800 µs; the shift stops at 7, so a high retry number
    // cannot overflow the int.
    const int ceilingUs = 200 << std::min(std::max(retry, 1) - 1, 7);
    return std::chrono::microseconds(QRandomGenerator::global()->bounded(ceilingUs) + 1);
}

namespace detail {

bool waitBeforeRetry(const DbError& e, int tried, const RetryPolicy& policy)
{
    if (tried >= policy.attempts)
        return false;
    if (!e.isLockConflict() && !(policy.alsoRetry && policy.alsoRetry(e)))
        return false;
    const std::chrono::microseconds wait = lockRetryWait(tried);
    if (policy.sleep)
        policy.sleep(wait);
    else
        QThread::usleep(static_cast<unsigned long>(wait.count()));
    return true;
}

}  // namespace detail

}  // namespace tovra::db
