// The month's reports from the bill window: Ctrl+M shows the month's summary, which follows
// the month menu; the month menu's exports write the file the save dialog names, read back by
// a spreadsheet library; the summary page is written as a PDF.
#include <QApplication>
#include <QBarSet>
#include <QChartView>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "bill/read_back.h"
#include "bill/ui/bill_window_host.h"
#include "bill/ui/month_summary_window.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

// November 2006 with totals and two providers; October with one bill.
struct MonthSummaryWindowTest : test::BillWindowHost {
    ScriptedUi ui;
    std::unique_ptr<TFormTovraBill> w;
    QTemporaryDir out;

    void fill(db::Connection& c) override
    {
        test::BillWindowHost::fill(c);
        for (auto [id, money, name] : {std::tuple{"20061115002", 1500.0, "永豐商行"},
                                       {"20061101001", 300.0, "大同供應商"},
                                       {"20061115001", 250.5, "大同供應商"},
                                       {"20061031001", 99.0, "大同供應商"}})
            c.execute("update TOVRA_MASTER set TOTAL_MONEY = :M, TOTAL_AMT = :M, TOTAL_TAX = 0, PROVIDER_NAME = :N "
                      "where MASTERBILLID = :ID",
                      {{"M", money}, {"N", QString::fromUtf8(name)}, {"ID", QString::fromLatin1(id)}});
    }

    void openShown()
    {
        w = open(&ui);
        w->resize(1200, 760);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    MonthSummaryWindow* summary() { return w->findChild<MonthSummaryWindow*>(); }
    // An item of the month menu or of its export submenu, as the menu shows it.
    QAction* item(const char* name)
    {
        auto* menu = child<QMenu>(*w, "bsSkinPopupMenu2");
        QList<QAction*> items = menu ? menu->actions() : QList<QAction*>();
        if (auto* exports = child<QMenu>(*w, "ExportMenu"))
            items += exports->actions();
        for (QAction* a : items)
            if (a->objectName() == QLatin1String(name))
                return a;
        ADD_FAILURE() << name << " is in no menu";
        return nullptr;
    }
    QString shown(const char* name) { return summary()->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    // The save dialog, once it is up: the file typed into it and saved. Its title is kept.
    QString dialogTitle;
    void answerFileDialog(const QString& path)
    {
        QTimer::singleShot(0, w.get(), [this, path] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            dialogTitle = d->windowTitle();
            d->selectFile(path);
            // As the clerk's Enter on the save button.
            QMetaObject::invokeMethod(d, "accept");
        });
    }
};

TEST_F(MonthSummaryWindowTest, CtrlMShowsTheMonthsSummaryAndItFollowsTheMonthMenu)
{
    openShown();
    QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_NE(summary(), nullptr);
    EXPECT_TRUE(summary()->isVisible());
    EXPECT_EQ(shown("SummaryTitle"), QStringLiteral("進貨月報　2006/11"));
    EXPECT_EQ(shown("SummaryBills"), QStringLiteral("3"));
    EXPECT_EQ(shown("SummaryLines"), QStringLiteral("2"));
    EXPECT_EQ(shown("SummaryMoney"), QStringLiteral("2,051"));
    auto* providers = summary()->findChild<QTableWidget*>(QStringLiteral("SummaryProviders"));
    ASSERT_EQ(providers->rowCount(), 2);
    EXPECT_EQ(providers->item(0, 1)->text(), QStringLiteral("永豐商行"));
    EXPECT_EQ(providers->item(0, 4)->text(), QStringLiteral("1,500"));
    EXPECT_EQ(providers->item(1, 2)->text(), QStringLiteral("2"));
    // The chart: a bar for every day of November, stacked by the two providers.
    auto* chart = summary()->findChild<QChartView*>(QStringLiteral("SummaryChart"));
    ASSERT_EQ(chart->chart()->series().size(), 1);
    auto* bars = qobject_cast<QStackedBarSeries*>(chart->chart()->series().first());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets().first()->count(), 30);
    // In ten thousands, the chart's unit.
    EXPECT_DOUBLE_EQ(bars->barSets().first()->at(14) * 10000, 1500);

    w->form().command(QStringLiteral("N101"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown("SummaryTitle"), QStringLiteral("進貨月報　2006/10"));
    EXPECT_EQ(shown("SummaryBills"), QStringLiteral("1"));
    EXPECT_EQ(shown("SummaryMoney"), QStringLiteral("99"));
}

TEST_F(MonthSummaryWindowTest, TheMenusExportWritesTheFileTheSaveDialogNames)
{
    openShown();
    QAction* exportList = item("ExportBillList");
    ASSERT_NE(exportList, nullptr);
    // A name typed without a suffix is a workbook.
    answerFileDialog(out.filePath(QStringLiteral("十一月")));
    exportList->trigger();
    EXPECT_EQ(dialogTitle, QStringLiteral("匯出單據清單"));
    const QJsonArray rows = test::rowsOf(test::readBack(out.filePath(QStringLiteral("十一月.xlsx"))));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(test::cellText(rows, 0, 3), QStringLiteral("廠商名稱"));
    EXPECT_EQ(test::cellText(rows, 1, 0), QStringLiteral("20061115002"));
    EXPECT_EQ(test::cellText(rows, 1, 3), QStringLiteral("永豐商行"));
    EXPECT_EQ(test::cellType(rows, 1, 12), QStringLiteral("n"));

    answerFileDialog(out.filePath(QStringLiteral("明細.csv")));
    item("ExportBillLines")->trigger();
    const QJsonObject csv = test::readBack(out.filePath(QStringLiteral("明細.csv")));
    EXPECT_TRUE(csv.value(QStringLiteral("bom")).toBool());
    EXPECT_EQ(test::rowsOf(csv).size(), 3);
    EXPECT_EQ(ui.texts().last(),
              QStringLiteral("已匯出 2 筆資料到「%1」。")
                  .arg(QDir::toNativeSeparators(out.filePath(QStringLiteral("明細.csv")))));
}

TEST_F(MonthSummaryWindowTest, TheSummaryPageIsWrittenAsAPdf)
{
    openShown();
    item("MonthSummary")->trigger();
    ASSERT_NE(summary(), nullptr);
    const QString path = out.filePath(QStringLiteral("月報.pdf"));
    answerFileDialog(path);
    summary()->findChild<QPushButton*>(QStringLiteral("SummaryPdf"))->click();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 10000);
}

}  // namespace
