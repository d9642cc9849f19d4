#pragma once
// What the clerk does to the bill's header besides typing: the project pick, the accounts-date
// change of a saved bill and the bill copy (單據覆製). The accounts-date change writes
// TOVRA_MASTER and its lines at once, outside the bill's save, and needs the window's S_EDIT
// and an open period, as editing the bill would.
#include <QString>
#include <functional>

#include "bill/bill_context.h"
#include "bill/header_totals.h"
#include "bill/lookup_lists.h"
#include "bill/period_guards.h"
#include "bill/product_index.h"

namespace tovra::bill {

class CommandTable;

class HeaderActions {
public:
    static QString accountsDateQuestion() { return QStringLiteral("確定異動帳款日期.  Exit now?"); }
    // The accounts-date change of a bill being edited would throw the clerk's edits away.
    static QString accountsDateWhileEditingText()
    {
        return QStringLiteral("單據編輯中，請先存檔或取消後再異動帳款日期...!");
    }
    static QString notADateText(const QString& text) { return QStringLiteral("「%1」不是正確的日期...!").arg(text); }

    // ctx and the peers must outlive this object.
    HeaderActions(const BillContext& ctx, LookupLists& lists, PeriodGuards& periodGuards, ProductIndex& index,
                  HeaderTotals& totals);

    // bsSkinDBButtonEdit1Button (the project edit's button), SpeedButton5 and bsSkinButton2.
    void registerCommands(CommandTable& commands);

    void bsSkinDBEdit14ButtonClick();  // the project pick
    // The accounts-date change: the date shown in the accounts date box goes to the saved bill.
    void SpeedButton5Click();
    void bsSkinButton2Click();  // 單據覆製

    // The text of the accounts date box, which may hold a date not yet handed to the field;
    // without it, the header's ACC_DATE.
    void setShownAccountsDate(std::function<QString()> shown) { m_shownAccountsDate = std::move(shown); }

private:
    const BillContext& m_ctx;
    LookupLists& m_lists;
    PeriodGuards& m_periodGuards;
    ProductIndex& m_index;
    HeaderTotals& m_totals;
    std::function<QString()> m_shownAccountsDate;
};

}  // namespace tovra::bill
