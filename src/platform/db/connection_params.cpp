#include "platform/db/connection_params.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/db_error.h"

namespace tovra::db {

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

namespace {

// Just enough INI to read one section of dbconnections.ini; the general INI library of the
// files layer replaces it once it is there.
QString decodeIni(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = decodeIni(f.readAll()).split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

bool isSectionHeader(const QString& trimmed, QString* name)
{
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

}  // namespace

ConnectionParams loadConnectionParams(const QString& hostFolder, const QString& name)
{
    const QDir host(hostFolder);
    ConnectionParams p;
    bool inSection = false;
    bool found = false;
    for (const QString& line : readLines(host.filePath(QStringLiteral("dbconnections.ini")))) {
        const QString t = line.trimmed();
        QString section;
        if (isSectionHeader(t, &section)) {
            inSection = section.compare(name, Qt::CaseInsensitive) == 0;
            found = found || inSection;
            continue;
        }
        if (!inSection || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        const int eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = t.left(eq).trimmed();
        const QString value = t.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0)
            p.database = value;
        else if (key.compare(QLatin1String("User_Name"), Qt::CaseInsensitive) == 0)
            p.user = value;
        else if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
            p.password = value;
    }
    if (!found || p.database.isEmpty())
        p.database = QStringLiteral("Data/POSDATA.GDB");
    if (!p.isRemote() && QFileInfo(p.database).isRelative())
        p.database = QDir::cleanPath(host.absoluteFilePath(p.database));
    return p;
}

void saveConnectionParams(const QString& iniPath, const ConnectionParams& params, const QString& name)
{
    // Keep every other section as it was; drop the old copy of ours.
    QStringList out;
    bool skipping = false;
    for (const QString& line : readLines(iniPath)) {
        QString section;
        if (isSectionHeader(line.trimmed(), &section))
            skipping = section.compare(name, Qt::CaseInsensitive) == 0;
        if (!skipping)
            out << line;
    }
    while (!out.isEmpty() && out.last().trimmed().isEmpty())
        out.removeLast();
    if (!out.isEmpty())
        out << QString();
    out << QLatin1Char('[') + name + QLatin1Char(']') << QStringLiteral("Database=") + params.database
        << QStringLiteral("User_Name=") + params.user << QStringLiteral("Password=") + params.password << QString();
    const QByteArray bytes = out.join(QLatin1Char('\n')).toUtf8();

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
