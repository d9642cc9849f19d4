#include "bill/bill_draft.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace tovra::bill {

namespace {

const QString kFormat = QStringLiteral("tovra-bill-draft");
// Encoded clerk ids longer than this are cut and told apart by a hash: a file name has its limit.
constexpr int kLongestName = 120;

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

QJsonValue toJson(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return v.toLongLong();
    default:
        return v.toString();
    }
}

[[noreturn]] void malformed(const QString& why) { throw DraftError(QStringLiteral("草稿內容有誤：%1").arg(why)); }

// The value for a field of that type, or a refusal naming where it was found.
QVariant fromJson(const QJsonValue& v, const Field& f, const QString& where)
{
    if (v.isNull())
        return {};
    switch (f.type()) {
    case FieldType::Text:
        if (v.isString())
            return v.toString();
        break;
    case FieldType::Real:
        if (v.isDouble())
            return v.toDouble();
        break;
    case FieldType::Integer: {
        const double d = v.toDouble(std::nan(""));
        if (v.isDouble() && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max())
            return int(d);
        break;
    }
    }
    malformed(QStringLiteral("%1 的欄位 %2 值不合").arg(where, f.name()));
}

const Field& knownField(const RecordSet& rs, const QString& name, const QString& where)
{
    const Field* f = rs.findField(name);
    if (!f || f->isCalculated())
        malformed(QStringLiteral("%1 沒有欄位 %2").arg(where, name));
    return *f;
}

QString encodeName(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("_");  // an encoding never ends at "_" alone
    QString out;
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("_%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    if (out.size() <= kLongestName)
        return out;
    const QByteArray hash = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return out.left(kLongestName - 17) + QLatin1Char('~') + QString::fromLatin1(hash);
}

void writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw DraftError(systemError());
        p += n;
        left -= n;
    }
}

}  // namespace

QVariant BillDraft::headerValue(const QString& field) const
{
    for (const auto& [name, value] : header)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QVariant BillDraft::lineValue(int row, const QString& field) const
{
    for (int c = 0; c < lineFields.size(); ++c)
        if (lineFields[c].compare(field, Qt::CaseInsensitive) == 0)
            return lines.value(row).value(c);
    return {};
}

BillDraft captureDraft(const RecordSet& header, const RecordSet& lines)
{
    BillDraft d;
    if (header.isActive() && !header.isEmpty())
        for (int i = 0; i < header.fieldCount(); ++i)
            if (!header.fieldAt(i).isCalculated())
                d.header.append({header.fieldAt(i).name(), header.fieldAt(i).value()});
    QVector<int> columns;
    for (int i = 0; i < lines.fieldCount(); ++i)
        if (!lines.fieldAt(i).isCalculated()) {
            columns.append(i);
            d.lineFields.append(lines.fieldAt(i).name());
        }
    if (!lines.isActive())
        return d;
    d.lines.reserve(lines.rowCount());
    for (int row = 0; row < lines.rowCount(); ++row) {
        QVariantList values;
        values.reserve(columns.size());
        for (int c : columns)
            values.append(lines.valueAt(row, c));
        d.lines.append(std::move(values));
    }
    if (lines.isEditing())
        d.editingLine = lines.currentRow();
    return d;
}

QByteArray draftToJson(const BillDraft& d)
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), kFormat);
    o.insert(QStringLiteral("version"), BillDraft::kVersion);
    o.insert(QStringLiteral("origin"),
             d.origin == BillDraft::Origin::Edit ? QStringLiteral("edit") : QStringLiteral("new"));
    o.insert(QStringLiteral("clerk"), d.clerk);
    o.insert(QStringLiteral("window"), d.window);
    o.insert(QStringLiteral("written"), d.written.toUTC().toString(Qt::ISODate));
    if (d.origin == BillDraft::Origin::Edit) {
        o.insert(QStringLiteral("baseBill"), d.baseBill);
        o.insert(QStringLiteral("baseStamp"), d.baseStamp);
    }
    o.insert(QStringLiteral("billDateEntry"), d.billDateEntry);
    o.insert(QStringLiteral("accountsDateEntry"), d.accountsDateEntry);
    QJsonObject header;
    for (const auto& [name, value] : d.header)
        header.insert(name, toJson(value));
    o.insert(QStringLiteral("header"), header);
    o.insert(QStringLiteral("lineFields"), QJsonArray::fromStringList(d.lineFields));
    QJsonArray rows;
    for (const QVariantList& line : d.lines) {
        QJsonArray row;
        for (const QVariant& v : line)
            row.append(toJson(v));
        rows.append(row);
    }
    o.insert(QStringLiteral("lines"), rows);
    o.insert(QStringLiteral("editingLine"), d.editingLine);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

