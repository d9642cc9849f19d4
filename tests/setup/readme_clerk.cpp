// A clerk's window on a host folder set up as the README says, without the widgets: the bill
// window's logic opened on the folder itself (its dbconnections.ini, Corvane.ini, Corvane.dat,
// Power.dat), as the window opens it.
//
//   readme_clerk HOSTFOLDER save    receives one bill (provider P001, two scanned lines) and
//                                   prints "saved BILLNUMBER"
//   readme_clerk HOSTFOLDER list    prints "BILLNUMBER CHG_USER" for every bill of the database
//
// Exits 1 with the clerk's messages when the window refuses anything.
#include <QCoreApplication>
#include <cstdio>

#include "bill/bill_connections.h"
#include "bill/bill_form.h"
#include "forms/base/command.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

bool type(Ui& ui, RecordSet& rs, const QString& field, const QVariant& value)
{
    return runCommand(ui, [&] {
        if (!rs.isEditing())
            rs.edit();
        rs.field(field).setValue(value, ChangeOrigin::User);
    });
}

bool scan(Ui& ui, RecordSet& lines, const QString& code, double qty, double price)
{
    return runCommand(ui, [&] {
        lines.append();
        lines.setValue("TEMPPRODID", code, ChangeOrigin::User);
        lines.setValue("V_UNIT", lines.value("UNITNAME"), ChangeOrigin::User);
        lines.setValue("V_QTY", qty, ChangeOrigin::User);
        lines.setValue("V_PRICE", price, ChangeOrigin::User);
        lines.post();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[2] != "save" && args[2] != "list")) {
        std::fprintf(stderr, "usage: readme_clerk HOSTFOLDER save|list\n");
        return 2;
    }
    const QString folder = args[1].endsWith('/') ? args[1] : args[1] + '/';
    try {
        bill::BillConnections connections = bill::BillConnections::fromHostFolder(folder);
        if (args[2] == "list") {
            db::Statement s = connections.conn1().prepare(
                "select MASTERBILLID, CHG_USER from TOVRA_MASTER order by MASTERBILLID");
            s.execute();
            while (s.next())
                std::printf("%s %s\n", qPrintable(s.value(0).toString()), qPrintable(s.value(1).toString()));
            return 0;
        }
        ScriptedUi ui;
        bill::BillForm form(folder, ui, connections);
        form.FormCreate();
        RecordSet& header = form.records().CDS_Instorage;
        RecordSet& lines = form.records().CDS_InstorageSub;
        const bool ok = form.FormShow() && form.command("F5") && type(ui, header, "PROVIDER_ID", "P001") &&
            scan(ui, lines, "W0600", 24, 9) && scan(ui, lines, "A1001", 2, 980) && form.command("F8");
        if (!ok) {
            std::fprintf(stderr, "refused: %s\n", qPrintable(ui.texts().join(" | ")));
            return 1;
        }
        std::printf("saved %s\n", qPrintable(header.field("MASTERBILLID").asString()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
