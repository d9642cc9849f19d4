/*
 * Turns SIGTERM and SIGINT into a callback on the Qt event loop. The handler, which can reach only
 * static state, writes to the socket pair in g_fds; the notifier on the other end runs
 * readSignal(), which passes the number on. The descriptors double as the mark that an object
 * exists.
 */
#include "quit_on_signal.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_fds[2] = {-1, -1};  // [0] written by the handler, [1] read on the event loop
const int kSignals[] = {SIGTERM, SIGINT};

}  // namespace

QuitOnSignal::QuitOnSignal(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent)
    , m_onSignal(std::move(onSignal))
{
    if (g_fds[0] >= 0)
        throw std::logic_error("QuitOnSignal exists already");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        throw std::runtime_error("socketpair failed");
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::readSignal);
    takeSignalsBack();
}

void QuitOnSignal::takeSignalsBack()
{
    struct sigaction sa = {};
    sa.sa_handler = &QuitOnSignal::handler;
    sigemptyset(&sa.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    // The default actions return first, so that no handler writes to a closed descriptor.
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
    delete m_notifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void QuitOnSignal::handler(int signal)
{
    // The interrupted code may be about to read errno.
    const int saved = errno;
    const char byte = char(signal);
    // A full socket means a signal is waiting to be read already: nothing is lost.
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

void QuitOnSignal::readSignal()
{
    char byte = 0;
    if (::read(g_fds[1], &byte, 1) == 1 && m_onSignal)
        m_onSignal(int(byte));
}
