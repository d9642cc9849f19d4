#include "demo/companion/companion_link.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/os/link_bus.h"

namespace tovra::demo {

namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QString itemPath() { return linkBusPath(QLatin1String(LinkItem::kTopic), QLatin1String(LinkItem::kItem)); }

}  // namespace

CompanionLink::CompanionLink(const QDBusConnection& bus, QString service, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_service(std::move(service))
    , m_watcher(m_service, m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { ownerChanged(owner); });
    // Signals are matched by the service's name, so they keep coming when the window that
    // holds it goes and another comes.
    m_bus.connect(m_service, itemPath(), kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    m_bus.connect(m_service, itemPath(), QString::fromLatin1(kLinkBusInterface), QStringLiteral("Close"), this,
                  SLOT(closeNotice()));
    readAll();
}

QString CompanionLink::statusText() const
{
    if (!m_bus.isConnected())
        return QStringLiteral("沒有工作階段匯流排，無法連結進貨作業");
    if (!m_linked)
        return QStringLiteral("等待進貨作業（%1）").arg(m_service);
    if (m_closing)
        return QStringLiteral("進貨作業正在關閉");
    return QStringLiteral("已連結進貨作業");
}

void CompanionLink::readAll()
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, itemPath(), kProperties, QStringLiteral("GetAll"));
    call << QString::fromLatin1(kLinkBusInterface);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *w;
        if (reply.isError()) {
            // Not there (yet): the owner watcher reads again when it comes.
            if (m_linked) {
                m_linked = false;
                emit changed();
            }
            return;
        }
        m_linked = true;
        take(reply.value());
    });
}

void CompanionLink::ownerChanged(const QString& owner)
{
    if (owner.isEmpty()) {
        m_linked = false;
        m_closing = false;
        m_providerCode.clear();
        m_providerName.clear();
        m_text.clear();
        emit changed();
        return;
    }
    readAll();
}

void CompanionLink::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    if (interface != QLatin1String(kLinkBusInterface))
        return;
    m_linked = true;
    take(changed);
}

void CompanionLink::closeNotice()
{
    m_closing = true;
    emit changed();
}

void CompanionLink::take(const QVariantMap& values)
{
    const auto code = values.constFind(QStringLiteral("ProviderCode"));
    const auto name = values.constFind(QStringLiteral("ProviderName"));
    if (code != values.cend() || name != values.cend())
        m_closing = false;  // a provider again: the clerk stayed in the window
    if (code != values.cend())
        m_providerCode = code->toString();
    if (name != values.cend())
        m_providerName = name->toString();
    const auto text = values.constFind(QStringLiteral("Text"));
    if (text != values.cend())
        m_text = text->toString();
    emit changed();
}

}  // namespace tovra::demo
