/*
 * Sets up a bill window that runs without widgets, on a temporary host folder and a database. The
 * constructor writes the rights and settings files and prepares the connection parameters; the
 * setters then rewrite those files, which is why they belong before create(). create() builds the
 * connections and the form and runs FormCreate, and show() runs FormShow. Typing goes through
 * runCommand, so a refusal ends up in the scripted ui's messages, while db() gives the test its
 * own connection to seed and read back.
 */
#include "harness/bill_harness.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "forms/base/command.h"
#include "platform/files/data_packet.h"
#include "platform/files/ini_file.h"

namespace tovra::test {

namespace {

// Empty when the variable is not set; the paths built on it then start at the root and the copy in
// the constructor throws.
QString sourceDir() { return qEnvironmentVariable("TOVRA_SOURCE_DIR"); }

}  // namespace

BillHarness::BillHarness()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_folder = m_dir.path() + QLatin1Char('/');
    // The rights must be in the map before writePower(), which makes one column of each entry.
    for (const char* r : {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT"})
        m_rights.insert(QString::fromLatin1(r), 1);
    writePower();
    if (!QFile::copy(sourceDir() + QStringLiteral("/tests/data/samples/Corvane.dat"),
                     m_folder + QStringLiteral("Corvane.dat")))
        throw std::runtime_error("cannot copy the sample Corvane.dat");
    // QFile::copy carries the permissions over, so a read-only sample would give a copy that
    // setCorvane() could not rewrite.
    QFile::setPermissions(m_folder + QStringLiteral("Corvane.dat"), QFile::ReadOwner | QFile::WriteOwner);
    files::IniFile::writeString(m_folder + QStringLiteral("Corvane.ini"), QStringLiteral("privite"),
                                QStringLiteral("userid"), QStringLiteral("A001"));
    files::IniFile::writeString(m_folder + QStringLiteral("Corvane.ini"), QStringLiteral("privite"),
                                QStringLiteral("storeid"), QStringLiteral("01"));
    m_database = std::make_unique<TestDatabase>(projectSchemaPath());
    m_params = m_database->params();
}

// The delegated constructor does its whole work first, its own database included. Replacing
// m_params afterwards is enough, because no connection is opened from them before db() or
// create().
BillHarness::BillHarness(const db::ConnectionParams& database) : BillHarness() { m_params = database; }

// The form was built on *m_connections, so it must go first. Both go before the members declared
// above them, among them m_database.
BillHarness::~BillHarness()
{
    m_form.reset();
    m_connections.reset();
}

// Writes the file anew from m_rights and m_rightsFormName, with a single row. The fields are
// declared before the row is added and filled.
void BillHarness::writePower()
{
    files::DataPacket p;
    p.fields.append({QStringLiteral("Form_name"), QStringLiteral("string"), 40, 0, {}});
    for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it)
        p.fields.append({it.key(), QStringLiteral("i4"), 0, 0, {}});
    p.appendRow();
    p.setValue(0, QStringLiteral("Form_name"), m_rightsFormName);
    for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it)
        p.setValue(0, it.key(), it.value());
    files::writeDataPacket(m_folder + QStringLiteral("Power.dat"), p);
}

void BillHarness::setRight(const QString& right, const QVariant& value)
{
    m_rights.insert(right, value);
    writePower();
}

void BillHarness::setRightsFormName(const QString& formName)
{
    m_rightsFormName = formName;
    writePower();
}

void BillHarness::setCorvane(const QString& field, const QVariant& value)
{
    const QString path = m_folder + QStringLiteral("Corvane.dat");
    files::DataPacket p = files::readDataPacket(path);
    p.setValue(0, field, value);
    files::writeDataPacket(path, p);
}

// Turns the values already in the column into text, so that they agree with the new type: a number
// 1 becomes \"1\". Rows may be shorter than the field list, and unset values stay unset. The field
// must exist in the file, as its index is used directly.
void BillHarness::setCorvaneText(const QString& field, const QString& text)
{
    const QString path = m_folder + QStringLiteral("Corvane.dat");
    files::DataPacket p = files::readDataPacket(path);
    const int col = p.column(field);
    p.fields[col].type = QStringLiteral("string");
    p.fields[col].width = 20;
    for (auto& row : p.rows)
        if (col < row.size() && row[col].isValid())
            row[col] = row[col].toString();
    p.setValue(0, field, text);
    files::writeDataPacket(path, p);
}

