#include "platform/db/connection_params.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/errors.h"
#include "platform/files/ini_file.h"

namespace tovra::db {

namespace {

Q_LOGGING_CATEGORY(lcConfig, "tovra.config")

const QString kDatabase = QStringLiteral("Database");
const QString kUser = QStringLiteral("User_Name");
const QString kPassword = QStringLiteral("Password");

[[noreturn]] void refuse(const QString& text)
{
    qCWarning(lcConfig).noquote() << "connection file refused:" << text;
    throw ConnectionFileError(text);
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The sections a file holds, as written, for a message about a misspelt one.
QStringList sectionsOf(const QByteArray& bytes)
{
    QStringList names;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray t = raw.trimmed();
        const qsizetype close = t.indexOf(']');
        if (t.startsWith('[') && close > 1)
            names << QString::fromLatin1(t.left(close + 1));
    }
    return names;
}

// An INI file is lines of sections, keys with values, comments and blanks. Anything else means
// the file is not what it should be (a binary file, a file cut short, another program's
// format): naming the line helps more than reading what can be read from it.
void checkStructure(const QByteArray& bytes, const QString& path)
{
    if (bytes.contains('\0'))
        refuse(QStringLiteral("連線設定檔 %1 不是文字檔（含有二進位資料），無法讀取連線設定。").arg(shown(path)));
    int number = 0;
    for (const QByteArray& raw : bytes.split('\n')) {
        ++number;
        QByteArray t = raw.trimmed();
        if (number == 1 && t.startsWith("\xEF\xBB\xBF"))
            t = t.mid(3).trimmed();
        if (t.isEmpty() || t.startsWith(';') || t.startsWith('#'))
            continue;
        if (t.startsWith('[') && t.indexOf(']') > 1)
            continue;
        const qsizetype eq = t.indexOf('=');
        if (eq > 0 && !t.left(eq).trimmed().isEmpty() && !t.startsWith('['))
            continue;
        refuse(QStringLiteral("連線設定檔 %1 第 %2 行不是「[節名]」、「名稱=值」或註解，檔案格式有誤。")
                   .arg(shown(path))
                   .arg(number));
    }
}

QString valueOf(const files::IniFile& ini, const QString& path, const QString& name, const QString& key)
{
    try {
        return ini.value(name, key);
    } catch (const files::Error& e) {
        // Where the bytes are wrong helps; for the password even that is left out.
        const QString why = key == kPassword ? QStringLiteral("不是有效的 Big5 文字") : e.message();
        refuse(QStringLiteral("連線設定檔 %1 的 [%2] %3 無法讀取：%4").arg(shown(path), name, key, why));
    }
}

// Refuses a file other users may read or change: it holds the clerks' database password, and
// whoever may write it decides where the bills go.
void checkPrivate(const QString& path, const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        refuse(QStringLiteral("連線設定檔 %1 不是一般檔案，無法讀取連線設定。").arg(shown(path)));
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        refuse(QStringLiteral("連線設定檔 %1 含有資料庫密碼，但其他使用者也能讀取或修改（權限 %2）。"
                              "請執行：chmod 600 %3")
                   .arg(shown(path))
                   .arg(QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')))
                   .arg(shown(path)));
}

}  // namespace

bool ConnectionParams::isRemote() const
{
    // "host:path" or "host/port:path"; a single drive letter before the colon is a path.
    const int colon = database.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    if (colon == 1 && database[0].isLetter())
        return false;
    return !database.left(colon).contains(QLatin1Char('\\')) && !database.startsWith(QLatin1Char('/'));
}

ConnectionParams parseConnectionFile(const QByteArray& bytes, const QString& path, const QString& name)
{
    checkStructure(bytes, path);
    files::IniFile ini;
    ini.loadFromBytes(bytes, path);
    ConnectionParams p;
    p.database = valueOf(ini, path, name, kDatabase);
    if (p.database.isEmpty()) {
        const QStringList sections = sectionsOf(bytes);
        bool hasSection = false;
        for (const QString& s : sections)
            hasSection = hasSection || s.mid(1, s.size() - 2).trimmed().compare(name, Qt::CaseInsensitive) == 0;
        if (!hasSection)
            refuse(QStringLiteral("連線設定檔 %1 沒有 [%2] 一節%3，無法得知要連線的資料庫。")
                       .arg(shown(path), name,
                            sections.isEmpty()
                                ? QString()
                                : QStringLiteral("（檔案中的節：%1）").arg(sections.join(QStringLiteral("、")))));
        refuse(QStringLiteral("連線設定檔 %1 的 [%2] 沒有 Database= 一行（或其值是空的），無法得知要連線的資料庫。")
                   .arg(shown(path), name));
    }
    p.user = valueOf(ini, path, name, kUser);
    p.password = valueOf(ini, path, name, kPassword);
    return p;
}

ConnectionParams loadConnectionParams(const QString& hostFolder, const QString& name)
{
    const QDir host(hostFolder);
    const QString path = host.filePath(QString::fromLatin1(kConnectionFileName));
    const QByteArray native = QFile::encodeName(path);
    struct stat st { };
    ConnectionParams p;
    const bool noFile = ::lstat(native.constData(), &st) != 0 && errno == ENOENT;
    if (noFile) {
        // No file at all (not even a link to a missing one): a clerk alone on this machine.
        p.database = QStringLiteral("Data/POSDATA.GDB");
    } else {
        if (::stat(native.constData(), &st) != 0)
            refuse(QStringLiteral("無法讀取連線設定檔 %1：%2")
                       .arg(shown(path), QString::fromLocal8Bit(std::strerror(errno))));
        checkPrivate(path, st);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("無法讀取連線設定檔 %1：%2").arg(shown(path), f.errorString()));
        p = parseConnectionFile(f.readAll(), path, name);
    }
    if (!p.isRemote() && QFileInfo(p.database).isRelative())
        p.database = QDir::cleanPath(host.absoluteFilePath(p.database));
    if (noFile)
        qCInfo(lcConfig).noquote() << "no" << shown(path) << "- the embedded database" << shown(p.database);
    else
        qCInfo(lcConfig).noquote() << "database" << p.database << (p.isRemote() ? "(server)" : "(embedded)")
                                   << "as user" << (p.user.isEmpty() ? QStringLiteral("(none)") : p.user) << "from"
                                   << shown(path);
    return p;
}

QByteArray connectionFileBytes(const QByteArray& existing, const ConnectionParams& params, const QString& name)
{
    files::IniFile ini;
    ini.loadFromBytes(existing);
    const std::pair<QString, QString> keys[] = {
        {kDatabase, params.database}, {kUser, params.user}, {kPassword, params.password}};
    for (const auto& [key, value] : keys) {
        // The reader trims blanks and a pair of quotes around a value: such a value would not
        // come back as it was written.
        const bool quoted = value.size() >= 2 &&
            ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
             (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))));
        if (value != value.trimmed() || quoted)
            throw ConnectionFileError(QStringLiteral("%1 的前後不可有空白或引號，否則讀回時會不同。")
                                          .arg(key == kPassword ? QStringLiteral("密碼") : key));
        try {
            ini.setValue(name, key, value);
        } catch (const files::Error&) {
            // The message of the INI layer would repeat the value: never for the password.
            throw ConnectionFileError(QStringLiteral("%1 含有 Big5 無法表示的字元或換行，無法寫入連線設定檔。")
                                          .arg(key == kPassword ? QStringLiteral("密碼") : key));
        }
    }
    QByteArray bytes = ini.toBytes();
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    return bytes;
}

void saveConnectionParams(const QString& iniPath, const ConnectionParams& params, const QString& name)
{
    QByteArray existing;
    QFile old(iniPath);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Cannot read %1: %2").arg(iniPath, old.errorString()));
        existing = old.readAll();
        old.close();
    }
    const QByteArray bytes = connectionFileBytes(existing, params, name);

    const QByteArray native = QFile::encodeName(iniPath);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DbError(QStringLiteral("Cannot write %1").arg(iniPath));
    bool ok = ::fchmod(fd, 0600) == 0;  // an older file may have been wider open
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        throw DbError(QStringLiteral("Cannot write %1").arg(iniPath));
}

}  // namespace tovra::db
