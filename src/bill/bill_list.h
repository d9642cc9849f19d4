#pragma once
// The bill list of the window (CDS_Instorage) and the lines of its current bill: the month
// filter and the month menu, the query that reloads the list, the lines read whenever the current
// bill changes, and the refusal to reload while a bill is being edited (the reload would drop
// what was typed).
#include <QString>
#include <array>

#include "bill/bill_context.h"
#include "bill/product_index.h"

namespace tovra::bill {

class CommandTable;

class BillList {
public:
    // The month menu's items "01" … "12" by their component names, January first.
    static constexpr std::array<const char*, 12> kMonthItems{"N011", "N021", "N031", "N01",  "N051", "N061",
                                                             "N071", "N072", "N091", "N101", "N111", "N121"};
    // The statements of the list and its lines, prepared while the window is being built.
    static const QString& monthBillsStatement();
    static const QString& billLinesStatement();

    // ctx and index must outlive this object.
    BillList(const BillContext& ctx, ProductIndex& index);
    BillList(const BillList&) = delete;
    BillList& operator=(const BillList&) = delete;

    // The month items, 本月 (N5), 上年度 (N6) and 次年度 (N7).
    void registerCommands(CommandTable& commands);

    const QString& monthFilter() const { return m_monthFilter; }
    // Whether the list holds the bills of the month filter: a search may have replaced them
    // (a single bill, a filtered list) until a month item reloads them.
    bool holdsMonth() const { return m_holdsMonth; }
    void setMonthFilter(const QString& month);
    void MonthQuery();
    // A bill is being edited: its header or its lines, or line changes not yet stored.
    bool billBeingEdited() const;
    // True, after telling the clerk, while a bill is being edited.
    bool refuseListReload() const;
    void showMonth(const QString& month);  // what every month item does, "YYYY/MM"
    void chooseMonth(int month);  // the month menu's "01" … "12"
    void N5Click();  // 本月
    void N6Click();  // 上年度
    void N7Click();  // 次年度

    // ---- the list's events ----
    void CDS_InstorageAfterOpen();
    void CDS_InstorageAfterScroll();
    void CDS_InstorageBeforeClose();

private:
    void loadLines();

    const BillContext& m_ctx;
    ProductIndex& m_index;
    QString m_monthFilter;
    bool m_linesJustLoaded = false;
    bool m_openingMonth = false;
    bool m_holdsMonth = false;
};

}  // namespace tovra::bill
