#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <gtest/gtest.h>

#include "plugin/host_link.h"

namespace {

TEST(HostLink, UnloadPutsTheModuleObjectsBack)
{
    QObject* own = QCoreApplication::instance();
    tovra::plugin::HostLink link([](QWidget* parent) { return new QWidget(parent); });
    QObject hostApp;
    QMainWindow hostScreen;
    hostScreen.setCentralWidget(new QMdiArea);
    link.showMdiForm(&hostApp, nullptr, 9, &hostScreen);
    EXPECT_EQ(link.application(), &hostApp);
    EXPECT_EQ(link.screen(), &hostScreen);
    EXPECT_EQ(link.hostTag(), 9);
    link.restoreModuleObjects();
    EXPECT_EQ(link.application(), own);
    EXPECT_EQ(link.screen(), nullptr);
    // The notify and the tag stay until the next ShowMdiForm.
    EXPECT_EQ(link.hostTag(), 9);
}

}  // namespace
