// The demo's product module: its rules on a fresh database, and the library as the bill window
// calls it (ShowForm2, then GetNewID) through the sibling-module call.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "demo/product/new_product.h"
#include "platform/db/statement.h"
#include "platform/files/big5.h"
#include "platform/os/sibling_module.h"
#include "support/test_database.h"

using namespace tovra;

namespace {

const SiblingCall kProductModule{{QStringLiteral("ShowForm2")}, QStringLiteral("GetNewID")};

// The host folder of a test: its database, its connection settings and a copy of the module.
struct HostFolder {
    HostFolder() : db(test::projectSchemaPath())
    {
        QFile ini(QDir(db.folder()).filePath("dbconnections.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Tessaly]\nDatabase=" + QFile::encodeName(db.path()) + "\n");
        ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);  // as the README asks
        ini.close();
        module = siblingModulePath(db.folder(), QStringLiteral("Mirelo"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(MIRELO_PATH), module));
    }
    test::TestDatabase db;
    QString module;
};

// Fills the module's form as a clerk would once it is up, then presses the button named.
void answerForm(const QString& name, const QString& cost, const QString& button, QString* seenCode,
                QString* problem = nullptr)
{
    QTimer::singleShot(0, [=] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form)
            return;
        *seenCode = form->findChild<QLineEdit*>("PROD_ID")->text();
        form->findChild<QLineEdit*>("PROD_NAME")->setText(name);
        form->findChild<QLineEdit*>("STD_COST")->setText(cost);
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == button)
                QTest::mouseClick(b, Qt::LeftButton);
        if (problem) {
            *problem = form->findChild<QLabel*>("problem")->text();
            form->close();  // a refused entry keeps the form open: the clerk gives up
        }
    });
}

}  // namespace

TEST(NewProduct, TheClipboardCodeLosesItsMark)
{
    const struct {
        const char* text;
        const char* code;
    } cases[] = {{"4710000000999*", "4710000000999"}, {"A1001", "A1001"}, {" B2* ", "B2"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(demo::codeFromClipboard(QString::fromUtf8(c.text)), QString::fromUtf8(c.code)) << c.text;
}

TEST(NewProduct, AnEntryThatCannotBeStoredIsRefusedWithItsReason)
{
    test::TestDatabase db(test::projectSchemaPath());
    db::Connection conn = db.connect();
    demo::insertNewProduct(conn, {"N001", "已有商品", "個", "5"}, "2026/12/23");
    const struct {
        demo::NewProduct p;
        const char* reason;
    } cases[] = {
        {{"", "名稱", "個", "1"}, "請輸入商品編號。"},
        {{" N2", "名稱", "個", "1"}, "商品編號的前後不可有空白。"},
        {{"N2", " ", "個", "1"}, "請輸入商品名稱。"},
        {{"N2", "名稱", "", "1"}, "請輸入單位。"},
        {{"N2", QString(26, QChar(0x540D)), "個", "1"}, "商品名稱最多 50 個位元組（中文字一字 2 個）。"},
        {{"N2", "名稱①", "個", "1"}, "商品名稱含有 Big5 無法儲存的字元。"},
        {{"N2", "名稱", "個", "abc"}, "進價須為 0 或以上的數字。"},
        {{"N2", "名稱", "個", "-1"}, "進價須為 0 或以上的數字。"},
        {{"N001", "名稱", "個", "1"}, "商品編號「N001」已經存在。"},
        {{"N2", "名稱", "個", "12.5"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(demo::checkNewProduct(conn, c.p), QString::fromUtf8(c.reason)) << c.p.id.toStdString();
}

TEST(MireloLibrary, AStoredProductHandsItsCodeBackAndIsInTheDatabase)
{
    HostFolder host;
    QApplication::clipboard()->setText(QStringLiteral("4710000000999*"));  // as the bill window leaves it
    QString seenCode;
    answerForm(QStringLiteral("新品試賣"), QStringLiteral("12.5"), QStringLiteral("儲存"), &seenCode);
    const SiblingResult r = callSiblingModule(host.module, kProductModule);
    EXPECT_EQ(seenCode, QStringLiteral("4710000000999"));
    ASSERT_TRUE(r.text.has_value());
    EXPECT_EQ(files::fromBig5(*r.text), QStringLiteral("4710000000999"));

    db::Connection conn = host.db.connect();
    db::Statement s = conn.prepare(
        "select PROD_NAME, UNITNAME, IN_PACK, STD_COST, U_DIS from PRODUCT where PROD_ID = ?");
    s.bind(0, QStringLiteral("4710000000999"));
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toString(), QStringLiteral("新品試賣"));
    EXPECT_EQ(s.value(1).toString(), QStringLiteral("個"));
    EXPECT_EQ(s.value(2).toString(), QStringLiteral("個"));
    EXPECT_EQ(s.value(3).toDouble(), 12.5);
    EXPECT_EQ(s.value(4).toDouble(), 100);
}

TEST(MireloLibrary, CancelledOrRefusedTheModuleHandsBackAnEmptyCode)
{
    HostFolder host;
    QApplication::clipboard()->setText(QStringLiteral("X9*"));
    QString seenCode;
    answerForm(QStringLiteral("不存"), QStringLiteral("1"), QStringLiteral("取消"), &seenCode);
    SiblingResult r = callSiblingModule(host.module, kProductModule);
    ASSERT_TRUE(r.text.has_value());
    EXPECT_TRUE(r.text->isEmpty());

    QString problem;
    answerForm(QStringLiteral("價錯"), QStringLiteral("十元"), QStringLiteral("儲存"), &seenCode, &problem);
    r = callSiblingModule(host.module, kProductModule);
    EXPECT_EQ(problem, QStringLiteral("進價須為 0 或以上的數字。"));
    ASSERT_TRUE(r.text.has_value());
    EXPECT_TRUE(r.text->isEmpty());
    db::Connection conn = host.db.connect();
    EXPECT_FALSE(conn.selectValue("select count(*) from PRODUCT where PROD_ID = 'X9'").toInt());
}
