#pragma once
// The rights table of Power.dat: one row per window, S_* columns where only 1 grants.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace tovra {

class RightsTable {
public:
    RightsTable() = default;
    // Columns and rows as read from the file; source names the file in errors.
    RightsTable(QStringList columns, QList<QVariantList> rows, QString source);

    // The value of the right for the window, or 0 when no row matches. The form name must match
    // exactly, letter case included. A column missing from the file is an error naming it.
    int check(const QString& formName, const QString& right) const;
    bool granted(const QString& formName, const QString& right) const { return check(formName, right) == 1; }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    QString m_source;
};

}  // namespace tovra
