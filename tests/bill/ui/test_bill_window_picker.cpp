// The product picker "單品查詢" from the code cell's button of the line grid, by mouse and keys:
// one click opens the picker once, and one confirmation adds a line per collected code, once.
// Without the repeated-product check (INPDLINE 0) nothing merges lines, so a picker opened a
// second time by a second handler of the menu item would show as the same lines twice.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "bill_window_host.h"
#include "dialogs/ui/multi_lookup_dialog_window.h"
#include "platform/files/data_packet.h"
#include "platform/widgets/db_grid.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

struct BillWindowPicker : test::BillWindowHost {
    ScriptedUi ui;
    std::unique_ptr<TFormTovraBill> w;
    DbGrid* grid = nullptr;
    QString provider;
    std::vector<test::DemoCode> codes;

    void SetUp() override
    {
        BillWindowHost::SetUp();
        if (HasFatalFailure())
            return;
        const QString corvane = host + QStringLiteral("Corvane.dat");
        files::DataPacket settings = files::readDataPacket(corvane);
        settings.setValue(0, QStringLiteral("INPDLINE"), QStringLiteral("0"));
        files::writeDataPacket(corvane, settings);
    }

    void fill(db::Connection& c) override
    {
        c.runScript(qEnvironmentVariable("TOVRA_SOURCE_DIR") + "/db/seed_demo.sql");
        codes = test::buyableDemoCodes(c, 2, provider);
        ASSERT_EQ(codes.size(), 2u);
    }

    RecordSet& lines() { return w->form().records().CDS_InstorageSub; }
    QStringList lineCodes()
    {
        QStringList out;
        for (int row = 0; row < lines().rowCount(); ++row)
            out << lines().valueAt(row, lines().fieldIndex(QStringLiteral("TEMPPRODID"))).toString();
        return out;
    }

    // A new bill of the provider, its first line's code cell open.
    void newBillWithOpenCodeCell()
    {
        w = open(&ui);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = child<DbGrid>(*w, "bsSkinDBGrid1");
        ASSERT_NE(grid, nullptr);
        QTest::keyClick(w.get(), Qt::Key_F5);
        RecordSet& header = w->form().records().CDS_Instorage;
        ASSERT_EQ(header.state(), DataSetState::Insert) << ui.texts().join("|").toStdString();
        header.setValue(QStringLiteral("PROVIDER_ID"), provider);
        header.setValue(QStringLiteral("STOCK_ID"), QStringLiteral("A01"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        ASSERT_EQ(lines().rowCount(), 1);
        ASSERT_TRUE(grid->isEditingCell());
        ASSERT_EQ(grid->currentIndex().data(RecordSetModel::FieldNameRole).toString(), "TEMPPRODID");
    }
};

TEST_F(BillWindowPicker, OneClickOpensThePickerOnceAndOneConfirmationAddsItsLinesOnce)
{
    newBillWithOpenCodeCell();
    if (HasFatalFailure())
        return;

    // Each picker that opens is counted and driven as the clerk would: the first code found by
    // typing it and collected by Enter, then the second, then F3. One that stays open after
    // that is closed, so that a failure does not hang the run.
    int pickers = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* picker = qobject_cast<dialogs::TFrmgetdataMuti*>(QApplication::activeModalWidget());
        if (!picker)
            return;
        if (picker->property("driven").toBool()) {
            const int waited = picker->property("waited").toInt() + 1;
            picker->setProperty("waited", waited);
            if (waited > 100) {
                ADD_FAILURE() << "the picker stayed open after F3";
                picker->reject();
            }
            return;
        }
        // Its keys (F3 among them) reach it once it is the active window.
        if (!picker->isActiveWindow()) {
            picker->activateWindow();
            return;
        }
        picker->setProperty("driven", true);
        ++pickers;
        auto* typeAhead = picker->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
        if (!typeAhead) {
            ADD_FAILURE() << "the picker has no type-ahead box";
            picker->reject();
            return;
        }
        for (const test::DemoCode& code : codes) {
            typeAhead->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(typeAhead, code.prodId);
            picker->grid()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(picker->grid(), Qt::Key_Return);
        }
        QTest::keyClick(picker->grid(), Qt::Key_F3);
    });
    driver.start();

    // The code cell's button shows the code menu; its first item is the picker.
    auto* button = grid->viewport()->findChild<QToolButton*>(QStringLiteral("ellipsis"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    auto* codeMenu = child<QMenu>(*w, "bsSkinPopupMenuCode");
    ASSERT_NE(codeMenu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(codeMenu));
    auto* item = child<QAction>(*w, "MenuItem1");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->text(), QStringLiteral("單品查詢"));
    QTest::mouseClick(codeMenu, Qt::LeftButton, Qt::NoModifier, codeMenu->actionGeometry(item).center());
    // The click returns when every picker it opened has gone; a second would have had its turn.
    QTest::qWait(100);
    driver.stop();

    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(lineCodes().join(' ').toStdString(), (codes[0].prodId + ' ' + codes[1].prodId).toStdString());
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
}

}  // namespace
