#include "bill/bill_settings.h"

#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <stdexcept>
#include <utility>

#include "platform/files/data_packet.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"
#include "platform/files/texts.h"

namespace tovra::bill {

using files::IniFile;

namespace {

Q_LOGGING_CATEGORY(lcStartup, "tovra.startup")

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The start-up stops here; the host shows the text in a box of its own, which the log does not
// see, so it is written there first.
[[noreturn]] void stop(const QString& text)
{
    qCWarning(lcStartup).noquote() << "start-up stopped:" << text;
    throw files::FileError(text);
}

}  // namespace

void readCorvaneIni(const QString& hostFolder, BillSettings& s)
{
    // Without the clerk's own user and store every bill would be saved by nobody, and the
    // employee and numbering rules would fail much later with nothing to say why.
    const QString path = hostFolder + QStringLiteral("Corvane.ini");
    if (!QFileInfo::exists(path))
        stop(QStringLiteral("找不到設定檔 %1：其中 [privite] 的 userid（這台電腦的店員代號）與 "
                            "storeid（分社代號）是開單所必需的。")
                 .arg(shown(path)));
    IniFile ini;
    try {
        ini.load(path);
    } catch (const files::Error& e) {
        stop(QStringLiteral("無法讀取設定檔 %1：%2").arg(shown(path), e.message()));
    }
    const QString section = QStringLiteral("privite");
    s.userid = ini.value(section, QStringLiteral("userid"));
    s.storeid = ini.value(section, QStringLiteral("storeid"));
    s.stockid = ini.value(section, QStringLiteral("stockid"));
    QStringList missing;
    if (s.userid.isEmpty())
        missing << QStringLiteral("userid（這台電腦的店員代號）");
    if (s.storeid.isEmpty())
        missing << QStringLiteral("storeid（分社代號）");
    if (!missing.isEmpty())
        stop(QStringLiteral("設定檔 %1 的 [privite] 缺少 %2。").arg(shown(path), missing.join(QStringLiteral("、"))));
    qCInfo(lcStartup).noquote() << shown(path) << "[privite] userid" << s.userid << "storeid" << s.storeid << "stockid"
                                << s.stockid;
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
        double d = 0;
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
            d = v.toDouble();
        } else {
            const QString t = v.toString();
            if (t.trimmed().isEmpty())
                return 0;
            d = wrap(name, [&] { return files::strToFloat(t); });
        }
        // An infinite or undefined rate would be carried into every total of every bill.
        if (!std::isfinite(d))
            stop(QStringLiteral("設定檔 %1 的 %2 不是有效的數值（%3）。")
                     .arg(shown(m_p.fileName), QString::fromLatin1(name), v.toString()));
        return d;
    }

private:
    files::DataPacket m_p;
};

}  // namespace

void readCorvaneDat(const QString& hostFolder, BillSettings& s)
{
    const QString path = hostFolder + QStringLiteral("Corvane.dat");
    files::DataPacket packet;
    try {
        packet = files::readDataPacket(path);
    } catch (const files::Error& e) {
        stop(e.message());
    }
    // A packet with its fields and no row would give every setting its default: the stock
    // location empty, found missing only at the first save.
    if (packet.rows.isEmpty())
        stop(QStringLiteral("設定檔 %1 沒有任何資料列：系統參數（分倉代號 STOCK_ID、稅率 TAX_IN…）都讀不到。")
                 .arg(shown(path)));
    const FirstRow r(std::move(packet));
    // In the order the ERP reads them, so the first bad field is the one reported.
    s.Cost_Tax = r.wholeOr("Cost_Tax", 0);
    s.AUTO_DEL_BUY = r.wholeOr("AUTO_DEL_BUY", 1);
    s.STOCK_ID = r.text("STOCK_ID");
    s.stockid = s.STOCK_ID;
    s.dep_no = r.text("dep_no");
    s.TOTAL_KIND = r.integer("TOTAL_KIND");
    s.INBILL_AUTOSHOW = r.text("INBILL_AUTOSHOW");
    s.TAX_IN = r.real("TAX_IN");
    // A rate, such as 0.05: one of 100 % or more is no rate, and would multiply totals past
    // what they can show.
    if (s.TAX_IN < 0 || s.TAX_IN >= 1)
        stop(QStringLiteral("設定檔 %1 的 TAX_IN（稅率）%2 不在 0 與 1 之間，例如 5% 應寫 0.05。")
                 .arg(shown(path), files::floatToStr(s.TAX_IN)));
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
    qCInfo(lcStartup).noquote() << shown(path) << "STOCK_ID" << s.STOCK_ID << "dep_no" << s.dep_no << "AUTO_DEL_BUY"
                                << s.AUTO_DEL_BUY << "TOTAL_KIND" << s.TOTAL_KIND << "INBILL_AUTOSHOW"
                                << s.INBILL_AUTOSHOW << "TAX_IN" << s.TAX_IN << "PROD_CODE" << s.PROD_CODE << "Qty_Dot"
                                << s.Qty_Dot << "PRICE_DOT" << s.PRICE_DOT << "TOTAL_DOT" << s.TOTAL_DOT << "TAX_DOT"
                                << s.TAX_DOT << "Auto_Avg" << s.Auto_Avg << "INSTORAGE_ID" << s.INSTORAGE_ID
                                << "ACC_LINK" << s.ACC_LINK << "RI_AVG" << s.RI_AVG << "PD_FAC_CHK" << s.PD_FAC_CHK
                                << "INCLOSE_TYPE" << s.INCLOSE_TYPE << "INPDLINE" << s.INPDLINE;
}

