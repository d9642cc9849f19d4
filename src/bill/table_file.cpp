#include "bill/table_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <xlsxwriter.h>

#include "platform/recordset/display_format.h"

namespace tovra::bill {

ExportError::~ExportError() = default;

TableFile::~TableFile() = default;

TableFormat tableFormatOf(const QString& path)
{
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? TableFormat::Csv : TableFormat::Xlsx;
}

QString refusedWriteText(const QString& path, int error)
{
    QString why;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        why = QStringLiteral("磁碟空間不足");
        break;
    case EFBIG:
        why = QStringLiteral("檔案超過磁碟或系統允許的大小");
        break;
    case EACCES:
    case EPERM:
        why = QStringLiteral("沒有寫入這個資料夾的權限");
        break;
    case EROFS:
        why = QStringLiteral("磁碟是唯讀的");
        break;
    case ENOENT:
    case ENOTDIR:
        why = QStringLiteral("資料夾不存在");
        break;
    default:
        why = QString::fromLocal8Bit(std::strerror(error));
    }
    return QStringLiteral("無法寫入檔案「%1」：%2。檔案未建立。").arg(QDir::toNativeSeparators(path), why);
}

namespace {

// The file the rows go to until they are all there: hidden, beside the path (so that the
// rename at the end stays on one file system and replaces the path in one step), and removed
// unless committed.
class HiddenFile {
public:
    explicit HiddenFile(const QString& path) : m_path(path)
    {
        const QFileInfo info(path);
        const QString dir = info.absolutePath();
        m_name = QFile::encodeName(dir + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        m_fd = ::mkstemp(m_name.data());
        if (m_fd < 0) {
            // A file name the folder cannot hold says nothing of the folder: say it of the path.
            const int error = errno;
            m_name.clear();
            throw ExportError(refusedWriteText(path, error == ENOENT && !QFileInfo(dir).isDir() ? ENOTDIR : error));
        }
        // mkstemp makes it private; a spreadsheet file is read like any other of the clerk's.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
    }
    ~HiddenFile()
    {
        closeQuietly();
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    HiddenFile(const HiddenFile&) = delete;
    HiddenFile& operator=(const HiddenFile&) = delete;

    const QByteArray& name() const { return m_name; }

    void write(const char* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                refused(n < 0 ? errno : ENOSPC);
            data += n;
            size -= size_t(n);
        }
    }
    // Another writer fills the file by its name (the workbook): the descriptor is not needed.
    void closeQuietly()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // Whatever the disk still holds back is written before the file takes the path's place:
    // a full disk can refuse it only now.
    void commit()
    {
        const int fd = m_fd >= 0 ? m_fd : ::open(m_name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            refused(errno);
        const bool synced = ::fsync(fd) == 0;
        const int syncError = errno;
        const bool closed = ::close(fd) == 0;
        m_fd = -1;
        if (!synced)
            refused(syncError);
        if (!closed)
            refused(errno);
        if (::rename(m_name.constData(), QFile::encodeName(m_path).constData()) != 0)
            refused(errno);
        m_name.clear();
    }
    [[noreturn]] void refused(int error) const { throw ExportError(refusedWriteText(m_path, error)); }

private:
    QString m_path;
    QByteArray m_name;
    int m_fd = -1;
};

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isEmptyCell(const QVariant& v) { return !v.isValid() || v.isNull(); }

// ---- CSV

class CsvFile : public TableFile {
public:
    explicit CsvFile(const QString& path) : TableFile(path), m_file(path)
    {
        // The byte-order mark is what tells a spreadsheet the file is UTF-8 rather than the
        // system's code page, which would show the Chinese as noise.
        m_buffer.append("\xEF\xBB\xBF");
    }

    void setColumns(const QList<TableColumn>&) override { }
    void titleRow(const QStringList& titles) override
    {
        QVariantList values;
        for (const QString& t : titles)
            values.append(t);
        row(values);
    }
    void row(const QVariantList& values) override
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                m_buffer.append(',');
            appendCell(values[i]);
        }
        m_buffer.append("\r\n");
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    void finish() override
    {
        flush();
        m_file.commit();
    }

private:
    static constexpr qsizetype kFlushAt = qsizetype(64) * 1024;

    void appendCell(const QVariant& v)
    {
        if (isEmptyCell(v))
            return;
        if (isNumber(v)) {
            // Plain digits and a point, no grouping: a spreadsheet takes it as a number.
            const double d = v.toDouble();
            if (std::isfinite(d))
                m_buffer.append(floatToText(d).toLatin1());
            return;
        }
        const QString text = v.toString();
        static const QString kNeedsQuotes = QStringLiteral(",\"\r\n");
        bool quote = text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
        for (const QChar c : text)
            quote = quote || kNeedsQuotes.contains(c);
        if (!quote) {
            m_buffer.append(text.toUtf8());
            return;
        }
        m_buffer.append('"');
        m_buffer.append(QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8());
        m_buffer.append('"');
    }
    void flush()
    {
        m_file.write(m_buffer.constData(), size_t(m_buffer.size()));
        m_buffer.clear();
    }

    HiddenFile m_file;
    QByteArray m_buffer;
};

// ---- XLSX

// A workbook's sheet name: at most 31 characters, none of []:*?/\ (a month's "/" reads as "-").
QString sheetNameFor(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            c = QLatin1Char('-');
        else if (QStringLiteral("[]:*?").contains(c))
            c = QLatin1Char('_');
    out = out.left(31).trimmed();
    return out.isEmpty() ? QStringLiteral("Sheet1") : out;
}

// The window's "#,#0.00" in a workbook's notation: grouping is written "#,##0" there.
QByteArray workbookFormat(const QString& format)
{
    QString f = format;
    if (f.startsWith(QLatin1String("#,#0")))
        f = QStringLiteral("#,##0") + f.mid(4);
    return f.toUtf8();
}

class XlsxFile : public TableFile {
public:
    XlsxFile(const QString& path, const QString& sheetName) : TableFile(path), m_file(path)
    {
        m_file.closeQuietly();
        // Rows are written to the sheet as they come instead of being held until the end.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(m_file.name().constData(), &options);
        if (!m_book)
            throw ExportError(refusedWriteText(path, ENOMEM));
        m_sheet = workbook_add_worksheet(m_book, sheetNameFor(sheetName).toUtf8().constData());
        if (!m_sheet)
            failed(LXW_ERROR_CREATING_TMPFILE);
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
    }
    ~XlsxFile() override
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }

