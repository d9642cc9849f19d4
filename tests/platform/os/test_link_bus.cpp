// The link item on a session bus of the test's own, as a companion program reads it: fixed
// names, properties, one signal per change and none for a repeat, and a window that works on
// without a bus or without the name.
#include "platform/os/link_bus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/session_bus.h"

using namespace tovra;
using tovra::testing::LinkBusClient;
using tovra::testing::PrivateSessionBus;
using tovra::testing::ScopedEnv;

namespace {

// Qt's message handler is a plain function and cannot carry an object along, so the lines land in
// a variable shared by the whole file; SetUp empties it before a test.
QStringList g_logged;

void recordLog(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category can be null. It goes in front, so a line reads "tovra.link: the link item is on
    // ..." and a test can check category and text together.
    g_logged << QString::fromLatin1(context.category ? context.category : "") + QStringLiteral(": ") + message;
}

// Gives a test its own bus and a record of what Qt logs. The bus is a member, so it is built
// before SetUp installs the handler and taken down after TearDown has put the old one back.
class LinkBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_logged.clear();
        m_previous = qInstallMessageHandler(recordLog);
    }
    void TearDown() override { qInstallMessageHandler(m_previous); }
    QString logged() const { return g_logged.join(QLatin1Char('\n')); }

    PrivateSessionBus m_bus;
    QtMessageHandler m_previous = nullptr;
};

LinkItem corvaneItem() { return LinkItem(QStringLiteral("Corvane")); }

}  // namespace

TEST(LinkBusNames, ServiceAndPathAreFixedAndValidOnTheBus)
{
    // Replacement is per character, not per byte: the two characters of the fourth case take six
    // bytes in UTF-8 but become two underscores.
    const std::pair<const char*, const char*> services[] = {
        {"Corvane", "org.tovra.Link.Corvane"},
        {"tovra-host", "org.tovra.Link.tovra_host"},  // "-" is allowed but advised against
        {"9host", "org.tovra.Link._9host"},  // an element never begins with a digit
        {"進貨", "org.tovra.Link.__"},  // a bus name is ASCII
        {"", "org.tovra.Link._"},  // no application: still a name the bus takes
    };
    for (const auto& [service, bus] : services)
        EXPECT_EQ(linkBusService(QString::fromUtf8(service)), QString::fromUtf8(bus)) << service;
    EXPECT_EQ(linkBusPath(QLatin1String(LinkItem::kTopic), QLatin1String(LinkItem::kItem)),
              "/DdeServerInst/DdeServerInstItem1");
}

TEST(LinkBusNames, TheSessionBusIsTheExportedAddressElseTheUsersSocketElseNone)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray dir = runtime.path().toLocal8Bit();
    {
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        ScopedEnv xdg("XDG_RUNTIME_DIR", dir);
        EXPECT_EQ(sessionBusAddress(), "");  // no socket there: no bus, and none is started
        // A plain file is enough here: the lookup goes by the name and does not ask whether the
        // file is a socket.
        QFile socket(QDir(runtime.path()).filePath(QStringLiteral("bus")));
        ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
        socket.close();
        EXPECT_EQ(sessionBusAddress(), QStringLiteral("unix:path=%1/bus").arg(runtime.path()));
        // The file "bus" is still there, so this shows that the exported address comes first and
        // is handed back unchanged.
        ScopedEnv exported("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/run/other"));
        EXPECT_EQ(sessionBusAddress(), "unix:path=/run/other");
    }
    {
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(sessionBusAddress(), "");
    }
}

TEST_F(LinkBusTest, AClientReadsTheProviderAndTheTextAsProperties)
{
    LinkItem item = corvaneItem();
    item.setProvider(QStringLiteral("P001"), QStringLiteral("大同文具"));
    item.setText(QStringLiteral("P001"));
    LinkBus published(item, m_bus.address());
    ASSERT_TRUE(published.isPublished()) << logged().toStdString();

    // Service and path are spelled out here, not taken from the published object, so a change to
    // either name fails this test.
    LinkBusClient client(m_bus.address(), QStringLiteral("org.tovra.Link.Corvane"),
                         QStringLiteral("/DdeServerInst/DdeServerInstItem1"));
    ASSERT_TRUE(client.serviceRegistered());
    const QVariantMap props = client.properties();
    ASSERT_FALSE(props.isEmpty()) << client.error().toStdString();
    EXPECT_EQ(props.value(QStringLiteral("ProviderCode")).toString(), "P001");
    EXPECT_EQ(props.value(QStringLiteral("ProviderName")).toString(), "大同文具");
    EXPECT_EQ(props.value(QStringLiteral("Text")).toString(), "P001");
    EXPECT_TRUE(logged().contains("tovra.link: the link item is on the session bus as org.tovra.Link.Corvane"))
        << logged().toStdString();
}

