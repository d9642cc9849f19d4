#pragma once
// The link item on the desktop's session bus, so that a companion program outside the window
// can follow the provider without watching the clipboard.
//
// Names (docs/companion-link.md lists them for the companion's writer):
//   service    org.tovra.Link.<link service>, the host executable's name cut at its first dot,
//              every character a bus name cannot hold made "_" ("tovra-host" gives
//              org.tovra.Link.tovra_host): one service per host program of the desktop session
//   object     /<topic>/<item>, that is /DdeServerInst/DdeServerInstItem1
//   interface  org.tovra.LinkItem
//     properties (read only)  Text s          the item's text: the provider's code, or "Close"
//                             ProviderCode s  the provider of the bill the window shows
//                             ProviderName s  that provider's name
//     signals                 TextChanged(s text)                 the text changed
//                             ProviderChanged(s code, s name)     the code or the name changed
//                             Close()                             the clerk pressed the close
//                                                                 button; sent every time
//   and org.freedesktop.DBus.Properties.PropertiesChanged with the properties that changed.
// A value set again unchanged sends nothing: the companion follows a state.
//
// Without a session bus, or with the service already taken by another program, nothing is
// published and the diagnostics log says why; the window works as before.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "platform/os/link_item.h"

namespace tovra {

inline constexpr const char* kLinkBusInterface = "org.tovra.LinkItem";

// The bus service of a link service name ("tovra-host" gives "org.tovra.Link.tovra_host").
QString linkBusService(const QString& linkService);
// The object path of a topic and item ("/DdeServerInst/DdeServerInstItem1").
QString linkBusPath(const QString& topic, const QString& item);
// The session bus of this desktop session: DBUS_SESSION_BUS_ADDRESS, else the per-user bus
// socket under XDG_RUNTIME_DIR when it exists; empty when there is none. Never starts a bus.
QString sessionBusAddress();

class LinkBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tovra.LinkItem")
    Q_PROPERTY(QString Text READ text)
    Q_PROPERTY(QString ProviderCode READ providerCode)
    Q_PROPERTY(QString ProviderName READ providerName)
public:
    // Publishes item on the bus at address (the session bus by default) at once; the item must
    // outlive this object.
    explicit LinkBus(LinkItem& item, const QString& address = sessionBusAddress(), QObject* parent = nullptr);
    ~LinkBus() override;
    LinkBus(const LinkBus&) = delete;
    LinkBus& operator=(const LinkBus&) = delete;

    bool isPublished() const { return m_published; }
    QString service() const { return m_service; }
    QString path() const { return m_path; }

    QString text() const { return m_text; }
    QString providerCode() const { return m_providerCode; }
    QString providerName() const { return m_providerName; }

signals:
    void TextChanged(const QString& text);
    void ProviderChanged(const QString& code, const QString& name);
    void Close();

private:
    void publish(const QString& address);
    void itemTextSet(const QString& text);
    void itemProviderSet(const QString& code, const QString& name);
    void sendPropertiesChanged(const QVariantMap& changed);

    LinkItem& m_item;
    QString m_service;
    QString m_path;
    QString m_connectionName;
    QDBusConnection m_bus;
    bool m_published = false;
    // What the bus was last told, to send only what changed.
    QString m_text;
    QString m_providerCode;
    QString m_providerName;
};

}  // namespace tovra