// The field and its cell in each row are removed together; otherwise the later values would sit
// under the wrong fields.
void BillHarness::removeCorvaneField(const QString& field)
{
    const QString path = m_folder + QStringLiteral("Corvane.dat");
    files::DataPacket p = files::readDataPacket(path);
    const int col = p.column(field);
    p.fields.removeAt(col);
    for (auto& row : p.rows)
        if (col < row.size())
            row.removeAt(col);
    files::writeDataPacket(path, p);
}

void BillHarness::writeIni(const QString& file, const QString& section, const QString& key, const QString& value)
{
    files::IniFile::writeString(m_folder + file, section, key, value);
}

void BillHarness::removeFile(const QString& file) { QFile::remove(m_folder + file); }

// Opened on first use, when m_params is final, and then shared by exec(), value(), count() and the
// scripts.
db::Connection& BillHarness::db()
{
    if (!m_db) {
        m_db = std::make_unique<db::Connection>(m_params);
        m_db->open();
    }
    return *m_db;
}

void BillHarness::exec(const QString& sql, const QVariantMap& params) { db().execute(sql, params); }

QVariant BillHarness::value(const QString& sql, const QVariantMap& params) { return db().selectValue(sql, params); }

// table and where go into the SQL as written, so values belong in params: \"TOVRA_SUB\" with
// \"MASTERBILLID = :ID\" counts the lines of one bill.
int BillHarness::count(const QString& table, const QString& where, const QVariantMap& params)
{
    return value(QStringLiteral("select count(*) from ") + table +
                     (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                 params)
        .toInt();
}

void BillHarness::seedDemo() { db().runScript(sourceDir() + QStringLiteral("/db/seed_demo.sql")); }

void BillHarness::keepReceivedQuantities() { db().runScript(sourceDir() + QStringLiteral("/db/demo_receiving.sql")); }

void BillHarness::addBill(const QString& billId, const QString& billDate, int lines)
{
    // The bill's stock location exists, as a new line of the bill checks.
    exec(QStringLiteral(
        "update or insert into STOCK_ITEM(STOCK_ID, STOCK_NAME) values('A01', '總倉') matching (STOCK_ID)"));
    // The total agrees with the lines below, each with an AMT of 100: three lines give 300.
    exec(QStringLiteral(
             "insert into TOVRA_MASTER(MASTERBILLID, BILL_DATE, ACC_DATE, PROVIDER_ID, TAX_KIND, STOCK_ID, TOTAL_AMT) "
             "values(:ID, :D, :D, 'P001', '0', 'A01', :T)"),
         {{"ID", billId}, {"D", billDate}, {"T", 100.0 * lines}});
    // For three lines the products are A1001 to A1003 and KEYINTIME ends in 000 to 002, padded so
    // that the keys differ and sort in line order.
    for (int i = 0; i < lines; ++i)
        exec(QStringLiteral("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, V_QTY, QTY, V_PRICE, "
                            "STD_COST, AMT) "
                            "values(:ID, :K, :P, :P, 1, 1, 100, 100, 100)"),
             {{"ID", billId},
              {"K", QStringLiteral("000101-000000 %1").arg(i, 3, 10, QLatin1Char('0'))},
              {"P", QStringLiteral("A%1").arg(1001 + i)}});
}

bill::BillForm& BillHarness::create()
{
    // A second create is the window's next start on the same folder: the first goes before.
    m_form.reset();
    m_connections = std::make_unique<bill::BillConnections>(m_params);
    m_form = std::make_unique<bill::BillForm>(m_folder, m_ui, *m_connections);
    // Set before FormCreate, so that the form starts with the chosen day. Without setToday() the
    // form keeps its own. The lambda holds a copy and does not depend on the harness.
    if (m_today.isValid()) {
        const QDate day = m_today;
        m_form->setToday([day] { return day; });
    }
    m_form->FormCreate();
    return *m_form;
}

// Needs create() first, as m_form is null until then.
bool BillHarness::show() { return m_form->FormShow(); }

// Returns false when the record set refuses, with the reason in messages(). The value is set with
// ChangeOrigin::User, marking it as typed and not set by the program.
bool BillHarness::typeHeader(const QString& field, const QVariant& value)
{
    return runCommand(m_ui, [&] {
        RecordSet& rs = header();
        if (!rs.isEditing())
            rs.edit();
        rs.field(field).setValue(value, ChangeOrigin::User);
    });
}

// Works like typeHeader(), but on the current row of the lines, so the caller must have moved to
// the right line.
bool BillHarness::typeCell(const QString& field, const QVariant& value)
{
    return runCommand(m_ui, [&] {
        RecordSet& rs = lines();
        if (!rs.isEditing())
            rs.edit();
        rs.field(field).setValue(value, ChangeOrigin::User);
    });
}

}  // namespace tovra::test
