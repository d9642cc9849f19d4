#include "demo/labels/bar_list.h"

#include <QDir>

#include "platform/files/big5.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"
#include "platform/files/texts.h"

namespace tovra::demo {

namespace {

bool isPriceText(const QString& text)
{
    if (text.isEmpty())
        return true;
    try {
        files::strToFloat(text);
        return true;
    } catch (const files::ConvertError&) {
        return false;
    }
}

}  // namespace

BarList parseBarList(const QByteArray& bytes)
{
    BarList result;
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;  // the file's last CRLF leaves one; a blank line holds no label either
        QString text;
        try {
            text = files::fromBig5(raw);
        } catch (const files::EncodingError&) {
            result.issues.append({lineNo, QStringLiteral("不是 Big5 文字")});
            continue;
        }
        const QStringList f = text.split(QLatin1Char(','));
        if (f.size() != 6) {
            result.issues.append({lineNo, QStringLiteral("應有 6 個欄位，此行有 %1 個").arg(f.size())});
            continue;
        }
        if (!isPriceText(f[3].trimmed()) || !isPriceText(f[4].trimmed())) {
            result.issues.append({lineNo, QStringLiteral("售價不是數字")});
            continue;
        }
        result.labels.append(
            {f[0].trimmed(), f[1].trimmed(), f[2].trimmed(), f[3].trimmed(), f[4].trimmed(), f[5].trimmed()});
    }
    return result;
}

QString barListPathFromSettings(const QString& folder)
{
    const QDir dir(folder);
    const QString ini = dir.filePath(QStringLiteral("FormHelvin.ini"));
    const QString source = files::IniFile::readString(ini, QStringLiteral("param"), QStringLiteral("SourceFile"));
    if (source.isEmpty())
        throw files::FileError(QStringLiteral("%1 沒有標籤檔的位置（[param] SourceFile）").arg(ini));
    return QDir::cleanPath(dir.absoluteFilePath(source));
}

}  // namespace tovra::demo
