#include "forms/base/rights_table.h"

namespace tovra {

namespace {

int columnIndex(const QStringList& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

RightsTable::RightsTable(QStringList columns, QList<QVariantList> rows, QString source)
    : m_columns(std::move(columns))
    , m_rows(std::move(rows))
    , m_source(std::move(source))
{
}

int RightsTable::check(const QString& formName, const QString& right) const
{
    const int nameCol = columnIndex(m_columns, QStringLiteral("Form_name"));
    if (nameCol < 0)
        throw std::runtime_error(QStringLiteral("%1: Field 'Form_name' not found").arg(m_source).toStdString());
    const int rightCol = columnIndex(m_columns, right);
    if (rightCol < 0)
        throw std::runtime_error(QStringLiteral("%1: Field '%2' not found").arg(m_source, right).toStdString());
    for (const QVariantList& row : m_rows) {
        if (row.value(nameCol).toString() != formName)
            continue;
        const QVariant v = row.value(rightCol);
        if (v.isNull())
            return 0;
        bool ok = false;
        const int value = v.toString().trimmed().toInt(&ok);
        // Anything that is not a whole number grants nothing.
        return ok ? value : 0;
    }
    return 0;
}

}  // namespace tovra
