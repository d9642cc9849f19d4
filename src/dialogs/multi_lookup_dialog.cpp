/*
 * Lists products in one record set and keeps a side list of codes picked from it. Full and
 * filtered listings alike go through load(), which builds a select from looked-up column names and
 * bound values. open() fills two parallel lists, titles and column names, that the field choice
 * indexes, then reads the full list; search() turns the chosen column and the text into a pattern
 * condition. Navigation and type-ahead move the cursor, and collecting or confirming reads the
 * code of the row under it. Table, condition and ordering take effect at the next load, so they
 * are set before open().
 */
#include "dialogs/multi_lookup_dialog.h"

#include <QHash>

#include "platform/db/connection.h"
#include "platform/db/statement_row_source.h"
#include "platform/os/ui_port.h"

namespace tovra::dialogs {

namespace {

const QString kNoField = QStringLiteral("請選擇查詢條件!");
const QString kNotFound = QStringLiteral("找不到該條件資料!");
// The product list is long: rows come from the server 500 at a time as the grid scrolls.
constexpr int kPacket = 500;

}  // namespace

QString codeFieldOf(int codeKind)
{
    // ProdId and AnyCode have no case of their own: 0, 3 and a stray 7 all come out as PROD_ID.
    switch (codeKind) {
    case int(CodeKind::ProdId2):
        return QStringLiteral("PROD_ID2");
    case int(CodeKind::Barcode):
        return QStringLiteral("PROD_BARCODE");
    default:
        return QStringLiteral("PROD_ID");
    }
}

const QList<PickerColumn>& productPickerColumns()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // callers that keep it.
    static const QList<PickerColumn> columns = [] {
        struct Raw {
            const char* field;
            const char* title;
            int width;
        };
        static const Raw raw[] = {
            {"PROD_ID", "商品編號", 20},
            {"PROD_ID2", "第二代碼", 20},
            {"PROD_BARCODE", "國際條碼", 20},
            {"PROD_NAME", "商品名稱", 50},
            {"PROD_SCALE", "規格", 30},
            {"PROD_SNAME", "商品簡稱", 20},
            {"UNITNAME", "單位", 10},
            {"PACK1_QTY", "內包數量", 10},
            {"PACK1", "內包單位", 10},
            {"PACK1_BARCODE", "內包條碼", 20},
            {"PACK2_QTY", "外包數量", 10},
            {"PACK2", "外包單位", 10},
            {"PACK2_BARCODE", "外包條碼", 20},
            {"PROVIDER_ID", "廠商代號", 10},
            {"PROVIDER_NAME", "廠商名稱", 50},
            {"PUT_IT", "儲位代號", 10},
            {"IN_PACK", "進貨包裝", 10},
            {"SAL_PACK", "銷貨單位", 10},
            {"STOCK_QTY", "扣庫存量", 5},
            {"PSALE_PRICE", "門市價", 10},
            {"SALE_PRICE", "定價", 10},
            {"FIRST_COST", "期初成本", 10},
            {"STD_COST", "標準成本", 10},
            {"AVG_COST", "平均成本", 10},
            {"MAVG_COST", "月平均成本", 10},
            {"IN_TAG", "進貨管制", 10},
            {"SAL_TAG", "銷貨管制", 10},
            {"DEL_FLAG", "淘汰", 5},
            {"FLAG", "註記", 10},
            {"HI_ITEMID", "大類號碼", 10},
            {"MID_ITEMID", "中類號碼", 10},
            {"PD_ITEMID", "類別代號", 10},
            {"PD_ITEMNAME", "商品類別", 20},
            {"PD_CLASSID", "屬姓代號", 5},
            {"PD_CLASSNAME", "商品屬性", 10},
            {"CR_DATE", "建檔日期", 10},
            {"PHOTO_PATH", "圖檔路徑", 200},
            {"DESCRIPTION", "商品描述", 200},
            {"SAFE_DAY", "前置天數", 10},
            {"SAFE_QTY", "安全庫存", 10},
            {"BEFORE_QTY", "期初數量", 10},
            {"NOW_QTY", "現有數量", 10},
            {"NEAR_INDATE", "最近進貨日", 10},
            {"NEAR_SALDATE", "最近銷貨日", 10},
            {"ABC", "商品等級", 5},
            {"PT_CLASS", "盤點週期", 2},
            {"BILL_CLASS", "卷別", 1},
            {"MAKE_POINT", "製作位置", 10},
            {"CHG_DATE", "異動日期", 10},
            {"CHG_USER", "異動人員", 10},
        };
        QList<PickerColumn> list;
        for (const Raw& r : raw)
            list.append({QString::fromLatin1(r.field), QString::fromUtf8(r.title), r.width});
        return list;
    }();
    return columns;
}

