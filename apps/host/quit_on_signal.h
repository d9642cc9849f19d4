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

private:
    static void handler(int signal);
    void readSignal();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
