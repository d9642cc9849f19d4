/*
 * Watches a process through a pidfd, which becomes readable at its end, and a socket notifier
 * owned by context.
 */
#include "platform/os/process_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <sys/syscall.h>
#include <unistd.h>

namespace tovra {

void whenProcessEnds(qint64 pid, QObject* context, std::function<void()> then)
{
#ifdef SYS_pidfd_open
    if (!QCoreApplication::instance() || !context || pid <= 0)
        return;
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context);
    // The descriptor goes with the notifier, however it goes (the process ended, or context).
    QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, then = std::move(then)] {
        // An ended process leaves the descriptor readable, so the notifier would fire again before
        // its deferred deletion. Deleting it directly would destroy it inside its own signal.
        notifier->setEnabled(false);
        notifier->deleteLater();
        if (then)
            then();
    });
#else
    Q_UNUSED(pid);
    Q_UNUSED(context);
    Q_UNUSED(then);
#endif
}

}  // namespace tovra
