#pragma once
// Drives the bill window's logic as a clerk would, with no widget: commands by their shortcut
// or component name, typing into header fields and line cells, answering questions; and reads
// the database back. The host folder and the database are fresh for each harness.
#include <QDate>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

#include "bill/bill_connections.h"
#include "bill/bill_form.h"
#include "support/scripted_ui.h"
#include "support/test_database.h"

namespace tovra::test {

class BillHarness {
public:
    BillHarness();
    // On a database of the caller's (a server's, shared by several clerks) instead of a fresh one.
    explicit BillHarness(const db::ConnectionParams& database);
    ~BillHarness();

    // ---- the host folder, before create() ----
    const QString& folder() const { return m_folder; }  // with its trailing separator
    // Power.dat's row for the bill window (every right 1 until changed); formName may be changed
    // to try a row that does not match.
    void setRight(const QString& right, const QVariant& value);
    void setRightsFormName(const QString& formName);
    // Corvane.dat's first row (a copy of the ERP's sample until changed); a null value removes
    // the attribute; removeCorvaneField drops the field itself.
    void setCorvane(const QString& field, const QVariant& value);
    void removeCorvaneField(const QString& field);
    // Makes the field a text field of the file (as the ERP writes most settings), then sets it.
    void setCorvaneText(const QString& field, const QString& text);
    void writeIni(const QString& file, const QString& section, const QString& key, const QString& value);
    void removeFile(const QString& file);
    void setToday(const QDate& day) { m_today = day; }

    // ---- the database ----
    db::Connection& db();  // a connection of the test's own, to seed and read back
    void exec(const QString& sql, const QVariantMap& params = {});
    QVariant value(const QString& sql, const QVariantMap& params = {});
    int count(const QString& table, const QString& where = {}, const QVariantMap& params = {});
    void seedDemo();  // the demo data
    // The demo database's triggers that keep the orders' IN_QTY as receipts come and go.
    void keepReceivedQuantities();
    // A header row of TOVRA_MASTER (and n lines), with the given bill number and date.
    void addBill(const QString& billId, const QString& billDate, int lines = 0);

    // ---- the window ----
    bill::BillForm& create();  // FormCreate
    bool show();  // FormShow
    bill::BillForm& form() { return *m_form; }
    ScriptedUi& ui() { return m_ui; }
    RecordSet& header() { return m_form->records().CDS_Instorage; }
    RecordSet& lines() { return m_form->records().CDS_InstorageSub; }

    bool press(const QString& command) { return m_form->command(command); }
    // A clerk's typing into a control bound to a header field: the control starts editing
    // first when the bill is only viewed.
    bool typeHeader(const QString& field, const QVariant& value);
    // Typing into a cell of the current line of the grid.
    bool typeCell(const QString& field, const QVariant& value);
    void answer(ScriptedUi::Answer a) { m_ui.answer(std::move(a)); }
    // Every message shown so far, in order.
    QStringList messages() const { return m_ui.texts(); }

private:
    void writePower();
    void writeCorvane();

    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<TestDatabase> m_database;
    db::ConnectionParams m_params;
    std::unique_ptr<db::Connection> m_db;
    QVariantMap m_rights;
    QString m_rightsFormName = QStringLiteral("FormTovraBill");
    QDate m_today;
    ScriptedUi m_ui;
    std::unique_ptr<bill::BillConnections> m_connections;
    std::unique_ptr<bill::BillForm> m_form;
};

}  // namespace tovra::test
