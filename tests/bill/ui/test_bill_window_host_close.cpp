// The host closes the bill window while a command of it waits in one of its own boxes (the host's
// signal handling runs inside the box's loop and calls CloseForm): the box ends with its safe
// answer, the command unwinds without showing another, the settings and the draft are stored,
// and the window goes once the command has ended, its end told to the host once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "bill_window_host.h"
#include "forms/base/command.h"
#include "platform/files/ini_file.h"
#include "plugin/host_link.h"

using namespace tovra;

namespace {

std::vector<int32_t> g_told;
void told(int32_t tag) { g_told.push_back(tag); }

// Every dialog that comes up, by its text, and whether the host had closed the window by then.
class ShownBoxes : public QObject {
public:
    ShownBoxes() { qApp->installEventFilter(this); }
    bool closed = false;
    QStringList before, after;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                (closed ? after : before) << (box ? box->text() : dialog->windowTitle());
            }
        return false;
    }
};

// The first box a command shows and what its answer reads as.
struct FirstBox {
    const char* name;
    std::function<QString(Ui&)> ask;
    const char* answer;  // what the box answered once the host closed the window
};

const FirstBox kFirstBoxes[] = {
    {"a warning",
     [](Ui& ui) {
         ui.warning(QStringLiteral("分倉代號輸入錯誤..!"));
         return QStringLiteral("ok");
     },
     "ok"},
    {"a question",
     [](Ui& ui) {
         return ui.confirm(QStringLiteral("確定要刪除此筆資料嗎?")) ? QStringLiteral("Yes") : QStringLiteral("No");
     },
     "No"},
    {"a prompt",
     [](Ui& ui) {
         const std::optional<QString> typed = ui.prompt(QStringLiteral("單號"), QStringLiteral("請輸入單號"), "2006");
         return typed ? *typed : QStringLiteral("cancelled");
     },
     "cancelled"},
};

struct BillWindowClosedByHost : test::BillWindowHost {
    QMainWindow screen;
    std::unique_ptr<plugin::HostLink> link;
    QPointer<TFormTovraBill> w;  // the window the link made last

    // The newest bill names a department, and its provider closes on the 25th: the header's
    // display has something to read.
    void fill(db::Connection& c) override
    {
        BillWindowHost::fill(c);
        c.execute("update TOVRA_MASTER set DEP_NO = 'D01' where MASTERBILLID = '20061115002'");
        c.execute("update PROVIDER set CLOSE_ACCDATE = '25' where PROVIDER_ID = 'P002'");
    }

    void SetUp() override
    {
        BillWindowHost::SetUp();
        g_told.clear();
        ASSERT_TRUE(QFile::remove(host + "Bill.ini"));
        // The window's own boxes, as a host shows them.
        link = std::make_unique<plugin::HostLink>([this](QWidget* parent) {
            auto* form = new TFormTovraBill(host, parent);
            form->form().setToday([] { return QDate(2006, 11, 20); });
            w = form;
            return form;
        });
        screen.setCentralWidget(new QMdiArea);
        screen.resize(1280, 800);
        screen.show();
    }
    void TearDown() override
    {
        link->closeForm();
        link.reset();
    }

    // What happened while a command of the window showed `first` and then asked once more.
    struct Run {
        QString firstAnswer;
        std::optional<bool> secondAnswer;  // set once the command reached its end
        bool windowThereInside = false;  // right after CloseForm, inside the box's loop
        bool shownInside = true;
        size_t toldInside = 0;
    };
    // Starts the command from the event loop, as a key would; the host closes the window once
    // the first box is up.
    void startCommand(const FirstBox& first, Run& run, ShownBoxes& shown, QTimer& host)
    {
        QTimer::singleShot(0, w, [this, &first, &run] {
            Ui& ui = w->form().ui();
            runCommand(ui, [&] {
                run.firstAnswer = first.ask(ui);
                run.secondAnswer = ui.confirm(QStringLiteral("是否繼續?"));
            });
        });
        QObject::connect(&host, &QTimer::timeout, [this, &run, &shown, &host] {
            if (!qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                return;
            host.stop();
            shown.closed = true;
            link->closeForm();
            run.windowThereInside = !w.isNull();
            run.shownInside = w && w->isVisible();
            run.toldInside = g_told.size();
        });
        host.start(20);
    }
};

TEST_F(BillWindowClosedByHost, InsideABoxOfTheChildWindowItGoesOnceTheCommandUnwound)
{
    for (const FirstBox& first : kFirstBoxes) {
        SCOPED_TRACE(first.name);
        g_told.clear();
        QFile::remove(host + "Bill.ini");
        QDir(host + "Drafts").removeRecursively();
        ASSERT_NE(link->showMdiForm(qApp, &told, 7, &screen), nullptr);
        QCoreApplication::processEvents();
        // A bill being changed, whose draft must survive the host's close.
        QTest::keyClick(w.data(), Qt::Key_F7);
        RecordSet& header = w->form().records().CDS_Instorage;
        ASSERT_EQ(header.state(), DataSetState::Edit);
        ASSERT_TRUE(runCommand(w->form().ui(),
                               [&] { header.field("NOTE").setValue(QStringLiteral("下午到貨"), ChangeOrigin::User); }));

        ShownBoxes shown;
        Run run;
        QTimer hostTimer;
        startCommand(first, run, shown, hostTimer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.secondAnswer && !w; }, 10000))
            << "the command did not unwind, or the window stayed";

