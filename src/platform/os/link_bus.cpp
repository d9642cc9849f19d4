#include "platform/os/link_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

namespace tovra {

namespace {

Q_LOGGING_CATEGORY(lcLink, "tovra.link")

// A bus name's element holds letters, digits, "_" and "-"; "-" is allowed but the bus's own
// rules advise against it, and an element must not begin with a digit.
QString busElement(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        const bool plain = c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
        out.append(plain ? c : QLatin1Char('_'));
    }
    if (out.isEmpty() || out.at(0).isDigit())
        out.prepend(QLatin1Char('_'));
    return out;
}

}  // namespace

QString linkBusService(const QString& linkService)
{
    return QStringLiteral("org.tovra.Link.") + busElement(linkService);
}

QString linkBusPath(const QString& topic, const QString& item)
{
    return QLatin1Char('/') + busElement(topic) + QLatin1Char('/') + busElement(item);
}

QString sessionBusAddress()
{
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    // Where systemd's user bus listens when the session did not export its address.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    return QString();
}

LinkBus::LinkBus(LinkItem& item, const QString& address, QObject* parent)
    : QObject(parent)
    , m_item(item)
    , m_service(linkBusService(item.service()))
    , m_path(linkBusPath(item.topic(), item.item()))
    , m_bus(QString())
    , m_text(item.text())
    , m_providerCode(item.providerCode())
    , m_providerName(item.providerName())
{
    connect(&m_item, &LinkItem::textChanged, this, &LinkBus::itemTextSet);
    connect(&m_item, &LinkItem::providerChanged, this, &LinkBus::itemProviderSet);
    publish(address);
}

LinkBus::~LinkBus()
{
    if (m_connectionName.isEmpty())
        return;
    // Our own connection: closing it gives the service name back to the bus at once.
    m_bus.unregisterObject(m_path);
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void LinkBus::publish(const QString& address)
{
    if (address.isEmpty()) {
        qCInfo(lcLink).noquote() << "no session bus: the link item" << m_service
                                 << "is not published (the clipboard still carries it)";
        return;
    }
    // A connection of this item's own, so that two windows in one process, or a test's client,
    // never share one, and closing it releases the name.
    m_connectionName = QStringLiteral("tovra-link-%1").arg(quintptr(this), 0, 16);
    m_bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!m_bus.isConnected()) {
        qCWarning(lcLink).noquote() << "the session bus at" << address
                                    << "cannot be reached:" << m_bus.lastError().message() << "- the link item"
                                    << m_service << "is not published";
        return;
    }
    // The object first, so that it answers as soon as the name can be seen.
    if (!m_bus.registerObject(m_path, this, QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals)) {
        qCWarning(lcLink).noquote() << "the link item" << m_path << "cannot be put on the session bus";
        return;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        m_service, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        const QString why = reply.isValid() ? QStringLiteral("another program holds the name")
                                            : reply.error().message();
        qCWarning(lcLink).noquote() << "the link item is not published as" << m_service << "on the session bus:" << why;
        m_bus.unregisterObject(m_path);
        return;
    }
    m_published = true;
    qCInfo(lcLink).noquote() << "the link item is on the session bus as" << m_service << m_path;
}

void LinkBus::itemTextSet(const QString& text)
{
    // The close notice is a message, not a state: every press reaches the companion.
    if (text == QLatin1String(LinkItem::kCloseText))
        emit Close();
    if (text == m_text)
        return;
    m_text = text;
    emit TextChanged(m_text);
    sendPropertiesChanged({{QStringLiteral("Text"), m_text}});
}

void LinkBus::itemProviderSet(const QString& code, const QString& name)
{
    QVariantMap changed;
    if (code != m_providerCode)
        changed.insert(QStringLiteral("ProviderCode"), code);
    if (name != m_providerName)
        changed.insert(QStringLiteral("ProviderName"), name);
    if (changed.isEmpty())
        return;
    m_providerCode = code;
    m_providerName = name;
    emit ProviderChanged(m_providerCode, m_providerName);
    sendPropertiesChanged(changed);
}

void LinkBus::sendPropertiesChanged(const QVariantMap& changed)
{
    if (!m_published)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(m_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kLinkBusInterface) << changed << QStringList();
    m_bus.send(signal);
}

}  // namespace tovra
