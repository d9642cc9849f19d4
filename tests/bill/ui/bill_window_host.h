#pragma once
// A host folder for the bill window: the settings files of the demo script and a database from
// the schema with a few providers, staff, stock locations and bills (the newest, 20061115002,
// with two lines); opened on a fixed day in November 2006.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "bill/bill_form.h"
#include "bill/ui/form_tovra_bill.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "support/test_database.h"

namespace tovra::test {

struct BillWindowHost : ::testing::Test {
    QTemporaryDir dir;
    QString host;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        host = dir.path() + QLatin1Char('/');
        QProcess script;
        script.start(qEnvironmentVariable("TOVRA_SOURCE_DIR") + "/scripts/make-demo-files",
                     {dir.path(), qEnvironmentVariable("TOVRA_BINARY_DIR") + "/apps/admin/tovra-admin"});
        ASSERT_TRUE(script.waitForFinished(60000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        QDir(host).mkpath("Data");
        const QString db = host + "Data/POSDATA.GDB";
        ASSERT_TRUE(QFile::copy(test::cachedSchemaDatabase(test::projectSchemaPath()), db));
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        db::Connection c({db, {}, {}});
        c.open();
        fill(c);
    }

    // The database's rows; the demo's own seed where a test needs its products.
    virtual void fill(db::Connection& c)
    {
        for (const char* sql : {
                 "insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME) values('P001', '大同供應商')",
                 "insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME) values('P002', '永豐商行')",
                 "insert into EMPLOYEE(EMPLOYEE_ID, EMPLOYEE_NAME) values('A001', '王小明')",
                 "insert into STOCK_ITEM(STOCK_ID) values('A01')",
                 "insert into STOCK_ITEM(STOCK_ID) values('B01')",
                 "insert into ACC_DEPART(DEP_NO, DEP_NAME) values('D01', '門市部')",
             })
            c.execute(QString::fromUtf8(sql));
        addBill(c, "20061115002", "2006/11/15", "P002");
        addBill(c, "20061101001", "2006/11/01", "P001");
        addBill(c, "20061115001", "2006/11/15", "P001");
        addBill(c, "20061031001", "2006/10/31", "P001");
        addBill(c, "20060305001", "2006/03/05", "P002");
        addBill(c, "20050320001", "2005/03/20", "P001");
        addLines(c);
    }

    static void addBill(db::Connection& c, const QString& id, const QString& date, const QString& provider)
    {
        // A bill has its stock location, which each new line of it checks, and its accounts date.
        c.execute(
            "insert into TOVRA_MASTER(MASTERBILLID, BILL_DATE, ACC_DATE, PROVIDER_ID, TAX_KIND, STOCK_ID, BUY_CLASS) "
            "values(:id, :date, :date, :provider, '1', 'A01', 'S')",
            {{"id", id}, {"date", date}, {"provider", provider}});
    }

    // Lines added to the newest bill before the window opens.
    virtual void addLines(db::Connection& c)
    {
        for (const char* key : {"k1", "k2"})
            c.execute(
                "insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, TEMPPRODID, V_QTY) values('20061115002', :k, 'X1', 3)",
                {{"k", QString::fromLatin1(key)}});
    }

    // With ui, the window's messages and questions go there instead of modal boxes.
    std::unique_ptr<TFormTovraBill> open(Ui* ui = nullptr)
    {
        auto w = ui ? std::make_unique<TFormTovraBill>(host, *ui) : std::make_unique<TFormTovraBill>(host);
        w->form().setToday([] { return QDate(2006, 11, 20); });
        EXPECT_TRUE(w->startUp());
        return w;
    }

    template <class T = QWidget> static T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    static QString text(QWidget& w, const char* name) { return child<QLineEdit>(w, name)->text(); }

    static QStringList billIds(TFormTovraBill& w)
    {
        RecordSet& list = w.form().records().CDS_Instorage;
        QStringList ids;
        for (int r = 0; r < list.recordCount(); ++r)
            ids << list.valueAt(r, list.fieldIndex("MASTERBILLID")).toString();
        return ids;
    }
};

// Products of the demo data that can be bought, by their barcodes: `count` of one provider
// (the first by id that has as many), lowest product codes first; read from the database so the
// window tests follow the demo data. The provider is handed back through `provider`.
struct DemoCode {
    QString barcode;
    QString prodId;  // the product the barcode resolves to
};
inline std::vector<DemoCode> buyableDemoCodes(db::Connection& c, int count, QString& provider)
{
    const QString buyable = QStringLiteral(
        "PROD_BARCODE is not null and coalesce(IN_TAG, '') <> '1' and lower(coalesce(DEL_FLAG, '')) <> 'true'");
    provider = c.selectValue(QStringLiteral("select first 1 PROVIDER_ID from PRODUCT where %1 group by PROVIDER_ID "
                                            "having count(*) >= %2 order by PROVIDER_ID")
                                 .arg(buyable)
                                 .arg(count))
                   .toString();
    db::Statement s = c.prepare(
        QStringLiteral(
            "select first %1 PROD_ID, PROD_BARCODE from PRODUCT where PROVIDER_ID = ? and %2 order by PROD_ID")
            .arg(count)
            .arg(buyable));
    s.bind(0, provider);
    s.execute();
    std::vector<DemoCode> codes;
    while (s.next())
        codes.push_back({s.value(1).toString(), s.value(0).toString()});
    return codes;
}

}  // namespace tovra::test