MultiLookupDialog::MultiLookupDialog(db::Connection& conn, Ui& ui)
    : CDS_Query(QStringLiteral("CDS_Query"))
    , m_conn(conn)
    , m_ui(ui)
    , m_columns(std::make_unique<LookupColumns>(conn))
{
    // Set before any statement is opened, so that the first listing already arrives in packets.
    CDS_Query.setPacketRecords(kPacket);
}

MultiLookupDialog::~MultiLookupDialog() = default;

void MultiLookupDialog::setCondition(const QString& column, const QVariant& value)
{
    // Nothing is read here; the next load() applies it. An empty column drops the condition
    // altogether, because load() tests the column and not the value.
    m_conditionColumn = column;
    m_conditionValue = value;
}

void MultiLookupDialog::open()
{
    // An earlier pick is forgotten before anything can fail, so a failed open() cannot present old
    // codes as a new choice.
    m_collected.clear();
    m_chosen = false;
    m_singleCode.clear();
    try {
        m_choices.clear();
        m_names.clear();
        for (const PickerColumn& c : productPickerColumns()) {
            // A column the table lacks would only end in an error: it is not offered.
            if (!m_columns->find(m_table, c.field))
                continue;
            // Both lists must grow together, since search() uses the index of a title to find its
            // column. If the table lacks PROD_ID2, index 1 means PROD_BARCODE in both.
            m_choices << c.title;
            m_names << c.field;
        }
        reset();
    } catch (const std::exception& e) {
        m_ui.warning(QString::fromUtf8(e.what()));
    }
    m_mode = MatchMode::Exact;
}

// The range is that of the list open() built: with 3 choices, 0 to 2 stand while 3 and -5 become
// -1. Before open() the list is empty and every index gives -1.
void MultiLookupDialog::setFieldChoice(int index) { m_choice = index >= 0 && index < m_choices.size() ? index : -1; }