TEST_F(LinkBusTest, EachChangeIsSignalledOnceARepeatNotAtAllAndEveryCloseReachesTheCompanion)
{
    LinkItem item = corvaneItem();
    LinkBus published(item, m_bus.address());
    ASSERT_TRUE(published.isPublished());
    LinkBusClient client(m_bus.address(), published.service(), published.path());
    ASSERT_FALSE(client.properties().isEmpty()) << client.error().toStdString();

    // The eight calls give 2, 0, 2, 2, 0, 3, 1 and 2 entries, twelve together. A repeat gives
    // none, except "Close", which is sent again without TextChanged or PropertiesChanged.
    item.setProvider(QStringLiteral("P002"), QStringLiteral("永豐"));
    item.setProvider(QStringLiteral("P002"), QStringLiteral("永豐"));  // the same again
    item.setProvider(QStringLiteral("P002"), QStringLiteral("永豐餘"));  // the name alone
    item.setText(QStringLiteral("P002"));
    item.setText(QStringLiteral("P002"));
    item.setText(QStringLiteral("Close"));
    item.setText(QStringLiteral("Close"));  // a second press on the close button
    item.setText(QStringLiteral("P003"));  // the last, to know that nothing else is on its way
    // D-Bus keeps the order of signals from one sender, so once this last one is in, a stray
    // signal for an earlier call would already stand in the list.
    ASSERT_TRUE(client.waitFor(QStringLiteral("PropertiesChanged Text=P003"))) << client.heard.join('\n').toStdString();

    // Order counts too: "Close" comes before TextChanged, which comes before PropertiesChanged,
    // and the latter names just the properties that differ.
    const QStringList expected = {
        QStringLiteral("ProviderChanged P002|永豐"),
        QStringLiteral("PropertiesChanged ProviderCode=P002,ProviderName=永豐"),
        QStringLiteral("ProviderChanged P002|永豐餘"),
        QStringLiteral("PropertiesChanged ProviderName=永豐餘"),
        QStringLiteral("TextChanged P002"),
        QStringLiteral("PropertiesChanged Text=P002"),
        QStringLiteral("Close"),
        QStringLiteral("TextChanged Close"),
        QStringLiteral("PropertiesChanged Text=Close"),
        QStringLiteral("Close"),
        QStringLiteral("TextChanged P003"),
        QStringLiteral("PropertiesChanged Text=P003"),
    };
    EXPECT_EQ(client.heard, expected);
    const QVariantMap props = client.properties();
    EXPECT_EQ(props.value(QStringLiteral("ProviderName")).toString(), "永豐餘");
    EXPECT_EQ(props.value(QStringLiteral("Text")).toString(), "P003");
}

TEST_F(LinkBusTest, WithoutABusNothingIsPublishedTheLogSaysWhyAndTheItemWorksOn)
{
    QTemporaryDir nowhere;
    const std::pair<QString, const char*> cases[] = {
        {QString(), "no session bus"},
        {QStringLiteral("unix:path=%1/none").arg(nowhere.path()), "cannot be reached"},
    };
    for (const auto& [address, why] : cases) {
        SCOPED_TRACE(address.toStdString());
        // Both cases run in one test, so without this the second could pass on a line of the
        // first.
        g_logged.clear();
        LinkItem item = corvaneItem();
        QStringList announced;
        QObject::connect(&item, &LinkItem::textChanged, [&](const QString& t) { announced << t; });
        LinkBus published(item, address);
        EXPECT_FALSE(published.isPublished());
        EXPECT_TRUE(logged().contains(QLatin1String(why))) << logged().toStdString();
        EXPECT_TRUE(logged().contains(QLatin1String("org.tovra.Link.Corvane"))) << logged().toStdString();
        item.setProvider(QStringLiteral("P001"), QStringLiteral("大同"));
        item.setText(QStringLiteral("P001"));
        EXPECT_EQ(announced, QStringList{"P001"});
        // The object still mirrors the item though it is not on the bus: the code was set after
        // the constructor had failed to publish.
        EXPECT_EQ(published.providerCode(), "P001");
    }
}

TEST_F(LinkBusTest, ANameAlreadyTakenIsLoggedAndFreedWhenItsHolderGoes)
{
    LinkItem first = corvaneItem();
    LinkItem second = corvaneItem();
    // On the heap, so that the name can be given up halfway while both items live on.
    auto holder = std::make_unique<LinkBus>(first, m_bus.address());
    ASSERT_TRUE(holder->isPublished());
    {
        // The block ends the losing object before the holder is asked again: its destructor must
        // not take away a name it never got.
        LinkBus late(second, m_bus.address());
        EXPECT_FALSE(late.isPublished());
        EXPECT_TRUE(logged().contains(QLatin1String("another program holds the name"))) << logged().toStdString();
    }
    // The holder's name and object still answer as the holder's.
    first.setProvider(QStringLiteral("P001"), QString());
    LinkBusClient client(m_bus.address(), holder->service(), holder->path());
    EXPECT_EQ(client.properties().value(QStringLiteral("ProviderCode")).toString(), "P001");

    // Nothing is awaited between the two lines, so the name has to be free as soon as the holder
    // is destroyed. The item that lost before can be published now.
    holder.reset();
    LinkBus next(second, m_bus.address());
    EXPECT_TRUE(next.isPublished()) << logged().toStdString();
}
