#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace tovra::demo {

// One label of barlist.txt, the fields as the bill window wrote them.
struct BarLabel {
    QString barcode;
    QString name;
    QString providerId;
    QString price;  // plain decimal text, empty when the product has none
    QString shopPrice;
    QString remark;
};

// A line that gives no label, numbered from 1 as an editor shows it.
struct BarListIssue {
    int line = 0;
    QString message;
};

struct BarList {
    QList<BarLabel> labels;  // in file order, repeated lines repeated
    QList<BarListIssue> issues;
};

// Reads barlist.txt: Big5, one label per line (CRLF; a bare LF is taken too), six fields
// separated by single commas, no quoting. Empty lines are skipped silently. A line with
// another number of fields, bytes that are not Big5 or a price that is not a number is
// reported and skipped; the other lines still give their labels.
BarList parseBarList(const QByteArray& bytes);

// The full path of barlist.txt that FormHelvin.ini in `folder` names ([param] SourceFile;
// a relative path is taken from `folder`). Throws tovra::files::FileError naming the file
// when the setting is missing, or tovra::files::EncodingError for a value that is not Big5.
QString barListPathFromSettings(const QString& folder);

}  // namespace tovra::demo
