#pragma once
// The demo companion's side of the link: follows the bill window's link item on the session
// bus, whether the window is there already, comes later, or goes and comes back. Every call is
// asynchronous, so a window in the same process (a test) answers it too.
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tovra::demo {

class CompanionLink : public QObject {
    Q_OBJECT
public:
    // Follows the item published as service (org.tovra.Link.<host>) on bus.
    CompanionLink(const QDBusConnection& bus, QString service, QObject* parent = nullptr);

    QString service() const { return m_service; }
    // The bill window's item answered and is followed.
    bool isLinked() const { return m_linked; }
    QString providerCode() const { return m_providerCode; }
    QString providerName() const { return m_providerName; }
    QString text() const { return m_text; }
    // The clerk pressed the window's close button since the last provider came.
    bool windowClosing() const { return m_closing; }
    // One line for the clerk: linked or waiting, and for what.
    QString statusText() const;

signals:
    void changed();

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void closeNotice();

private:
    void readAll();
    void ownerChanged(const QString& owner);
    void take(const QVariantMap& values);

    QDBusConnection m_bus;
    QString m_service;
    QDBusServiceWatcher m_watcher;
    bool m_linked = false;
    bool m_closing = false;
    QString m_providerCode;
    QString m_providerName;
    QString m_text;
};

}  // namespace tovra::demo
