#include "bill/data_imports.h"

#include "bill/bill_fields.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <optional>

#include "bill/command_table.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"
#include "platform/files/texts.h"
#include "platform/os/sibling_module.h"
#include "platform/recordset/errors.h"

namespace tovra::bill {

namespace {

const QString kImportedSection = QStringLiteral("imported");
const QString kAskReimport = QStringLiteral("此盤點機檔案已匯入本單據，確定要再匯入一次?");
const QString kLabel = QStringLiteral("匯入中...");

// Ends the progress display however the import ends.
class ProgressScope {
public:
    ProgressScope(Ui& ui, int total) : m_ui(ui), m_total(total) { m_ui.progress(kLabel, 0, total); }
    ~ProgressScope() { m_ui.progress(kLabel, m_total, m_total); }
    // false when the clerk asked to stop.
    bool step(int done) { return done >= m_total || m_ui.progress(kLabel, done, m_total); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Ui& m_ui;
    int m_total;
};

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw files::FileError(QStringLiteral("無法讀取 %1：%2").arg(path, f.errorString()));
    return f.readAll();
}

}  // namespace

QString terminalFileKey(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

DataImports::DataImports(QString hostFolder, BillRecords& records, const BillSettings& settings, Ui& ui)
    : m_hostFolder(std::move(hostFolder))
    , m_records(records)
    , m_settings(settings)
    , m_ui(ui)
{
}

void DataImports::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("bsSkinButton1"), [this] { readDataTerminal(); });
    commands.add(QStringLiteral("MenuItem3"), [this] { importHistory(); });
}

void DataImports::callModule(const char* baseName, const char* exportName)
{
    const QString path = siblingModulePath(m_hostFolder, QString::fromLatin1(baseName));
    SiblingCall call;
    call.exports = QStringList{QString::fromLatin1(exportName)};
    try {
        callSiblingModule(path, call);
    } catch (const EDLLLoadError& e) {
        // The loader's own text, and which file it was: a module missing from the host folder
        // is the usual cause, and the clerk can pass its name on.
        const QString why = QFileInfo::exists(path) ? path : QStringLiteral("找不到 %1").arg(path);
        m_ui.warning(QString::fromUtf8(e.what()) + QLatin1Char('\n') + why);
        throw Abort();
    }
}

QString DataImports::currentBill() const
{
    const RecordSet& h = m_records.CDS_Instorage;
    if (!h.isActive() || h.isEmpty())
        return QString();
    return h.field(hf::MASTERBILLID).asString();
}

const QSet<QString>& DataImports::savedImports(const QString& billId)
{
    auto it = m_saved.find(billId);
    if (it == m_saved.end()) {
        const QString keys = files::IniFile::readString(m_hostFolder + QString::fromLatin1(kImportedFile),
                                                        kImportedSection, billId);
        const QStringList list = keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        it = m_saved.insert(billId, QSet<QString>(list.begin(), list.end()));
    }
    return *it;
}

bool DataImports::importedIntoCurrentBill(const QString& key)
{
    if (m_pending.contains(key))
        return true;
    // A new bill has no number of its own yet ("WAIT"): only what this edit imported counts.
    const QString bill = currentBill();
    if (bill.isEmpty() || !m_records.CDS_Instorage.isActive() ||
        m_records.CDS_Instorage.state() == DataSetState::Insert)
        return false;
    return savedImports(bill).contains(key);
}

void DataImports::billSaved(const QString& billId)
{
    if (m_pending.isEmpty() || billId.isEmpty())
        return;
    QSet<QString> keys = savedImports(billId);
    keys.unite(m_pending);
    m_pending.clear();
    m_saved.insert(billId, keys);
    QStringList list(keys.begin(), keys.end());
    list.sort();
    try {
        files::IniFile::writeString(m_hostFolder + QString::fromLatin1(kImportedFile), kImportedSection, billId,
                                    list.join(QLatin1Char(' ')));
    } catch (const files::Error& e) {
        // The bill is saved; only the memory of its imports beyond this window is lost.
        m_ui.warning(QStringLiteral("盤點機匯入紀錄無法寫入：%1").arg(e.message()));
    }
}

void DataImports::billCancelled() { m_pending.clear(); }

// ---- the data terminal ----

void DataImports::readDataTerminal()
{
    files::IniFile pt600;
    pt600.load(m_hostFolder + QStringLiteral("PT600.ini"));
    pt600.setInt(QStringLiteral("PT600"), QStringLiteral("MODE"), 0);
    pt600.setInt(QStringLiteral("PT600"), QStringLiteral("CLASS"), 1);
    pt600.save();
    callModule(kReaderModule, "ShowDlg");
    const QString path = m_hostFolder + QString::fromLatin1(kTerminalFile);
    if (!QFileInfo::exists(path))
        return;
    const QByteArray bytes = readBytes(path);
    const QString key = terminalFileKey(bytes);
    if (importedIntoCurrentBill(key) && !m_ui.confirm(kAskReimport))
        return;
    const files::DataPacket packet = files::parseDataPacket(bytes, path);
    if (importTerminalRows(packet) > 0)
        m_pending.insert(key);
}

