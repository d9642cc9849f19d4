// Deleting a reconciled bill in the window itself, through the real message boxes: the deletion
// password is typed into a prompt that shows none of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "bill_window_host.h"
#include "platform/files/delete_password.h"

using namespace tovra;

namespace {

struct BillWindowDelete : test::BillWindowHost {
    void addLines(db::Connection& c) override
    {
        BillWindowHost::addLines(c);
        // This payment line names bill 20061115002 as its TRAN_BILLID, which makes the bill count
        // as reconciled and brings up the second question.
        c.execute("insert into PAY_SUB(MASTERBILLID, KEYINTIME, FLAG, TRAN_BILLID, AMT, PATCH_AMT) "
                  "values('PY01', '000001', :F, '20061115002', 80, 80)",
                  {{"F", QStringLiteral("進貨")}});
    }
};

TEST_F(BillWindowDelete, AReconciledBillGoesAfterTwoQuestionsAndTheHiddenPassword)
{
    files::setDeletePassword(host, QStringLiteral("0427"));
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_EQ(text(*w, "bsSkinDBEdit1"), "20061115002");

    // Answers every box the window puts up, as a clerk would, and notes what each showed.
    QStringList questions;
    // Starts as Normal so that the Password check below fails if no prompt ever appears.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString shownWhileTyping;
    QTimer clerk;
    // The boxes run their own event loops inside the F6 key press, so only a timer can reach them
    // while that call is blocked.
    QObject::connect(&clerk, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // QMessageBox is itself a QDialog, so it has to be tried first; the password prompt falls
        // through to the second branch.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            box->button(QMessageBox::Yes)->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            auto* edit = dialog->findChild<QLineEdit*>("promptEdit");
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, "0427");
            echo = edit->echoMode();
            // displayText() gives what is drawn, mask characters included, where text() would give
            // back 0427.
            shownWhileTyping = edit->displayText();
            questions << dialog->windowTitle();
            dialog->accept();
        }
    });
    clerk.start(10);
    // Returns only once the boxes it opened are closed, so the notes are complete when the timer
    // stops.
    QTest::keyClick(w.get(), Qt::Key_F6);
    clerk.stop();

    EXPECT_EQ(questions, (QStringList{"確定刪除該筆資料.  Exit now?", "該單已沖帳,確定刪除..!", "輸入密碼"}));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_FALSE(shownWhileTyping.contains("0427"));
    EXPECT_FALSE(billIds(*w).contains("20061115002"));
    // A second connection sees only committed work, so zero rows here means the delete reached the
    // database.
    db::Connection c({host + "Data/POSDATA.GDB", {}, {}});
    c.open();
    EXPECT_EQ(c.selectValue("select count(*) from TOVRA_MASTER where MASTERBILLID = '20061115002'").toInt(), 0);
    EXPECT_EQ(c.selectValue("select count(*) from TOVRA_SUB where MASTERBILLID = '20061115002'").toInt(), 0);
}

}  // namespace
