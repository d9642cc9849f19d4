// The demo companion following a bill window's link item on a bus of the test's own: before the
// window is there, while the clerk moves through bills, at the close button, and after the
// window went.
#include "demo/companion/companion_link.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <gtest/gtest.h>
#include <memory>

#include "platform/os/link_bus.h"
#include "platform/os/link_item.h"
#include "support/session_bus.h"

using tovra::LinkBus;
using tovra::LinkItem;
using tovra::demo::CompanionLink;

namespace {

// Runs the event loop until pred holds or five seconds have passed. Both ends of the bus live in
// this one thread, so a plain sleep would leave their messages undelivered.
template <typename Pred> bool eventually(Pred pred)
{
    const QDeadlineTimer deadline(5000);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Asked once more after the loop, so that a condition met just as the time ran out still
    // counts.
    return pred();
}

// The member order matters: companionBus connects to the address of bus, which must therefore be
// running first. The destructor drops the named connection while the bus is still there. Without
// that, the next test asking for "companion" would be handed the old connection to a bus that has
// gone.
struct Desktop {
    tovra::testing::PrivateSessionBus bus;
    QDBusConnection companionBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("companion"));
    LinkItem item{QStringLiteral("tovra-host")};
    ~Desktop() { QDBusConnection::disconnectFromBus(QStringLiteral("companion")); }
};

}  // namespace

TEST(Companion, FollowsTheProviderFromAWindowThatCameLaterUntilItGoes)
{
    Desktop d;
    CompanionLink link(d.companionBus, tovra::linkBusService(QStringLiteral("tovra-host")));
    EXPECT_EQ(link.service(), "org.tovra.Link.tovra_host");
    QCoreApplication::processEvents();
    EXPECT_FALSE(link.isLinked());
    EXPECT_TRUE(link.statusText().contains("等待進貨作業"));

    // The provider is set before the window is published, so the link must pick up the state it
    // finds on linking as well as later changes.
    d.item.setProvider(QStringLiteral("P001"), QStringLiteral("大同文具"));
    auto window = std::make_unique<LinkBus>(d.item, d.bus.address());
    ASSERT_TRUE(window->isPublished());
    ASSERT_TRUE(eventually([&] { return link.isLinked() && link.providerCode() == "P001"; }));
    EXPECT_EQ(link.providerName(), "大同文具");

    d.item.setProvider(QStringLiteral("P002"), QStringLiteral("永豐"));  // the clerk went to the next bill
    ASSERT_TRUE(eventually([&] { return link.providerCode() == "P002"; }));
    EXPECT_EQ(link.providerName(), "永豐");

    d.item.setText(QStringLiteral("Close"));
    ASSERT_TRUE(eventually([&] { return link.windowClosing(); }));
    EXPECT_EQ(link.statusText(), "進貨作業正在關閉");
    EXPECT_EQ(link.providerCode(), "P002");  // the provider stays until the window is gone

    // Only the bus object goes here. The item in Desktop lives on and still holds P002, so the
    // empty code has to come from the link clearing its own copy.
    window.reset();
    ASSERT_TRUE(eventually([&] { return !link.isLinked(); }));
    EXPECT_EQ(link.providerCode(), "");
}

// Here the window is published before the link is made, the reverse of the order in the test
// above.
TEST(Companion, ANewProviderAfterTheCloseButtonMeansTheClerkStayed)
{
    Desktop d;
    LinkBus window(d.item, d.bus.address());
    CompanionLink link(d.companionBus, window.service());
    ASSERT_TRUE(eventually([&] { return link.isLinked(); }));
    d.item.setText(QStringLiteral("Close"));
    ASSERT_TRUE(eventually([&] { return link.windowClosing(); }));
    d.item.setProvider(QStringLiteral("P003"), QStringLiteral("三商"));
    ASSERT_TRUE(eventually([&] { return link.providerCode() == "P003"; }));
    EXPECT_FALSE(link.windowClosing());
    EXPECT_EQ(link.statusText(), "已連結進貨作業");
}

TEST(Companion, WithoutABusItSaysSo)
{
    // A QDBusConnection made from a name that was never opened is a disconnected one, which stands
    // in for a session with no bus.
    CompanionLink link(QDBusConnection(QString()), QStringLiteral("org.tovra.Link.tovra_host"));
    EXPECT_FALSE(link.isLinked());
    EXPECT_EQ(link.statusText(), "沒有工作階段匯流排，無法連結進貨作業");
}
