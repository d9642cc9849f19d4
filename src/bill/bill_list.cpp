#include "bill/bill_list.h"

#include "bill/bill_fields.h"

#include <memory>
#include <utility>

#include "bill/command_table.h"
#include "platform/db/statement_row_source.h"
#include "platform/files/texts.h"

namespace tovra::bill {

namespace {

const QString kBillBeingEdited = QStringLiteral("單據編輯中,請先存檔(F8)或還原(F9)...!");

QString yearStep(const QString& month, int step)
{
    const int year = month.left(4).toInt() + step;
    return QStringLiteral("%1").arg(qMax(0, year), 4, 10, QLatin1Char('0')) + month.mid(4);
}

}  // namespace

const QString& BillList::monthBillsStatement()
{
    // A prefix match on the date text; STARTING WITH keeps it on the BILL_DATE index.
    static const QString sql = QStringLiteral(
        "select * from TOVRA_MASTER where BILL_DATE STARTING WITH :BILL_DATE order by MASTERBILLID desc");
    return sql;
}

const QString& BillList::billLinesStatement()
{
    static const QString sql = QStringLiteral(
        "select * from TOVRA_SUB where MASTERBILLID = :MASTERBILLID order by keyintime");
    return sql;
}

BillList::BillList(const BillContext& ctx, ProductIndex& index) : m_ctx(ctx), m_index(index) { }

void BillList::registerCommands(CommandTable& commands)
{
    for (int m = 0; m < int(kMonthItems.size()); ++m)
        commands.add(QString::fromLatin1(kMonthItems[size_t(m)]), [this, m] { chooseMonth(m + 1); });
    commands.add(QStringLiteral("N5"), [this] { N5Click(); });
    commands.add(QStringLiteral("N6"), [this] { N6Click(); });
    commands.add(QStringLiteral("N7"), [this] { N7Click(); });
}

void BillList::setMonthFilter(const QString& month)
{
    m_monthFilter = month;
    m_ctx.model.update([&month](FormControls& m) { m.bsSkinStdLabel15 = month; });
}

void BillList::MonthQuery()
{
    m_ctx.state.BillListOpened = false;
    RecordSet& list = m_ctx.header();
    m_ctx.lines().close();
    list.close();
    // Every other opening of the list (the searches) leaves it holding something else.
    m_openingMonth = true;
    try {
        list.open(std::make_unique<db::StatementRowSource>(m_ctx.connections.conn1(), monthBillsStatement(),
                                                           QVariantMap{{QStringLiteral("BILL_DATE"), m_monthFilter}}));
    } catch (...) {
        m_openingMonth = false;
        throw;
    }
    m_ctx.model.update([this](FormControls& m) { m.bsSkinStdLabel15 = m_monthFilter; });
}

bool BillList::billBeingEdited() const
{
    return m_ctx.header().isEditing() || m_ctx.lines().isEditing() || m_ctx.lines().changeCount() > 0;
}

bool BillList::refuseListReload() const
{
    // Closing the list discards an edit without a word, and with it the bill's typed lines.
    const bool editing = billBeingEdited();
    if (editing)
        m_ctx.ui.warning(kBillBeingEdited);
    return editing;
}

// Every month item: the list shows another month, unless a bill being edited would be lost.
void BillList::showMonth(const QString& month)
{
    if (refuseListReload())
        return;
    setMonthFilter(month);
    MonthQuery();
}

void BillList::chooseMonth(int month)
{
    showMonth(m_monthFilter.left(5) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
}

void BillList::N5Click() { showMonth(files::formatMonth(m_ctx.today())); }

void BillList::N6Click() { showMonth(yearStep(m_monthFilter, -1)); }

void BillList::N7Click()
{
    // "次年度" is the next year; stepping back as "上年度" does would make the item pointless.
    showMonth(yearStep(m_monthFilter, +1));
}

void BillList::loadLines()
{
    RecordSet& lines = m_ctx.lines();
    lines.close();
    RecordSet& list = m_ctx.header();
    const QString bill = list.isEmpty() ? QString() : list.field(hf::MASTERBILLID).asString();
    if (bill.isEmpty()) {
        lines.open();
    } else {
        // Read whole at once, in a snapshot of their own: a bill's lines as of one moment, none
        // of them skipped while another clerk's save is rewriting them (a line missing here
        // would be dropped by this bill's next save).
        lines.open(std::make_unique<db::StatementRowSource>(m_ctx.connections.conn1(), billLinesStatement(),
                                                            QVariantMap{{QStringLiteral("MASTERBILLID"), bill}},
                                                            db::StatementRowSource::Reading::Snapshot));
    }
    if (m_ctx.settings.INPDLINE == 1)
        m_index.refresh();
}

void BillList::CDS_InstorageAfterOpen()
{
    m_holdsMonth = std::exchange(m_openingMonth, false);
    loadLines();
    m_ctx.state.BillListOpened = true;
    // Opening also scrolls to the first bill, whose lines were just read.
    m_linesJustLoaded = true;
}

void BillList::CDS_InstorageAfterScroll()
{
    if (std::exchange(m_linesJustLoaded, false))
        return;
    loadLines();
}

void BillList::CDS_InstorageBeforeClose() { m_ctx.lines().close(); }

}  // namespace tovra::bill
