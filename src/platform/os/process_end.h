#pragma once
// When a program this process started detached has ended. A detached program is no child of
// ours, so there is no exit status to wait for; the kernel's process descriptor (pidfd) still
// says when the process is gone, on the event loop, without a thread or a poll.
#include <QObject>
#include <functional>

namespace tovra {

// Calls then() once, on the event loop, when the process pid has ended; nothing when it cannot
// be watched (no event loop, a kernel without pidfd, a pid already gone and reaped). The watch
// ends with context (then() is not called after context is destroyed).
void whenProcessEnds(qint64 pid, QObject* context, std::function<void()> then);

}  // namespace tovra
