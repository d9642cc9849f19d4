// The demo's provider module: its rules on a fresh database, and the library as the bill window
// calls it (ShowForm2, then GetNewID) through the sibling-module call.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "demo/provider/new_provider.h"
#include "platform/db/statement.h"
#include "platform/files/big5.h"
#include "platform/os/sibling_module.h"
#include "support/test_database.h"

using namespace tovra;

namespace {

const SiblingCall kProviderModule{{QStringLiteral("ShowForm2")}, QStringLiteral("GetNewID")};

// The host folder of a test: its database, its connection settings, the clerk and a copy of
// the module.
struct HostFolder {
    HostFolder() : db(test::projectSchemaPath())
    {
        QFile ini(QDir(db.folder()).filePath("dbconnections.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Tessaly]\nDatabase=" + QFile::encodeName(db.path()) + "\n");
        ini.close();
        ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);  // as the README asks
        QFile corvane(QDir(db.folder()).filePath("Corvane.ini"));
        EXPECT_TRUE(corvane.open(QIODevice::WriteOnly));
        corvane.write("[privite]\r\nuserid=A001\r\n");
        corvane.close();
        module = siblingModulePath(db.folder(), QStringLiteral("Quenda"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QUENDA_PATH), module));
    }
    test::TestDatabase db;
    QString module;
};

// Fills the module's form as a clerk would once it is up, then presses the button named; with
// problem, reads the refusal and gives up.
void answerForm(const demo::NewProvider& p, const QString& button, QString* problem = nullptr)
{
    QTimer::singleShot(0, [=] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form)
            return;
        form->findChild<QLineEdit*>("PROVIDER_ID")->setText(p.id);
        form->findChild<QLineEdit*>("PROVIDER_NAME")->setText(p.name);
        form->findChild<QComboBox*>("Tax_Kind")->setCurrentIndex(p.taxKind.toInt());
        form->findChild<QComboBox*>("PRICE_FLAG")->setCurrentIndex(p.priceFlag.toInt());
        form->findChild<QLineEdit*>("close_accdate")->setText(p.closeDay);
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == button)
                QTest::mouseClick(b, Qt::LeftButton);
        if (problem) {
            *problem = form->findChild<QLabel*>("problem")->text();
            form->close();
        }
    });
}

}  // namespace

TEST(NewProvider, AnEntryThatCannotBeStoredIsRefusedWithItsReason)
{
    test::TestDatabase db(test::projectSchemaPath());
    db::Connection conn = db.connect();
    demo::insertNewProvider(conn, {"P001", "已有廠商", "0", "0", "25"}, "2026/12/23", "A001");
    const struct {
        demo::NewProvider p;
        const char* reason;
    } cases[] = {
        {{"", "名稱", "0", "0", "31"}, "請輸入廠商編號。"},
        {{" P2", "名稱", "0", "0", "31"}, "廠商編號的前後不可有空白。"},
        {{"p2", "名稱", "0", "0", "31"}, "廠商編號請用大寫。"},
        {{"P2", " ", "0", "0", "31"}, "請輸入廠商名稱。"},
        {{"P12345678901", "名稱", "0", "0", "31"}, "廠商編號最多 10 個位元組（中文字一字 2 個）。"},
        {{"P2", QString(26, QChar(0x540D)), "0", "0", "31"}, "廠商名稱最多 50 個位元組（中文字一字 2 個）。"},
        {{"P2", "名稱①", "0", "0", "31"}, "廠商名稱含有 Big5 無法儲存的字元。"},
        {{"P2", "名稱", "3", "0", "31"}, "請選擇稅別。"},
        {{"P2", "名稱", "0", "4", "31"}, "請選擇價格取用。"},
        {{"P2", "名稱", "0", "0", "0"}, "結帳日須為 1 到 31。"},
        {{"P2", "名稱", "0", "0", "32"}, "結帳日須為 1 到 31。"},
        {{"P001", "名稱", "0", "0", "31"}, "廠商編號「P001」已經存在。"},
        {{"P2", "名稱", "2", "3", "5"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(demo::checkNewProvider(conn, c.p), QString::fromUtf8(c.reason)) << c.p.id.toStdString();
}

TEST(QuendaLibrary, AStoredProviderHandsItsCodeBackAndTheBillFindsItsTerms)
{
    HostFolder host;
    answerForm({"P900", "新進廠商", "1", "2", "20"}, QStringLiteral("儲存"));
    const SiblingResult r = callSiblingModule(host.module, kProviderModule);
    EXPECT_EQ(r.called.join(",").toStdString(), "ShowForm2,GetNewID");
    ASSERT_TRUE(r.text.has_value());
    EXPECT_EQ(files::fromBig5(*r.text), QStringLiteral("P900"));

    // What the bill's provider rule reads of it.
    db::Connection conn = host.db.connect();
    db::Statement s = conn.prepare("select PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, "
                                   "PROVIDER_IDAC, CHG_USER from PROVIDER where PROVIDER_ID = ?");
    s.bind(0, QStringLiteral("P900"));
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toString(), QStringLiteral("新進廠商"));
    EXPECT_EQ(s.value(1).toString(), QStringLiteral("1"));
    EXPECT_EQ(s.value(2).toString(), QStringLiteral("2"));
    EXPECT_EQ(s.value(3).toDouble(), 100);
    EXPECT_EQ(s.value(4).toString(), QStringLiteral("False"));
    EXPECT_EQ(s.value(5).toString(), QStringLiteral("20"));
    EXPECT_EQ(s.value(6).toString(), QStringLiteral("P900"));
    EXPECT_EQ(s.value(7).toString(), QStringLiteral("A001"));
}

TEST(QuendaLibrary, CancelledOrRefusedTheModuleHandsBackAnEmptyCode)
{
    HostFolder host;
    answerForm({"P901", "不存", "0", "0", "31"}, QStringLiteral("取消"));
    SiblingResult r = callSiblingModule(host.module, kProviderModule);
    ASSERT_TRUE(r.text.has_value());
    EXPECT_TRUE(r.text->isEmpty());

    QString problem;
    answerForm({"P902", "日錯", "0", "0", "40"}, QStringLiteral("儲存"), &problem);
    r = callSiblingModule(host.module, kProviderModule);
    EXPECT_EQ(problem, QStringLiteral("結帳日須為 1 到 31。"));
    ASSERT_TRUE(r.text.has_value());
    EXPECT_TRUE(r.text->isEmpty());
    db::Connection conn = host.db.connect();
    EXPECT_EQ(conn.selectValue("select count(*) from PROVIDER").toInt(), 0);
}
