#pragma once
// The export's files read back as a spreadsheet user's tools read them: a workbook by openpyxl,
// a CSV file by Python's csv module (read_back_table.py, run with the distribution's Python,
// READ_BACK_PYTHON, which has python3-openpyxl).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace tovra::test {

inline QJsonObject readBack(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral(READ_BACK_PYTHON), {QStringLiteral(READ_BACK_SCRIPT), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "reading back " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The rows of a read-back file.
inline QJsonArray rowsOf(const QJsonObject& table) { return table.value(QStringLiteral("rows")).toArray(); }

// A cell's text as the file holds it: a CSV cell is text, a workbook's cell an object.
inline QString cellText(const QJsonArray& rows, int row, int column)
{
    const QJsonValue c = rows.at(row).toArray().at(column);
    if (c.isString())
        return c.toString();
    const QJsonValue v = c.toObject().value(QStringLiteral("value"));
    return v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString();
}

// A workbook cell's type: "n" for a number, "s" for text; "" for an empty cell.
inline QString cellType(const QJsonArray& rows, int row, int column)
{
    return rows.at(row).toArray().at(column).toObject().value(QStringLiteral("type")).toString();
}

inline QString cellFormat(const QJsonArray& rows, int row, int column)
{
    return rows.at(row).toArray().at(column).toObject().value(QStringLiteral("format")).toString();
}

inline double cellNumber(const QJsonArray& rows, int row, int column)
{
    const QJsonValue c = rows.at(row).toArray().at(column);
    return c.isString() ? c.toString().toDouble() : c.toObject().value(QStringLiteral("value")).toDouble();
}

}  // namespace tovra::test
