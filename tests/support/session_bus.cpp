#include "support/session_bus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <stdexcept>

namespace tovra::testing {

namespace {

const QString kInterface = QStringLiteral("org.tovra.LinkItem");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

PrivateSessionBus::PrivateSessionBus()
{
    // --print-address writes the address on a line of its own once the daemon listens.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        throw std::runtime_error("dbus-daemon does not start: " + m_daemon.errorString().toStdString());
    const QDeadlineTimer deadline(10000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && m_daemon.waitForReadyRead(int(deadline.remainingTime())))
        out += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(out).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (m_address.isEmpty())
        throw std::runtime_error("dbus-daemon printed no address: " + m_daemon.readAllStandardError().toStdString());
}

PrivateSessionBus::~PrivateSessionBus()
{
    m_daemon.terminate();  // SIGTERM to the daemon's own pid
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished(1000);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<QByteArray>& value) : m_name(name)
{
    if (qEnvironmentVariableIsSet(name))
        m_before = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_before)
        qputenv(m_name.constData(), *m_before);
    else
        qunsetenv(m_name.constData());
}

LinkBusClient::LinkBusClient(const QString& address, QString service, QString path)
    : m_service(std::move(service))
    , m_path(std::move(path))
    , m_name(QStringLiteral("test-client-%1").arg(quintptr(this), 0, 16))
    , m_bus(QDBusConnection::connectToBus(address, m_name))
{
    for (const char* name : {"TextChanged", "ProviderChanged", "Close"})
        m_bus.connect(m_service, m_path, kInterface, QString::fromLatin1(name), this, SLOT(signalled(QDBusMessage)));
    m_bus.connect(m_service, m_path, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(signalled(QDBusMessage)));
}

LinkBusClient::~LinkBusClient()
{
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_name);
}

bool LinkBusClient::serviceRegistered() const
{
    return m_bus.isConnected() && m_bus.interface()->isServiceRegistered(m_service).value();
}

QVariantMap LinkBusClient::properties()
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, kProperties, QStringLiteral("GetAll"));
    call << kInterface;
    const QDBusMessage reply = m_bus.call(call, QDBus::BlockWithGui, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        m_error = reply.errorMessage();
        return {};
    }
    m_error.clear();
    return qdbus_cast<QVariantMap>(reply.arguments().at(0));
}

bool LinkBusClient::waitFor(const QString& entry, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!heard.contains(entry) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return heard.contains(entry);
}

void LinkBusClient::signalled(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    if (message.member() == QLatin1String("PropertiesChanged")) {
        const QVariantMap changed = qdbus_cast<QVariantMap>(args.value(1));
        QStringList parts;
        for (auto i = changed.cbegin(); i != changed.cend(); ++i)
            parts << i.key() + QLatin1Char('=') + i.value().toString();
        heard << QStringLiteral("PropertiesChanged ") + parts.join(QLatin1Char(','));
        return;
    }
    QStringList parts;
    for (const QVariant& a : args)
        parts << a.toString();
    heard << (parts.isEmpty() ? message.member() : message.member() + QLatin1Char(' ') + parts.join(QLatin1Char('|')));
}

}  // namespace tovra::testing