BillDraft draftFromJson(const QByteArray& json, const RecordSet& header, const RecordSet& lines)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        malformed(QStringLiteral("第 %1 個字元：%2").arg(error.offset).arg(error.errorString()));
    if (!doc.isObject())
        malformed(QStringLiteral("不是草稿檔"));
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != kFormat)
        malformed(QStringLiteral("不是草稿檔"));
    const QJsonValue version = o.value(QStringLiteral("version"));
    if (version.toInt(-1) != BillDraft::kVersion)
        malformed(QStringLiteral("格式版本 %1 不是這一版能讀的").arg(version.toVariant().toString()));

    BillDraft d;
    const QString origin = o.value(QStringLiteral("origin")).toString();
    if (origin == QLatin1String("edit"))
        d.origin = BillDraft::Origin::Edit;
    else if (origin != QLatin1String("new"))
        malformed(QStringLiteral("單據狀態「%1」不明").arg(origin));
    d.clerk = o.value(QStringLiteral("clerk")).toString();
    d.window = o.value(QStringLiteral("window")).toString();
    d.written = QDateTime::fromString(o.value(QStringLiteral("written")).toString(), Qt::ISODate);
    d.baseBill = o.value(QStringLiteral("baseBill")).toString();
    d.baseStamp = o.value(QStringLiteral("baseStamp")).toString();
    if (d.origin == BillDraft::Origin::Edit && d.baseBill.isEmpty())
        malformed(QStringLiteral("修改中的單據沒有單號"));
    d.billDateEntry = o.value(QStringLiteral("billDateEntry")).toString();
    d.accountsDateEntry = o.value(QStringLiteral("accountsDateEntry")).toString();

    const QJsonValue headerValue = o.value(QStringLiteral("header"));
    if (!headerValue.isObject())
        malformed(QStringLiteral("沒有表頭"));
    const QString headerPlace = QStringLiteral("表頭");
    const QJsonObject h = headerValue.toObject();
    for (auto it = h.begin(); it != h.end(); ++it)
        d.header.append({it.key(), fromJson(it.value(), knownField(header, it.key(), headerPlace), headerPlace)});

    const QJsonValue fieldsValue = o.value(QStringLiteral("lineFields"));
    const QJsonValue linesValue = o.value(QStringLiteral("lines"));
    if (!fieldsValue.isArray() || !linesValue.isArray())
        malformed(QStringLiteral("沒有明細"));
    std::vector<const Field*> fields;
    const QJsonArray names = fieldsValue.toArray();
    for (const auto& name : names) {
        if (!name.isString())
            malformed(QStringLiteral("明細欄位名稱不是文字"));
        fields.push_back(&knownField(lines, name.toString(), QStringLiteral("明細")));
        d.lineFields.append(name.toString());
    }
    const QJsonArray rows = linesValue.toArray();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows.at(r).toArray();
        const QString place = QStringLiteral("第 %1 筆明細").arg(r + 1);
        if (!rows.at(r).isArray() || row.size() != qsizetype(fields.size()))
            malformed(QStringLiteral("%1 的欄位數不合").arg(place));
        QVariantList values;
        values.reserve(row.size());
        for (qsizetype c = 0; c < row.size(); ++c)
            values.append(fromJson(row.at(c), *fields[size_t(c)], place));
        d.lines.append(std::move(values));
    }
    d.editingLine = o.value(QStringLiteral("editingLine")).toInt(-1);
    if (d.editingLine < -1 || d.editingLine >= d.lines.size())
        malformed(QStringLiteral("編輯中的明細 %1 不存在").arg(d.editingLine + 1));
    return d;
}

QString draftFileName(const QString& clerk, const QString& window)
{
    return encodeName(clerk) + QLatin1Char('-') + encodeName(window) + QStringLiteral(".json");
}

void writeFileAtomically(const QString& path, const QByteArray& data)
{
    const QByteArray target = QFile::encodeName(path);
    // One temporary name per draft: a draft has one writer, and a leftover of a crash mid-write
    // is simply written over.
    const QByteArray temp = target + ".tmp";
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const auto fail = [&path](const QString& why) {
        throw DraftError(QStringLiteral("無法寫入單據草稿 %1：%2").arg(path, why));
    };
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(systemError());
    try {
        writeAll(fd, data);
        // On the disk before the rename: a rename that reached the disk ahead of the data would
        // leave an empty draft after a power cut.
        if (::fsync(fd) != 0)
            throw DraftError(systemError());
    } catch (const DraftError& e) {
        ::close(fd);
        ::unlink(temp.constData());
        fail(e.text());
    }
    if (::close(fd) != 0) {
        const QString why = systemError();
        ::unlink(temp.constData());
        fail(why);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const QString why = systemError();
        ::unlink(temp.constData());
        fail(why);
    }
    // The rename itself is kept only once the folder's entry is on the disk.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail(systemError());
    const bool synced = ::fsync(dir) == 0;
    const QString why = synced ? QString() : systemError();
    ::close(dir);
    if (!synced)
        fail(why);
}

QString keepAside(const QString& path, const QDateTime& now)
{
    const QString base = path + QStringLiteral(".kept-") + now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        throw DraftError(QStringLiteral("無法把單據草稿 %1 另存為 %2：%3").arg(path, aside, systemError()));
    return aside;
}

}  // namespace tovra::bill
