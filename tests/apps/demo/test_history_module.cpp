// The demo's provider history module: its list on a fresh database, STORYIN.CDS as the bill
// window reads it, and the library as the bill window calls it (ShowSearch).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "demo/history/provider_history.h"
#include "platform/files/ini_file.h"
#include "platform/os/sibling_module.h"
#include "support/test_database.h"

using namespace tovra;

namespace {

// Gives P1 two purchases of H1 and one of a code whose product is not in PRODUCT, and gives P2 one
// row that must stay out of P1's list. H1 is named differently in PRODUCT and in the history, so a
// test can tell which name was taken.
void seed(db::Connection& conn)
{
    const char* const rows[] = {
        "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME) values('H1', '今名一', '瓶')",
        "insert into STORY_IN(PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, UNITNAME, STD_COST, BILL_DATE, QTY) "
        "values('P1', 'H1', 'H1', '舊名一', '瓶', 10, '2024/03/01', 5)",
        "insert into STORY_IN(PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, UNITNAME, STD_COST, BILL_DATE, QTY) "
        "values('P1', 'H1', 'H1', '舊名一', '瓶', 11, '2024/04/01', 7)",
        "insert into STORY_IN(PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, UNITNAME, STD_COST, BILL_DATE, QTY) "
        "values('P1', '4710000000002', 'GONE', '停產品', '包', 3, '2024/05/01', 2)",
        "insert into STORY_IN(PROVIDER_ID, TEMPPRODID, PROD_ID, PROD_NAME, UNITNAME, STD_COST, BILL_DATE, QTY) "
        "values('P2', 'X9', 'X9', '他廠', '個', 1, '2024/06/01', 1)",
    };
    for (const char* sql : rows)
        conn.execute(QString::fromUtf8(sql));
}

}  // namespace

// The two H1 rows fold into one item: the quantities add up, 5 + 7 = 12, while the cost 11 and the
// date come from the later row of 2024/04/01. The other code was last bought on 2024/05/01 and so
// comes first.
TEST(ProviderHistoryModule, OneItemPerCodeOfTheProviderLatestFirst)
{
    test::TestDatabase db(test::projectSchemaPath());
    db::Connection conn = db.connect();
    seed(conn);
    const QList<demo::HistoryItem> items = demo::readProviderHistory(conn, "P1");
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].code, "4710000000002");
    EXPECT_EQ(items[0].name, QStringLiteral("停產品"));  // no product any more: the history's name
    EXPECT_EQ(items[1].code, "H1");
    EXPECT_EQ(items[1].name, QStringLiteral("今名一"));  // the product's name as it is now
    EXPECT_EQ(items[1].lastDate, "2024/04/01");
    EXPECT_EQ(items[1].lastCost, 11);
    EXPECT_EQ(items[1].quantity, 12);
    EXPECT_TRUE(demo::readProviderHistory(conn, "NONE").isEmpty());

    // The ticks match the items by position, so {false, true} ticks H1. The unticked item is
    // written too, with chk "N", and is not dropped.
    const files::DataPacket p = demo::historySelection(items, {false, true});
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_EQ(p.value(0, "chk").toString(), "N");
    EXPECT_EQ(p.value(1, "chk").toString(), "Y");
    EXPECT_EQ(p.value(1, "TEMPPRODID").toString(), "H1");
}

// Sorwel.so in a host folder of its own, called through the sibling-module call: it reads the
// provider from FormSorwel.ini and writes the clerk's ticks into STORYIN.CDS beside itself.
TEST(ProviderHistoryModule, ShowSearchWritesTheTicksBesideTheLibraryAndNothingWhenCancelled)
{
    // Each round builds its own database and folder, so a file written by the accepted round
    // cannot be mistaken for output of the cancelled one.
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        test::TestDatabase db(test::projectSchemaPath());
        {
            // The inner scope closes this connection before the library opens the same database
            // file for itself.
            db::Connection conn = db.connect();
            seed(conn);
        }
        const QString folder = db.folder();
        QFile ini(QDir(folder).filePath("dbconnections.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Tessaly]\nDatabase=" + QFile::encodeName(db.path()) + "\n");
        ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);  // as the README asks
        ini.close();
        // ShowSearch is called without arguments, so the provider has to be left in a file before
        // the call.
        files::IniFile::writeString(QDir(folder).filePath("FormSorwel.ini"), "PUB", "FAC_ID", "P1");
        const QString module = siblingModulePath(folder, "Sorwel");
        // QFile::copy refuses to overwrite, so a library already lying there would make the copy
        // fail.
        QFile::remove(module);
        ASSERT_TRUE(QFile::copy(QStringLiteral(SORWEL_PATH), module));
        const QString out = QDir(folder).filePath("STORYIN.CDS");
        // Starting without the file is what gives the check after cancelling its meaning.
        QFile::remove(out);

        // Stays -1 if no modal window was found, which keeps that case apart from a window with an
        // empty list.
        int listed = -1;
        // The call below blocks until its window closes, so the clicks are queued beforehand and
        // run inside the window's own event loop. Row 1 is H1, since the list shows the latest
        // purchase first. It is ticked in both rounds, so cancelling is tested with a change
        // pending.
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            if (!dlg)
                return;
            auto* list = dlg->findChild<QListWidget*>("historyList");
            listed = list->count();
            list->item(1)->setCheckState(Qt::Checked);
            QTest::mouseClick(dlg->findChild<QPushButton*>(accept ? "okButton" : "cancelButton"), Qt::LeftButton);
        });
        // Closes a window that the queued clicks failed to close, which would otherwise hang the
        // test. It fires once at most, so finding it still active after the call proves that it
        // was not needed.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        watchdog.start(20000);
        const SiblingResult r = callSiblingModule(module, SiblingCall{{"ShowSearch"}, {}});
        EXPECT_TRUE(watchdog.isActive()) << "the window had to be closed by the watchdog";
        EXPECT_EQ(r.called, QStringList{"ShowSearch"});
        EXPECT_EQ(listed, 2);
        if (!accept) {
            EXPECT_FALSE(QFile::exists(out));
            continue;
        }
        // Both listed rows are in the file, and the tick made in the window shows up as "Y" on H1
        // alone.
        const files::DataPacket p = files::readDataPacket(out);
        ASSERT_EQ(p.rows.size(), 2);
        EXPECT_EQ(p.value(0, "chk").toString(), "N");
        EXPECT_EQ(p.value(1, "chk").toString(), "Y");
        EXPECT_EQ(p.value(1, "TEMPPRODID").toString(), "H1");
    }
}
