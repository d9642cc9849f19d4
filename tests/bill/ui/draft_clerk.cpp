// A clerk entering a bill in the bill window, opened in an MDI area through the host link as the
// host opens it, until the process is killed; or the next start that brings the bill back.
//
//   draft_clerk HOST enter SEED PROVIDER CODE,CODE,... [TYPING_AFTER]
//       F5, the provider, then one line after another at a scanner's pace, each code once: prints
//       "posted CODE QTY" once a line is stored. With TYPING_AFTER, that many lines are posted,
//       then one more is typed and left open ("typing CODE QTY"); a SIGTERM or SIGINT then closes
//       the window for the host (its CloseForm) and the program ends.
//   draft_clerk HOST restore
//       Starts the window, answers Yes to bringing the bill back, prints "state new|edit|none"
//       and "line CODE QTY" for each line in memory, then cancels the bill (F9) and ends.
// Whatever the window says goes to standard error; a question nobody expected ends the program.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "bill/bill_form.h"
#include "bill/ui/form_tovra_bill.h"
#include "forms/base/command.h"
#include "plugin/host_link.h"
#include "quit_on_signal.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

void say(const char* line, const QString& code, double qty)
{
    std::printf("%s %s %g\n", line, qPrintable(code), qty);
    std::fflush(stdout);
}

void tellWhatWasSaid(const ScriptedUi& ui)
{
    for (const QString& t : ui.texts())
        std::fprintf(stderr, "ui: %s\n", qPrintable(t));
}

class Clerk {
public:
    Clerk(bill::BillForm& form, ScriptedUi& ui, quint32 seed, QStringList codes, int typingAfter)
        : m_form(form)
        , m_ui(ui)
        , m_rnd(seed)
        , m_codes(std::move(codes))
        , m_typingAfter(typingAfter)
    {
    }

    void next()
    {
        RecordSet& lines = m_form.records().CDS_InstorageSub;
        const int i = m_posted;
        if (i >= m_codes.size())
            return;
        const QString code = m_codes[i];
        const double qty = i + 1;
        const bool typingOnly = m_typingAfter >= 0 && i == m_typingAfter;
        const bool ok = runCommand(m_ui, [&] {
            lines.append();
            lines.field(QStringLiteral("TEMPPRODID")).setValue(code, ChangeOrigin::User);
            lines.field(QStringLiteral("V_QTY")).setValue(qty, ChangeOrigin::User);
            if (!typingOnly)
                lines.post();
        });
        if (!ok) {
            tellWhatWasSaid(m_ui);
            QCoreApplication::exit(4);
            return;
        }
        if (typingOnly) {
            say("typing", code, qty);
            return;
        }
        ++m_posted;
        say("posted", code, qty);
        QTimer::singleShot(int(m_rnd.bounded(5, 25)), [this] { next(); });
    }

private:
    bill::BillForm& m_form;
    ScriptedUi& m_ui;
    QRandomGenerator m_rnd;
    QStringList m_codes;
    int m_typingAfter;
    int m_posted = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args[2] == "enter" && args.size() < 6)) {
        std::fputs("usage: draft_clerk HOST enter SEED PROVIDER CODES [TYPING_AFTER] | HOST restore\n", stderr);
        return 2;
    }
    const QString host = args[1];
    const bool restore = args[2] == "restore";
    ScriptedUi ui;
    if (restore)
        ui.answer(true);
    QMainWindow screen;
    auto* area = new QMdiArea;
    screen.setCentralWidget(area);
    screen.resize(1280, 800);
    screen.show();
    plugin::HostLink link([&](QWidget* parent) {
        auto* w = new TFormTovraBill(host, ui, parent);
        w->form().setToday([] { return QDate(2006, 11, 20); });
        return w;
    });
    auto* window = qobject_cast<TFormTovraBill*>(link.showMdiForm(qApp, nullptr, 1, &screen));
    if (!window) {
        tellWhatWasSaid(ui);
        return 3;
    }
    bill::BillForm& form = window->form();

    if (restore) {
        tellWhatWasSaid(ui);
        RecordSet& h = form.records().CDS_Instorage;
        RecordSet& lines = form.records().CDS_InstorageSub;
        const char* state = h.state() == DataSetState::Insert ? "new"
            : h.state() == DataSetState::Edit                 ? "edit"
                                                              : "none";
        std::printf("state %s\n", state);
        for (int r = 0; r < lines.rowCount(); ++r)
            say("line", lines.valueAt(r, lines.fieldIndex(QStringLiteral("PROD_BARCODE"))).toString(),
                lines.valueAt(r, lines.fieldIndex(QStringLiteral("V_QTY"))).toDouble());
        if (h.isEditing() && !form.command(QStringLiteral("dbSBtnCancel")))
            return 5;
        link.closeForm();
        return 0;
    }

    form.setPidClass(3);  // "不分碼": the codes are barcodes
    const QString provider = args[4];
    if (!runCommand(ui, [&] {
            form.command(QStringLiteral("F5"));
            form.records().CDS_Instorage.field(QStringLiteral("PROVIDER_ID")).setValue(provider, ChangeOrigin::User);
        })) {
        tellWhatWasSaid(ui);
        return 4;
    }
    Clerk clerk(form, ui, args[3].toUInt(), args[5].split(QLatin1Char(',')), args.size() > 6 ? args[6].toInt() : -1);
    // Stopped from outside, the window goes as when the host ends: its CloseForm.
    QuitOnSignal quit([&](int) {
        link.closeForm();
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, [&clerk] { clerk.next(); });
    const int code = app.exec();
    tellWhatWasSaid(ui);
    return code;
}
