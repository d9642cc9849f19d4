#pragma once
// A session bus of the test's own, and a client on it that follows a link item as a companion
// program would: the bus is a dbus-daemon started for one test and stopped by its process id,
// so no test ever reaches the desktop's bus or leaves a daemon behind.
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace tovra::testing {

class PrivateSessionBus {
public:
    // Starts the daemon and waits for its address; throws std::runtime_error when it does not.
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// An environment variable set (or, with no value, removed) for a scope and put back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QByteArray>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_before;
};

// A client on its own connection. Calls wait with the event loop running, so the item may live
// in the test's own thread and still answer.
class LinkBusClient : public QObject {
    Q_OBJECT
public:
    LinkBusClient(const QString& address, QString service, QString path);
    ~LinkBusClient() override;

    bool isConnected() const { return m_bus.isConnected(); }
    bool serviceRegistered() const;
    // org.freedesktop.DBus.Properties.GetAll of the link interface; empty with error() set when
    // the call fails.
    QVariantMap properties();
    QString error() const { return m_error; }

    // Every signal heard, in order, as "TextChanged P001", "ProviderChanged P001|名稱", "Close"
    // and "PropertiesChanged ProviderCode=P001,ProviderName=名稱" (names sorted).
    QStringList heard;
    // Runs the event loop until entry is heard (true) or timeoutMs passed (false).
    bool waitFor(const QString& entry, int timeoutMs = 5000);

private slots:
    void signalled(const QDBusMessage& message);

private:
    QString m_service;
    QString m_path;
    QString m_name;
    QDBusConnection m_bus;
    QString m_error;
};

}  // namespace tovra::testing
