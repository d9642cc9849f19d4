#include "dialogs/lookup_dialog.h"

#include <QHash>

#include "platform/db/connection.h"
#include "platform/db/statement_row_source.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"
#include "platform/os/ui_port.h"

namespace tovra::dialogs {

namespace {

const QString kNoField = QStringLiteral("請選擇查詢條件!");
const QString kNotFound = QStringLiteral("找不到該條件資料!");
// A result holds as many rows as the clerk scrolls to, read in packets as the grid needs them.
constexpr int kResultPacket = 100;

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

MatchMode matchModeFromInt(int mode)
{
    return mode == 1 ? MatchMode::Prefix : mode == 2 ? MatchMode::Contains : MatchMode::Exact;
}

QString searchPattern(const QString& text, MatchMode mode)
{
    switch (mode) {
    case MatchMode::Prefix:
        return text + QLatin1Char('%');
    case MatchMode::Contains:
        return QLatin1Char('%') + text + QLatin1Char('%');
    case MatchMode::Exact:
        break;
    }
    return text;
}

SearchCondition searchCondition(const TableColumn& column, const QString& text, MatchMode mode)
{
    const QString quoted = quoteIdentifier(column.name);
    // The engine uses no index for LIKE with a parameter, so a text column searched for the text
    // itself or its beginning is compared in a form that can. Not with a wildcard typed, and not
    // with a trailing blank in exact mode: "=" ignores trailing blanks, LIKE does not.
    const bool wildcard = text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_'));
    if (column.isText && !wildcard) {
        if (mode == MatchMode::Exact && !text.endsWith(QLatin1Char(' ')))
            return {QStringLiteral("%1 = :TEXT").arg(quoted), QStringLiteral("TEXT"), text};
        if (mode == MatchMode::Prefix)
            return {QStringLiteral("%1 starting with :TEXT").arg(quoted), QStringLiteral("TEXT"), text};
    }
    // LIKE compares text; a number column is compared as its text instead of making the engine
    // read "%" as a number.
    const QString compared = column.isText ? quoted : QStringLiteral("cast(%1 as varchar(64))").arg(quoted);
    return {QStringLiteral("%1 like :PATTERN").arg(compared), QStringLiteral("PATTERN"), searchPattern(text, mode)};
}

Navigation navigationOf(const RecordSet* list)
{
    if (!list || !list->isActive() || list->isEmpty() || list->isEditing() || list->currentRow() < 0)
        return {};
    const bool atFirst = list->currentRow() == 0;
    const bool atLast = list->currentRow() == list->rowCount() - 1 && !list->canFetchMore();
    return {!atFirst, !atFirst, !atLast, !atLast};
}

RememberedSearch readRememberedSearch(const QString& iniPath)
{
    RememberedSearch r;
    files::IniFile ini;
    try {
        ini.load(iniPath);
        const QString section = QString::fromLatin1(LookupDialog::kSection);
        r.combo = ini.intValue(section, QStringLiteral("Combo"), 0);
        r.radio = ini.intValue(section, QStringLiteral("Radio"), 0);
        r.edit = ini.value(section, QStringLiteral("Edit"));
    } catch (const std::exception&) {
        // An unreadable file or a text that is no Big5 only loses the remembered search.
        return {};
    }
    return r;
}

bool writeRememberedSearch(const QString& iniPath, const RememberedSearch& search)
{
    const QString section = QString::fromLatin1(LookupDialog::kSection);
    files::IniFile ini;
    try {
        ini.load(iniPath);
    } catch (const std::exception&) {
        return false;  // rewriting a file we could not read would lose its other keys
    }
    ini.setInt(section, QStringLiteral("Combo"), search.combo);
    ini.setInt(section, QStringLiteral("Radio"), search.radio);
    try {
        ini.setValue(section, QStringLiteral("Edit"), search.edit);
    } catch (const files::EncodingError&) {
        // A text Big5 cannot hold keeps the text remembered before.
    }
    try {
        ini.save();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

LookupDialog::LookupDialog(db::Connection& conn, Ui& ui, const QString& searchIniPath)
    : CDS_Query(QStringLiteral("CDS_Query"))
    , m_conn(&conn)
    , m_ui(ui)
    , m_iniPath(searchIniPath)
    , m_columns(std::make_unique<LookupColumns>(conn))
{
    CDS_Query.setPacketRecords(kResultPacket);
    m_remembered = readRememberedSearch(m_iniPath);
    m_mode = matchModeFromInt(m_remembered.radio);
}

LookupDialog::~LookupDialog() = default;

void LookupDialog::setExtraCondition(const QString& column, const QVariant& value)
{
    m_extraColumn = column;
    m_extraValue = value;
}

void LookupDialog::setConnection(db::Connection& conn)
{
    m_conn = &conn;
    m_columns = std::make_unique<LookupColumns>(conn);
}

void LookupDialog::open()
{
    // Before the list is shown, so that its grid is titled by them from the start.
    captionStartingList();
    try {
        show(m_starting);
        m_choices.clear();
        m_names.clear();
        if (m_starting) {
            // Only what can be searched is offered: a calculated field or a field the table
            // has no column for would only end in an error.
            for (int f = 0; f < m_starting->fieldCount(); ++f) {
                const Field& field = m_starting->fieldAt(f);
                if (field.isCalculated() || !m_columns->find(m_table, field.name()))
                    continue;
                m_choices << field.displayLabel();
                m_names << field.name();
            }
        }
        reset();
    } catch (const std::exception& e) {
        m_ui.warning(errorText(e));
    }
    setFieldChoice(m_remembered.combo);
    m_text = m_remembered.edit;
}

void LookupDialog::captionStartingList()
{
    if (!m_starting)
        return;
    // A field's own label is the caller's word and stays; a field titled only by its column name
    // takes the table's caption for that column, in the grid, the field choices and the result.
    for (int f = 0; f < m_starting->fieldCount(); ++f) {
        Field& field = m_starting->fieldAt(f);
        if (field.displayLabel() != field.name())
            continue;
        const QString caption = LookupColumns::caption(m_table, field.name());
        if (!caption.isEmpty())
            field.setDisplayLabel(caption);
    }
}

void LookupDialog::setFieldChoice(int index) { m_choice = index >= 0 && index < m_choices.size() ? index : -1; }

void LookupDialog::show(RecordSet* list)
{
    if (list == shown())
        return;
    m_source->setDataSet(list);
    if (m_onShownChanged)
        m_onShownChanged();
}

void LookupDialog::reset()
{
    m_text.clear();
    show(m_starting);
}

bool LookupDialog::search()
{
    if (m_choice < 0) {
        m_ui.message(kNoField);
        return false;
    }
    try {
        const QString table = m_columns->table(m_table);
        // Checked again here, not only when offered: the statement must never name anything
        // but a real column.
        const TableColumn column = m_columns->require(table, m_names[m_choice]);
        const SearchCondition condition = searchCondition(column, m_text, m_mode);
        QString sql = QStringLiteral("select * from %1 where %2").arg(quoteIdentifier(table), condition.sql);
        QVariantMap params{{condition.param, condition.value}};
        if (!m_extraColumn.isEmpty()) {
            const TableColumn extra = m_columns->require(table, m_extraColumn);
            sql += QStringLiteral(" and %1 = :CONDITION").arg(quoteIdentifier(extra.name));
            params.insert(QStringLiteral("CONDITION"), m_extraValue);
        }
        // Executed before the old result is closed: a failing search leaves the list shown.
        auto rows = std::make_unique<db::StatementRowSource>(*m_conn, sql, params);
        CDS_Query.open(std::move(rows));
        m_lastSearch = {sql, params};
    } catch (const std::exception& e) {
        m_ui.warning(errorText(e));
        return false;
    }
    titleResult();
    if (CDS_Query.isEmpty()) {
        m_ui.message(kNotFound);
        return false;
    }
    show(&CDS_Query);
    return true;
}

void LookupDialog::titleResult()
{
    // By name, so that every column of the result carries the caller's title whatever order
    // the table holds its columns in.
    if (!m_starting)
        return;
    for (int f = 0; f < CDS_Query.fieldCount(); ++f) {
        Field& field = CDS_Query.fieldAt(f);
        if (const Field* own = m_starting->findField(field.name())) {
            field.setDisplayLabel(own->displayLabel());
            field.setDisplayFormat(own->displayFormat());
        }
    }
}

void LookupDialog::searchTextEntered()
{
    if (!m_text.isEmpty())
        search();
}

void LookupDialog::matchModeLeft()
{
    if (!m_text.isEmpty() && m_choice >= 0)
        search();
}

void LookupDialog::moveFirst()
{
    if (RecordSet* rs = shown(); rs && rs->isActive())
        rs->first();
}

void LookupDialog::movePrior()
{
    if (RecordSet* rs = shown(); rs && rs->isActive())
        rs->prior();
}

void LookupDialog::moveNext()
{
    if (RecordSet* rs = shown(); rs && rs->isActive())
        rs->next();
}

void LookupDialog::moveLast()
{
    if (RecordSet* rs = shown(); rs && rs->isActive())
        rs->last();
}

bool LookupDialog::confirm()
{
    const RecordSet* rs = shown();
    close(rs && rs->isActive() && !rs->isEmpty() && rs->currentRow() >= 0);
    return m_chosen;
}

void LookupDialog::cancel() { close(false); }

void LookupDialog::close(bool chosen)
{
    m_chosen = chosen;
    if (m_closed)
        return;
    m_closed = true;
    writeRememberedSearch(m_iniPath, {m_choice, int(m_mode), m_text});
}

std::optional<QVariant> LookupDialog::fieldValue(const QString& name) const
{
    const RecordSet* rs = shown();
    if (!rs || !rs->isActive() || rs->currentRow() < 0)
        return std::nullopt;
    const Field* f = rs->findField(name);
    if (!f)
        return std::nullopt;
    return f->value();
}

}  // namespace tovra::dialogs