    void setColumns(const QList<TableColumn>& columns) override
    {
        m_formats.clear();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const TableColumn& c = columns[i];
            m_formats.append(c.numberFormat.isEmpty() ? nullptr : formatFor(c.numberFormat));
            if (c.width > 0)
                check(worksheet_set_column(m_sheet, lxw_col_t(i), lxw_col_t(i), c.width, nullptr));
        }
    }
    void titleRow(const QStringList& titles) override
    {
        for (qsizetype i = 0; i < titles.size(); ++i)
            check(worksheet_write_string(m_sheet, m_row, lxw_col_t(i), titles[i].toUtf8().constData(), m_bold));
        ++m_row;
    }
    void row(const QVariantList& values) override
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            const auto col = lxw_col_t(i);
            if (isEmptyCell(v))
                continue;
            if (isNumber(v)) {
                const double d = v.toDouble();
                if (std::isfinite(d))
                    check(worksheet_write_number(m_sheet, m_row, col, d, m_formats.value(i)));
                continue;
            }
            // A cell breaks its lines with LF alone: a CR would be written as an escape that
            // not every reader turns back.
            QString t = v.toString();
            t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            const QByteArray text = t.toUtf8();
            if (!text.isEmpty())
                check(worksheet_write_string(m_sheet, m_row, col, text.constData(), nullptr));
        }
        ++m_row;
    }
    void finish() override
    {
        errno = 0;
        const lxw_error result = workbook_close(std::exchange(m_book, nullptr));
        if (result != LXW_NO_ERROR)
            failed(result);
        m_file.commit();
    }

private:
    lxw_format* formatFor(const QString& numberFormat)
    {
        lxw_format*& f = m_numberFormats[numberFormat];
        if (!f) {
            f = workbook_add_format(m_book);
            format_set_num_format(f, workbookFormat(numberFormat).constData());
        }
        return f;
    }
    void check(lxw_error result)
    {
        if (result != LXW_NO_ERROR)
            failed(result);
    }
    // The library says what failed in its terms; the system's error number, where it left one,
    // says why in the clerk's.
    [[noreturn]] void failed(lxw_error result)
    {
        const int error = errno;
        switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EACCES:
        case EPERM:
        case EROFS:
            m_file.refused(error);
        default:
            throw ExportError(QStringLiteral("無法寫入檔案「%1」：%2。檔案未建立。")
                                  .arg(QDir::toNativeSeparators(path()), QString::fromUtf8(lxw_strerror(result))));
        }
    }

    HiddenFile m_file;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    QList<lxw_format*> m_formats;
    QHash<QString, lxw_format*> m_numberFormats;
    lxw_row_t m_row = 0;
};

}  // namespace

std::unique_ptr<TableFile> TableFile::create(const QString& path, const QString& sheetName)
{
    if (tableFormatOf(path) == TableFormat::Csv)
        return std::make_unique<CsvFile>(path);
    return std::make_unique<XlsxFile>(path, sheetName);
}

}  // namespace tovra::bill