BillWindowSettings readBillIni(const QString& hostFolder, const QString& section)
{
    IniFile ini;
    ini.load(hostFolder + QStringLiteral("Bill.ini"));
    BillWindowSettings w;
    w.PID_CLASS = ini.intValue(section, QStringLiteral("PID_CLASS"), 0);
    w.SUBGRID_INDEX = ini.intValue(section, QStringLiteral("SUBGRID_INDEX"), 15);
    w.acc_check = ini.boolValue(section, QStringLiteral("acc_check"), false);
    w.REPEAT_SCAN_ADDS = ini.boolValue(section, QStringLiteral("REPEAT_SCAN_ADDS"), false);
    // A number of the window's own, when given: refused when it is none, or out of its range.
    const auto number = [&](const char* key, double& into, double least) {
        const QString text = ini.value(section, QString::fromLatin1(key)).trimmed();
        if (text.isEmpty())
            return;
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d < least)
            stop(QStringLiteral("設定檔 %1 的 [%2] %3=%4 不是有效的數值（不可小於 %5）。")
                     .arg(shown(ini.path()), section, QString::fromLatin1(key), text)
                     .arg(least));
        into = d;
    };
    number("COST_SLIP_FACTOR", w.COST_SLIP_FACTOR, 0);
    number("QTY_PLAUSIBLE", w.QTY_PLAUSIBLE, 0);
    number("SCAN_GAP_MS", w.SCAN_GAP_MS, 1);
    number("ORDER_TOLERANCE", w.ORDER_TOLERANCE, 0);
    w.ORDER_REMAINING = ini.boolValue(section, QStringLiteral("ORDER_REMAINING"), true);
    const QString byUnit = ini.value(section, QStringLiteral("QTY_PLAUSIBLE_BY_UNIT")).trimmed();
    for (const QString& entry : byUnit.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const double d = colon > 0 ? entry.mid(colon + 1).trimmed().toDouble(&ok) : 0;
        if (!ok || !std::isfinite(d) || d < 0)
            stop(QStringLiteral("設定檔 %1 的 [%2] QTY_PLAUSIBLE_BY_UNIT 的「%3」不是「單位:數量」。")
                     .arg(shown(ini.path()), section, entry.trimmed()));
        w.QTY_PLAUSIBLE_BY_UNIT.insert(entry.left(colon).trimmed(), d);
    }
    qCInfo(lcStartup).noquote() << shown(ini.path()) << QStringLiteral("[%1]").arg(section) << "PID_CLASS"
                                << w.PID_CLASS << "SUBGRID_INDEX" << w.SUBGRID_INDEX << "acc_check" << w.acc_check
                                << "COST_SLIP_FACTOR" << w.COST_SLIP_FACTOR << "REPEAT_SCAN_ADDS" << w.REPEAT_SCAN_ADDS
                                << "SCAN_GAP_MS" << w.SCAN_GAP_MS << "ORDER_REMAINING" << w.ORDER_REMAINING
                                << "ORDER_TOLERANCE" << w.ORDER_TOLERANCE;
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