        EXPECT_TRUE(run.windowThereInside) << "destroyed under the box";
        EXPECT_FALSE(run.shownInside);
        EXPECT_EQ(run.toldInside, 0u) << "told before it went";
        EXPECT_EQ(run.firstAnswer.toStdString(), first.answer);
        EXPECT_EQ(*run.secondAnswer, false);
        EXPECT_EQ(shown.before.size(), 1) << shown.before.join('|').toStdString();
        EXPECT_EQ(shown.after, QStringList{}) << "asked after the host closed the window";
        EXPECT_EQ(g_told, std::vector<int32_t>{7});
        EXPECT_EQ(link->formTovraBill(), nullptr);
        EXPECT_TRUE(qobject_cast<QMdiArea*>(screen.centralWidget())->subWindowList().isEmpty());
        files::IniFile ini;
        ini.load(host + "Bill.ini");
        EXPECT_FALSE(ini.value("FormTovraBill", "PID_CLASS").isEmpty()) << "the close handler did not run";
        EXPECT_TRUE(QFile::exists(host + "Drafts/A001-FormTovraBill.json")) << "the draft went";
        // Nothing is tracked any more.
        link->closeForm();
        EXPECT_EQ(g_told, std::vector<int32_t>{7});
    }
}

TEST_F(BillWindowClosedByHost, InsideABoxOfTheModalWindowShowFormReturnsAndTheWindowGoes)
{
    // The host procedure of an earlier ShowMdiForm hears of the modal window's end too.
    ASSERT_NE(link->showMdiForm(qApp, &told, 9, &screen), nullptr);
    link->closeForm();
    ASSERT_EQ(g_told, std::vector<int32_t>{9});
    for (const FirstBox& first : kFirstBoxes) {
        SCOPED_TRACE(first.name);
        g_told.clear();
        ShownBoxes shown;
        Run run;
        QTimer hostTimer;
        // The command starts once the modal window runs its loop.
        QTimer::singleShot(0, [&] { startCommand(first, run, shown, hostTimer); });
        // A close that did not reach the window fails the case instead of waiting for ever.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->reject();
            if (w)
                w->close();
        });
        giveUp.start(5000);
        EXPECT_FALSE(link->showForm());
        EXPECT_TRUE(w.isNull()) << "the modal window outlived ShowForm";
        EXPECT_TRUE(run.windowThereInside);
        EXPECT_EQ(run.firstAnswer.toStdString(), first.answer);
        ASSERT_TRUE(run.secondAnswer.has_value()) << "the command did not reach its end";
        EXPECT_EQ(*run.secondAnswer, false);
        EXPECT_EQ(shown.before.size(), 1) << shown.before.join('|').toStdString();
        EXPECT_EQ(shown.after, QStringList{}) << "asked after the host closed the window";
        EXPECT_EQ(g_told, std::vector<int32_t>{9});
        EXPECT_TRUE(QFile::exists(host + "Bill.ini"));
    }
}

// With no box open the window goes within CloseForm, as before.
TEST_F(BillWindowClosedByHost, WithNoBoxOpenTheWindowGoesAtOnce)
{
    ASSERT_NE(link->showMdiForm(qApp, &told, 3, &screen), nullptr);
    QCoreApplication::processEvents();
    link->closeForm();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(g_told, std::vector<int32_t>{3});
}

// Opened by the host, the window is painted before the header's display reads its names, the
// voucher and the provider's closing day; they follow at once after.
TEST_F(BillWindowClosedByHost, TheWindowIsPaintedBeforeTheHeadersLookups)
{
    struct FirstPaint : QObject {
        bool seen = false;
        QString department, closeDay;
        TFormTovraBill* window = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched == window && !seen) {
                seen = true;
                department = window->form().model().bsSkinEdit2;
                closeDay = window->form().model().Label2;
            }
            return false;
        }
    } paint;
    ASSERT_NE(link->showMdiForm(qApp, &told, 1, &screen), nullptr);
    paint.window = w;
    w->installEventFilter(&paint);
    ASSERT_EQ(w->form().records().CDS_Instorage.field("MASTERBILLID").asString(), "20061115002");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->form().model().bsSkinEdit2 == QStringLiteral("門市部"); }, 5000))
        << "the department's name was never shown";
    EXPECT_TRUE(paint.seen);
    EXPECT_EQ(paint.department, "") << "read before the first paint";
    EXPECT_NE(paint.closeDay, "25");
    EXPECT_EQ(w->form().model().Label2, "25");
}

// The display still due when the attachment is gone (the engine ends with the program) reads
// nothing and says nothing.
TEST_F(BillWindowClosedByHost, ADueDisplayWithoutItsAttachmentShowsNothing)
{
    ASSERT_NE(link->showMdiForm(qApp, &told, 1, &screen), nullptr);
    ShownBoxes shown;
    // A box that comes up anyway is answered, so that the case fails instead of waiting.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->reject();
    });
    answer.start(100);
    // The engine ends the window's attachment as it does when the program is stopped.
    const QVariant id = w->form().connections().conn1().selectValue("select current_connection from rdb$database");
    {
        db::Connection other({host + "Data/POSDATA.GDB", {}, {}});
        other.open();
        other.execute("delete from mon$attachments where mon$attachment_id = :id", {{"id", id}});
    }
    QTest::qWait(300);
    EXPECT_EQ(shown.before, QStringList{});
    EXPECT_EQ(w->form().model().bsSkinEdit2, "");
}

}  // namespace