namespace {

// Which assignment of a row's line refused it: the rule that refused has said why in its own
// box, so the list at the end names what was not taken.
enum class RowStep { Code, Quantity, Unit, Store };

QString refusedStepText(RowStep step)
{
    switch (step) {
    case RowStep::Code:
        return QStringLiteral("商品編號未被接受");
    case RowStep::Quantity:
        return QStringLiteral("數量未被接受");
    case RowStep::Unit:
        return QStringLiteral("單位未被接受");
    case RowStep::Store:
        break;
    }
    return QStringLiteral("明細無法存入");
}

// The quantity of a row as a number a line can hold; nothing for a text that is none.
std::optional<double> rowQuantity(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// The longest list one box shows; a file of nothing but bad rows would not fit on the screen.
constexpr int kRefusedShown = 20;

}  // namespace

QString DataImports::refusedRowsText(const QList<RefusedRow>& refused, int stored)
{
    QString text = QStringLiteral("盤點機資料有 %1 筆未加入明細，已加入 %2 筆：").arg(refused.size()).arg(stored);
    for (qsizetype i = 0; i < refused.size() && i < kRefusedShown; ++i) {
        const RefusedRow& r = refused[i];
        text += QStringLiteral("\n第 %1 筆「%2」：%3").arg(r.row + 1).arg(r.text, r.reason);
    }
    if (refused.size() > kRefusedShown)
        text += QStringLiteral("\n…其餘 %1 筆").arg(refused.size() - kRefusedShown);
    return text;
}

int DataImports::importTerminalRows(const files::DataPacket& packet)
{
    const int code = packet.column(QStringLiteral("TEMPPRODID"));
    const int qty = packet.column(QStringLiteral("P_QTY"));
    const int unit = packet.column(QStringLiteral("V_UNIT"));
    RecordSet& lines = m_records.CDS_InstorageSub;
    const int total = int(packet.rows.size());
    BusyCursor busy(m_ui);
    QList<RefusedRow> refused;
    int stored = 0;
    {
        ProgressScope progress(m_ui, total);
        for (int row = 0; row < total; ++row) {
            const QVariantList& values = packet.rows[row];
            const QString codeText = values.value(code).toString();
            // A row is checked whole before a line is made of it: a line is either the row's,
            // stored, or none.
            const std::optional<double> quantity = rowQuantity(values.value(qty));
            if (codeText.trimmed().isEmpty()) {
                refused.append({row, codeText, QStringLiteral("沒有商品編號")});
            } else if (!quantity) {
                refused.append({row, codeText, QStringLiteral("數量「%1」不是數字").arg(values.value(qty).toString())});
            } else {
                // A refused new line (the bill is only being viewed) has said why itself, and
                // no later row would fare better.
                try {
                    lines.append();
                } catch (const Abort&) {
                    return stored;
                }
                RowStep step = RowStep::Code;
                try {
                    lines.setValue(lf::TEMPPRODID, values.value(code));
                    step = RowStep::Quantity;
                    lines.setValue(lf::V_QTY, *quantity);
                    // With the sales-package lookup the unit is the package's own; the line
                    // rules set it.
                    step = RowStep::Unit;
                    if (m_settings.PROD_CODE == 0)
                        lines.setValue(lf::V_UNIT, values.value(unit));
                    step = RowStep::Store;
                    lines.post();
                    ++stored;
                } catch (const UiPortFailure&) {
                    throw;
                } catch (const std::exception& e) {
                    // The half-made line goes: what stays is only what a whole row gave.
                    if (lines.isEditing())
                        lines.cancel();
                    const bool silent = dynamic_cast<const Abort*>(&e) != nullptr;
                    refused.append({row, codeText, silent ? refusedStepText(step) : QString::fromUtf8(e.what())});
                }
            }
            if (!progress.step(row + 1))
                break;
        }
    }
    if (!refused.isEmpty())
        m_ui.warning(refusedRowsText(refused, stored));
    return stored;
}

// ---- the provider history ----

void DataImports::importHistory()
{
    const QString path = m_hostFolder + QString::fromLatin1(kHistoryFile);
    // A list left from an earlier call must not come in as this one's.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        m_ui.warning(QStringLiteral("無法刪除 %1，歷史商品未匯入。").arg(path));
        throw Abort();
    }
    const QString provider = m_records.CDS_Instorage.isActive() && !m_records.CDS_Instorage.isEmpty()
        ? m_records.CDS_Instorage.field(hf::PROVIDER_ID).asString()
        : QString();
    files::IniFile::writeString(m_hostFolder + QStringLiteral("FormSorwel.ini"), QStringLiteral("PUB"),
                                QStringLiteral("FAC_ID"), provider);
    callModule(kHistoryModule, "ShowSearch");
    if (!QFileInfo::exists(path))
        return;
    importHistoryRows(files::readDataPacket(path));
}

int DataImports::importHistoryRows(const files::DataPacket& packet)
{
    const int chk = packet.column(QStringLiteral("chk"));
    const int code = packet.column(QStringLiteral("TEMPPRODID"));
    RecordSet& lines = m_records.CDS_InstorageSub;
    const int total = int(packet.rows.size());
    BusyCursor busy(m_ui);
    ProgressScope progress(m_ui, total);
    int added = 0;
    for (int row = 0; row < total; ++row) {
        const QVariantList& values = packet.rows[row];
        if (files::flagIs(values.value(chk).toString(), QLatin1String("Y"))) {
            // Appending stores the line before; a refusal there or of the code has said why.
            lines.append();
            lines.setValue(lf::TEMPPRODID, values.value(code).toString());
            ++added;
        }
        if (!progress.step(row + 1))
            break;
    }
    return added;
}

}  // namespace tovra::bill
