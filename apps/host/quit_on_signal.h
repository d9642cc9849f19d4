#pragma once
// SIGTERM and SIGINT as a call on the event loop. A signal handler may do almost nothing that
// Qt does, so it only writes the signal's number into a socket pair; the reading end wakes the
// event loop, which makes the call there. One object per process.
#include <QObject>
#include <functional>

class QSocketNotifier;

class QuitOnSignal : public QObject {
public:
    explicit QuitOnSignal(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~QuitOnSignal() override;

    // Puts this object's handlers back in place. The database client installs handlers of its
    // own for SIGINT and SIGTERM when it starts, which shut the engine down from under the
    // windows still open on it; the host takes the signals back once the module has started
    // its client, so that a signal ends the host as its own quit does.
    void takeSignalsBack();

private:
    static void handler(int signal);
    void readSignal();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
