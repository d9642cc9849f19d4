// The companion program's link item: announced on every change, and on the clipboard as plain
// text plus the Link format naming service, topic and item.
#include "platform/os/link_item.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <functional>
#include <gtest/gtest.h>

using namespace tovra;

TEST(LinkItem, ServiceIsTheHostExecutablesNameCutAtItsFirstDot)
{
    // The folder is left out of account and the name cut at its first dot, so "Corvane.bin.x"
    // gives "Corvane" and not "Corvane.bin".
    const std::pair<const char*, const char*> cases[] = {
        {"C:/ERP/Corvane.exe", "Corvane"},
        {"/opt/erp/Corvane.bin.x", "Corvane"},
        {"/opt/my.erp/Corvane", "Corvane"},  // a dot in a folder name does not count
        {"Corvane", "Corvane"},
    };
    for (const auto& [path, service] : cases)
        EXPECT_EQ(linkServiceName(QString::fromUtf8(path)), QString::fromUtf8(service)) << path;
}

TEST(LinkItem, EverySetTextIsAnnouncedEvenARepeat)
{
    // Repeats pass through the item itself; it is LinkBus that drops a repeated text, and it needs
    // the second "Close" to send it on.
    LinkItem item(QStringLiteral("Corvane"));
    QStringList heard;
    QObject::connect(&item, &LinkItem::textChanged, [&](const QString& t) { heard << t; });
    item.setText(QStringLiteral("P001"));
    item.setText(QStringLiteral("Close"));
    item.setText(QStringLiteral("Close"));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("P001"), QStringLiteral("Close"), QStringLiteral("Close")}));
    EXPECT_EQ(item.text(), QStringLiteral("Close"));
}

TEST(LinkItem, CopyPutsTheTextAndTheLinkOnTheClipboardInPlaceOfWhatWasThere)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership in setMimeData, so nothing here deletes it. The HTML is there
    // to show that a copy replaces the whole content and leaves no older format behind.
    auto* before = new QMimeData;
    before->setHtml(QStringLiteral("<b>the clerk's own</b>"));
    before->setText(QStringLiteral("the clerk's own"));
    clipboard->setMimeData(before);

    LinkItem item(linkServiceName(QStringLiteral("/opt/erp/Corvane.exe")));
    item.setText(QStringLiteral("廠商 P001"));
    item.copyToClipboard(clipboard);

    const QMimeData* now = clipboard->mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), QStringLiteral("廠商 P001"));
    EXPECT_FALSE(now->hasHtml());
    // A zero ends each of the three names and one more ends the list: 7+1, 13+1, 18+1 and 1 make
    // 42 bytes. sizeof counts them all, where a string length would stop at 7.
    static const char link[] = "Corvane\0DdeServerInst\0DdeServerInstItem1\0";  // and the literal's own zero
    EXPECT_EQ(now->data(linkMimeType()), QByteArray(link, sizeof link));
}

TEST(LinkItem, ACopyIsWrittenOnlyWhenItsTextChangedOrTheClipboardHoldsSomethingElse)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is shared by the process and may hold an earlier test's copy. It is emptied
    // before the counter is connected, so this change is not counted.
    clipboard->clear();
    LinkItem item(QStringLiteral("Corvane"));
    int writes = 0;
    QObject::connect(clipboard, &QClipboard::dataChanged, [&] { ++writes; });

    struct Step {
        const char* what;
        std::function<void()> before;
        bool written;
    };
    // The steps build on each other: each starts from the clipboard and text the one before left.
    const Step steps[] = {
        {"first copy", [&] { item.setText(QStringLiteral("P001")); }, true},
        {"the same text again", [&] { item.setText(QStringLiteral("P001")); }, false},
        {"another text", [&] { item.setText(QStringLiteral("P002")); }, true},
        {"the clerk copied something of their own", [&] { clipboard->setText(QStringLiteral("mine")); }, true},
        {"nothing changed since", [] {}, false},
        {"the clipboard was emptied", [&] { clipboard->clear(); }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.before();
        // Taken after the step's own change, because setText and clear on the clipboard raise
        // dataChanged as well; the difference is the writes of the copy alone.
        const int before = writes;
        EXPECT_EQ(item.copyToClipboard(clipboard), s.written);
        EXPECT_EQ(writes - before, s.written ? 1 : 0);
        EXPECT_EQ(clipboard->text(), item.text());
        EXPECT_TRUE(clipboard->mimeData()->hasFormat(linkMimeType()));
    }
}

TEST(LinkItem, TheProviderIsAnnouncedOnlyWhenItChanges)
{
    LinkItem item(QStringLiteral("Corvane"));
    QStringList heard;
    QObject::connect(&item, &LinkItem::providerChanged,
                     [&](const QString& code, const QString& name) { heard << code + QLatin1Char('|') + name; });
    item.setProvider(QStringLiteral("P001"), QStringLiteral("大同"));
    item.setProvider(QStringLiteral("P001"), QStringLiteral("大同"));
    // Code and name are compared together, so a new name under the same code is announced.
    item.setProvider(QStringLiteral("P001"), QStringLiteral("大同文具"));
    item.setProvider(QString(), QString());  // no bill any more
    EXPECT_EQ(heard, (QStringList{"P001|大同", "P001|大同文具", "|"}));
    EXPECT_EQ(item.text(), "");  // the text is the companion's message, set apart
}
