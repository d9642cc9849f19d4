/*
 * Reads one purchase bill and lays it out as a text document. readBillReport copies the header and
 * the lines into a BillReport, which fillReportDocument then renders without touching the
 * database: a title, a header table, the line grid, the totals and a line count. Missing numbers
 * travel as null QVariants from the query to the formatters, which print them as blanks, so a
 * missing amount never looks like a zero.
 */
#include "demo/report/bill_report.h"

#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "platform/db/connection.h"

namespace tovra::demo {

namespace {

// Null reads as an empty string and padding is trimmed, so the isEmpty() tests in joined() and in
// the product code fallback treat both as missing.
QString text(const db::Statement& s, const char* column) { return s.value(QLatin1String(column)).toString().trimmed(); }

// Null is passed on and not turned into 0: the choice of unit columns and the blank cells both
// depend on the difference.
QVariant number(const db::Statement& s, const char* column)
{
    const QVariant v = s.value(QLatin1String(column));
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

// Names and ids side by side, whichever of them the bill has.
QString joined(const QString& id, const QString& name)
{
    if (id.isEmpty())
        return name;
    return name.isEmpty() ? id : id + QLatin1Char(' ') + name;
}

const QLocale& taiwan()
{
    // A fixed locale keeps the printed figures the same whatever the machine's settings.
    static const QLocale locale(QLocale::Chinese, QLocale::Taiwan);
    return locale;
}

QTextCharFormat bold()
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    return f;
}

// Expects an empty cell, because insertText adds to what is there. The alignment is changed on a
// copy of the block's format, so its other properties stay.
void putCell(QTextTable* table, int row, int column, const QString& value, Qt::Alignment align = Qt::AlignLeft,
             const QTextCharFormat& format = QTextCharFormat())
{
    QTextCursor c = table->cellAt(row, column).firstCursorPosition();
    QTextBlockFormat block = c.blockFormat();
    block.setAlignment(align);
    c.setBlockFormat(block);
    c.insertText(value, format);
}

// With borders it formats the grid of bill lines; without, the header and totals tables, where the
// table just aligns labels and values. The 100 percent width makes each span the page.
QTextTableFormat gridFormat(bool borders)
{
    QTextTableFormat f;
    f.setBorderStyle(borders ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    f.setBorder(borders ? 0.5 : 0);
    f.setBorderCollapse(true);
    f.setCellPadding(3);
    f.setCellSpacing(0);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    f.setHeaderRowCount(borders ? 1 : 0);  // the line table repeats its titles on every page
    return f;
}

}  // namespace

QString reportMoney(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // Grouped, with two decimals: 1234.5 prints as "1,234.50".
    return taiwan().toString(value.toDouble(), 'f', 2);
}

QString reportQuantity(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // Four fixed decimals ensure a decimal point, which stops the loop below before it reaches the
    // zeros of the whole part: 100 goes from "100.0000" to "100." and then "100". Anything finer
    // is rounded away, so 0.00004 prints as "0".
    QString s = taiwan().toString(value.toDouble(), 'f', 4);
    // 12.5000 -> 12.5, 3.0000 -> 3: a count reads better without padding.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(taiwan().decimalPoint()))
        s.chop(taiwan().decimalPoint().size());
    return s;
}

std::optional<BillReport> readBillReport(db::Connection& conn, const QString& billId)
{
    db::Statement head = conn.prepare(QStringLiteral(
        "select MASTERBILLID, BILL_DATE, PROVIDER_ID, PROVIDER_NAME, STOCK_ID, STOCK_NAME, EMPLOYEE_ID, "
        "EMPLOYEE_NAME, NOTE, TOTAL_AMT, TOTAL_TAX, TOTAL_MONEY, TOTAL_DISCOUNT, TOTAL_DISCOUNT2, SURPLUS "
        "from TOVRA_MASTER where MASTERBILLID = :ID"));
    head.bind(QStringLiteral("ID"), billId);
    head.execute();
    // No value means there is no such bill; a bill without lines still returns a report, with an
    // empty list.
    if (!head.next())
        return std::nullopt;
    BillReport r;
    r.billId = text(head, "MASTERBILLID");
    r.billDate = text(head, "BILL_DATE");
    r.providerId = text(head, "PROVIDER_ID");
    r.providerName = text(head, "PROVIDER_NAME");
    r.stockId = text(head, "STOCK_ID");
    r.stockName = text(head, "STOCK_NAME");
    r.employeeId = text(head, "EMPLOYEE_ID");
    r.employeeName = text(head, "EMPLOYEE_NAME");
    r.note = text(head, "NOTE");
    r.totalAmt = number(head, "TOTAL_AMT");
    r.totalTax = number(head, "TOTAL_TAX");
    r.totalMoney = number(head, "TOTAL_MONEY");
    r.totalDiscount = number(head, "TOTAL_DISCOUNT");
    r.totalDiscount2 = number(head, "TOTAL_DISCOUNT2");
    r.surplus = number(head, "SURPLUS");
    head.close();

    // The printed line numbers are not stored; they follow from this order.
    db::Statement lines = conn.prepare(
        QStringLiteral("select PROD_ID, TEMPPRODID, PROD_NAME, V_QTY, V_UNIT, V_PRICE, QTY, UNITNAME, STD_COST, AMT "
                       "from TOVRA_SUB where MASTERBILLID = :ID order by KEYINTIME"));
    lines.bind(QStringLiteral("ID"), billId);
    lines.execute();
    while (lines.next()) {
        BillReportLine l;
        l.code = text(lines, "PROD_ID");
        // A line with no product code shows its temporary one instead.
        if (l.code.isEmpty())
            l.code = text(lines, "TEMPPRODID");
        l.name = text(lines, "PROD_NAME");
        // The clerk's own unit and price when the line has them; lines written by older tools
        // hold only the base-unit columns.
        l.quantity = number(lines, "V_QTY");
        // V_QTY alone decides for all three fields, so a quantity in one unit is never paired with
        // the price of another. A V_QTY of 0 is not null and still selects the clerk's columns.
        if (!l.quantity.isNull()) {
            l.unit = text(lines, "V_UNIT");
            l.price = number(lines, "V_PRICE");
        } else {
            l.quantity = number(lines, "QTY");
            l.unit = text(lines, "UNITNAME");
            l.price = number(lines, "STD_COST");
        }
        l.amount = number(lines, "AMT");
        r.lines.append(l);
    }
    return r;
}

void fillReportDocument(QTextDocument& doc, const BillReport& r)
{
    // Clearing first lets the same document be filled again.
    doc.clear();
    QTextCursor c(&doc);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat title = bold();
    title.setFontPointSize(16);
    c.setBlockFormat(centred);
    c.insertText(QStringLiteral("進貨單"), title);

    // A fresh block format keeps the title's centring from carrying over to what follows.
    c.insertBlock(QTextBlockFormat());
    QTextTable* head = c.insertTable(3, 4, gridFormat(false));
    const QString heads[3][4] = {
        {QStringLiteral("進貨單號"), r.billId, QStringLiteral("進貨日期"), r.billDate},
        {QStringLiteral("廠商"), joined(r.providerId, r.providerName), QStringLiteral("分倉"),
         joined(r.stockId, r.stockName)},
        {QStringLiteral("採購人員"), joined(r.employeeId, r.employeeName), QStringLiteral("備註"), r.note},
    };
    // Even columns hold the labels, hence the bold; odd ones hold the values.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            putCell(head, row, col, heads[row][col], Qt::AlignLeft, col % 2 == 0 ? bold() : QTextCharFormat());
    // insertTable leaves the cursor in the table's first cell. Without this move the next block
    // and table would be nested inside that cell; the same holds after the other two tables.
    c.movePosition(QTextCursor::End);

    c.insertBlock(QTextBlockFormat());
    const QStringList titles = {QStringLiteral("序"),   QStringLiteral("商品編號"), QStringLiteral("商品名稱"),
                                QStringLiteral("數量"), QStringLiteral("單位"),     QStringLiteral("單價"),
                                QStringLiteral("金額")};
    // The extra row is for the titles, so a bill without lines still prints them.
    QTextTable* grid = c.insertTable(int(r.lines.size()) + 1, int(titles.size()), gridFormat(true));
    for (int col = 0; col < titles.size(); ++col)
        putCell(grid, 0, col, titles[col], Qt::AlignHCenter, bold());
    for (int i = 0; i < r.lines.size(); ++i) {
        const BillReportLine& l = r.lines[i];
        const int row = i + 1;
        putCell(grid, row, 0, QString::number(row), Qt::AlignRight);
        putCell(grid, row, 1, l.code);
        putCell(grid, row, 2, l.name);
        putCell(grid, row, 3, reportQuantity(l.quantity), Qt::AlignRight);
        putCell(grid, row, 4, l.unit);
        putCell(grid, row, 5, reportMoney(l.price), Qt::AlignRight);
        putCell(grid, row, 6, reportMoney(l.amount), Qt::AlignRight);
    }
    c.movePosition(QTextCursor::End);

    c.insertBlock(QTextBlockFormat());
    const std::pair<QString, QVariant> totals[] = {
        {QStringLiteral("小計"), r.totalAmt},       {QStringLiteral("稅額"), r.totalTax},
        {QStringLiteral("總計"), r.totalMoney},     {QStringLiteral("折扣金額"), r.totalDiscount},
        {QStringLiteral("折讓"), r.totalDiscount2}, {QStringLiteral("應付金額"), r.surplus},
    };
    QTextTable* sums = c.insertTable(3, 4, gridFormat(false));
    // Two label and value pairs share a row: i = 3 goes to row 1, with its label in column 2 and
    // its amount in column 3. The 6 must match the totals array and the 3 by 4 table.
    for (int i = 0; i < 6; ++i) {
        putCell(sums, i / 2, (i % 2) * 2, totals[i].first, Qt::AlignRight, bold());
        putCell(sums, i / 2, (i % 2) * 2 + 1, reportMoney(totals[i].second), Qt::AlignRight);
    }
    c.movePosition(QTextCursor::End);
    c.insertBlock(QTextBlockFormat());
    // This counts lines, not pieces: two lines of 12 each make 2.
    c.insertText(QStringLiteral("共 %1 項").arg(r.lines.size()));
}

}  // namespace tovra::demo
