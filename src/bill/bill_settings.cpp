#include "bill/bill_settings.h"

#include <stdexcept>
#include <utility>

#include "platform/files/data_packet.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"
#include "platform/files/texts.h"

namespace tovra::bill {

using files::IniFile;

void readCorvaneIni(const QString& hostFolder, BillSettings& s)
{
    IniFile ini;
    ini.load(hostFolder + QStringLiteral("Corvane.ini"));
    const QString section = QStringLiteral("privite");
    s.userid = ini.value(section, QStringLiteral("userid"));
    s.storeid = ini.value(section, QStringLiteral("storeid"));
    s.stockid = ini.value(section, QStringLiteral("stockid"));
}

namespace {

// The first row of the packet, read by field name; every field must exist.
class FirstRow {
public:
    explicit FirstRow(files::DataPacket packet) : m_p(std::move(packet)) { }

    template <class F> decltype(std::declval<F>()()) wrap(const char* name, F f) const
    {
        try {
            return f();
        } catch (const files::Error& e) {
            throw std::runtime_error(
                QStringLiteral("%1: %2 (%3)").arg(m_p.fileName, e.message(), QString::fromLatin1(name)).toStdString());
        }
    }

    QVariant raw(const char* name) const
    {
        const int col = m_p.column(QString::fromLatin1(name));  // throws naming file and column
        return m_p.rows.isEmpty() ? QVariant() : m_p.rows.first().value(col);
    }
    QString text(const char* name) const
    {
        const QVariant v = raw(name);
        if (!v.isValid())
            return {};
        if (v.typeId() == QMetaType::Double)
            return files::floatToStr(v.toDouble());
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return v.toString();
    }
    // A whole-number setting held as text: the default when it is not a whole number.
    int wholeOr(const char* name, int defaultValue) const { return files::strToIntDef(text(name), defaultValue); }
    // The field's own value as an integer: empty is 0, anything else must be a whole number.
    int integer(const char* name) const
    {
        const QVariant v = raw(name);
        if (!v.isValid() || v.toString().trimmed().isEmpty())
            return 0;
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            if (d == double(int(d)))
                return int(d);
        }
        return wrap(name, [&] { return files::strToInt(v.toString()); });
    }
    double real(const char* name) const
    {
        const QVariant v = raw(name);
        if (!v.isValid())
            return 0;
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
            return v.toDouble();
        const QString t = v.toString();
        if (t.trimmed().isEmpty())
            return 0;
        return wrap(name, [&] { return files::strToFloat(t); });
    }

private:
    files::DataPacket m_p;
};

}  // namespace

void readCorvaneDat(const QString& hostFolder, BillSettings& s)
{
    const FirstRow r(files::readDataPacket(hostFolder + QStringLiteral("Corvane.dat")));
    // In the order the ERP reads them, so the first bad field is the one reported.
    s.Cost_Tax = r.wholeOr("Cost_Tax", 0);
    s.AUTO_DEL_BUY = r.wholeOr("AUTO_DEL_BUY", 1);
    s.STOCK_ID = r.text("STOCK_ID");
    s.stockid = s.STOCK_ID;
    s.dep_no = r.text("dep_no");
    s.TOTAL_KIND = r.integer("TOTAL_KIND");
    s.INBILL_AUTOSHOW = r.text("INBILL_AUTOSHOW");
    s.TAX_IN = r.real("TAX_IN");
    s.PROD_CODE = r.integer("PROD_CODE");
    s.Qty_Dot = r.wholeOr("Qty_Dot", 0);
    s.PRICE_DOT = r.wholeOr("PRICE_DOT", 0);
    s.TOTAL_DOT = r.wholeOr("TOTAL_DOT", 0);
    s.TAX_DOT = r.wholeOr("TAX_DOT", 0);
    s.Auto_Avg = r.wholeOr("Auto_Avg", 0);
    s.INSTORAGE_ID = r.wholeOr("INSTORAGE_ID", 0);
    s.ACC_LINK = r.text("ACC_LINK");
    s.RI_AVG = r.wholeOr("RI_AVG", 0);
    s.PD_FAC_CHK = r.wholeOr("PD_FAC_CHK", 0);
    s.INCLOSE_TYPE = r.wholeOr("INCLOSE_TYPE", 0);
    s.INPDLINE = r.wholeOr("INPDLINE", 0);
}

BillWindowSettings readBillIni(const QString& hostFolder, const QString& section)
{
    IniFile ini;
    ini.load(hostFolder + QStringLiteral("Bill.ini"));
    BillWindowSettings w;
    w.PID_CLASS = ini.intValue(section, QStringLiteral("PID_CLASS"), 0);
    w.SUBGRID_INDEX = ini.intValue(section, QStringLiteral("SUBGRID_INDEX"), 15);
    w.acc_check = ini.boolValue(section, QStringLiteral("acc_check"), false);
    bool ok = false;
    const double factor = ini.value(section, QStringLiteral("COST_SLIP_FACTOR")).trimmed().toDouble(&ok);
    if (ok && factor >= 0)
        w.COST_SLIP_FACTOR = factor;
    return w;
}

void writeBillIni(const QString& hostFolder, const QString& section, const BillWindowSettings& w)
{
    IniFile ini;
    ini.load(hostFolder + QStringLiteral("Bill.ini"));
    ini.setInt(section, QStringLiteral("PID_CLASS"), w.PID_CLASS);
    ini.setInt(section, QStringLiteral("SUBGRID_INDEX"), w.SUBGRID_INDEX);
    ini.setBool(section, QStringLiteral("acc_check"), w.acc_check);
    ini.save();
}

QString decimalsFormat(int d)
{
    switch (d) {
    case 0:
        return QStringLiteral("#,#0");
    case 1:
        return QStringLiteral("#,#0.0");
    case 2:
        return QStringLiteral("#,#0.00");
    case 3:
        return QStringLiteral("#,#0.000");
    default:
        return {};
    }
}

}  // namespace tovra::bill
