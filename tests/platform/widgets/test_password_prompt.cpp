// The deletion password is typed into a prompt that never shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "platform/widgets/qt_ui.h"

using namespace tovra;

namespace {

struct Seen {
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString shown;
    QString title;
};

// Types into the prompt as soon as it is up, notes what it shows, then closes it.
void typeSoon(const QString& typed, bool accept, Seen& seen)
{
    QTimer::singleShot(0, [=, &seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("promptEdit"));
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, typed);
        seen.echo = edit->echoMode();
        seen.shown = edit->displayText();
        seen.title = dialog->windowTitle();
        accept ? dialog->accept() : dialog->reject();
    });
}

TEST(PasswordPrompt, TheTypingIsHiddenAndOnlyOkGivesItBack)
{
    QWidget owner;
    owner.show();
    QtUi ui(&owner);
    Seen seen;
    typeSoon(QStringLiteral("0427"), true, seen);
    EXPECT_EQ(ui.passwordPrompt(QStringLiteral("輸入密碼"), QStringLiteral("****")), QStringLiteral("0427"));
    EXPECT_EQ(seen.echo, QLineEdit::Password);
    EXPECT_FALSE(seen.shown.contains(QStringLiteral("0427")));
    EXPECT_EQ(seen.title, QStringLiteral("輸入密碼"));

    typeSoon(QStringLiteral("0427"), false, seen);
    EXPECT_EQ(ui.passwordPrompt(QStringLiteral("輸入密碼"), QStringLiteral("****")), std::nullopt);
}

}  // namespace