void MultiLookupDialog::load(const QString& where, const QVariantMap& wanted)
{
    const QString table = m_columns->table(m_table);
    QString sql = QStringLiteral("select * from %1").arg(quoteIdentifier(table));
    QVariantMap params = wanted;
    QStringList conditions;
    // A search on PROD_NAME with the default settings joins two conditions, PROD_NAME like
    // :PATTERN and FLAG = :CONDITION, and orders by PROD_ID. With neither condition the where
    // clause is left out.
    if (!where.isEmpty())
        conditions << where;
    if (!m_conditionColumn.isEmpty()) {
        conditions << QStringLiteral("%1 = :CONDITION")
                          .arg(quoteIdentifier(m_columns->require(table, m_conditionColumn).name));
        // Inserting replaces an entry of the same name, so a where text passed in must not use
        // CONDITION for a parameter of its own.
        params.insert(QStringLiteral("CONDITION"), m_conditionValue);
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    if (!m_orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + quoteIdentifier(m_columns->require(table, m_orderBy).name);

    // Executed before the old rows go: a failing statement leaves the grid as it was.
    auto rows = std::make_unique<db::StatementRowSource>(m_conn, sql, params);
    CDS_Query.open(std::move(rows));

    // The grid shows the picker's columns with their titles and nothing else.
    QHash<QString, QString> titles;
    // Both sides are upper-cased, so the match does not depend on how the database spells its
    // column names. The select fetches all columns; those without a title here are hidden, yet can
    // still be read by field name.
    for (const PickerColumn& c : productPickerColumns())
        titles.insert(c.field.toUpper(), c.title);
    for (int f = 0; f < CDS_Query.fieldCount(); ++f) {
        Field& field = CDS_Query.fieldAt(f);
        const auto it = titles.constFind(field.name().toUpper());
        field.setVisible(it != titles.constEnd());
        if (it != titles.constEnd())
            field.setDisplayLabel(*it);
    }
}

void MultiLookupDialog::reset()
{
    m_text.clear();
    // Errors are not caught here: open() catches them, and any other caller has to expect them
    // from load().
    load({}, {});
}

bool MultiLookupDialog::search()
{
    if (m_choice < 0) {
        m_ui.message(kNoField);
        return false;
    }
    try {
        const TableColumn column = m_columns->require(m_table, m_names[m_choice]);
        // The pattern is compared as text, so a column that is not text, such as a quantity, is
        // cast first.
        const QString compared = column.isText
            ? quoteIdentifier(column.name)
            : QStringLiteral("cast(%1 as varchar(64))").arg(quoteIdentifier(column.name));
        load(compared + QStringLiteral(" like :PATTERN"), {{QStringLiteral("PATTERN"), searchPattern(m_text, m_mode)}});
    } catch (const std::exception& e) {
        m_ui.warning(QString::fromUtf8(e.what()));
        return false;
    }
    // By now the former rows are already replaced, so an unsuccessful search shows an empty grid,
    // whereas a statement that failed above has kept the old one.
    if (CDS_Query.isEmpty()) {
        m_ui.message(kNotFound);
        return false;
    }
    return true;
}

void MultiLookupDialog::matchModeLeft()
{
    // Without this check, merely moving the focus would bring up the message that no field is
    // chosen, or run a search for nothing.
    if (!m_text.isEmpty() && m_choice >= 0)
        search();
}

void MultiLookupDialog::moveFirst()
{
    if (CDS_Query.isActive())
        CDS_Query.first();
}

void MultiLookupDialog::movePrior()
{
    if (CDS_Query.isActive())
        CDS_Query.prior();
}

void MultiLookupDialog::moveNext()
{
    if (CDS_Query.isActive())
        CDS_Query.next();
}

void MultiLookupDialog::moveLast()
{
    if (CDS_Query.isActive())
        CDS_Query.last();
}

void MultiLookupDialog::typeAhead(const QString& text)
{
    if (!CDS_Query.isActive())
        return;
    const int f = CDS_Query.fieldIndex(QStringLiteral("PROD_ID"));
    if (f < 0)
        return;
    // Tests rows from the top and fetches only when the loaded ones run out. With 500 loaded, row
    // 500 asks for more; if the count is still 500 afterwards, the list has ended and the cursor
    // has not moved.
    for (int row = 0;; ++row) {
        if (row >= CDS_Query.rowCount()) {
            if (!CDS_Query.canFetchMore())
                return;
            CDS_Query.fetchMore();
            if (row >= CDS_Query.rowCount())
                return;
        }
        if (CDS_Query.valueAt(row, f).toString().startsWith(text, Qt::CaseInsensitive)) {
            // Record numbers start at 1 and rows at 0, so a match in row 0 becomes record 1.
            CDS_Query.setRecNo(row + 1);
            return;
        }
    }
}

QString MultiLookupDialog::currentProdId() const
{
    if (!CDS_Query.isActive() || CDS_Query.currentRow() < 0)
        return {};
    const Field* f = CDS_Query.findField(QStringLiteral("PROD_ID"));
    return f ? f->asString() : QString();
}

QString MultiLookupDialog::currentCode() const
{
    if (!CDS_Query.isActive() || CDS_Query.currentRow() < 0)
        return {};
    // The code kind is looked up at each call, so changing it affects later picks and leaves codes
    // already collected as they are. A table without that column gives an empty code.
    const Field* f = CDS_Query.findField(codeFieldOf(m_codeKind));
    return f ? f->asString() : QString();
}

void MultiLookupDialog::collect()
{
    if (!CDS_Query.isActive() || CDS_Query.currentRow() < 0)
        return;
    m_collected << currentCode();
}

void MultiLookupDialog::collectAndNext()
{
    if (!CDS_Query.isActive() || CDS_Query.currentRow() < 0)
        return;
    // Collecting comes first because the code is read from the row under the cursor; after next()
    // it would be the following row's.
    collect();
    CDS_Query.next();
}

int MultiLookupDialog::remove(int selected)
{
    if (selected < 0 || selected >= m_collected.size())
        return -1;
    m_collected.removeAt(selected);
    // Removing entry 2 answers 1. Removing entry 0 answers -1, the same as an invalid selection,
    // so only the size of the list tells those two apart.
    return selected - 1;
}

void MultiLookupDialog::confirm()
{
    // Taken even when codes have been collected; the caller decides which of the two to use.
    m_singleCode = currentCode();
    m_chosen = true;
}

// Collected codes and the single code stay in place, so the caller must ask chosen() before using
// either.
void MultiLookupDialog::cancel() { m_chosen = false; }

}  // namespace tovra::dialogs
