#pragma once
// The rules of the bill header (CDS_Instorage) while a bill is created or edited: the defaults
// of a new bill and the check that it is not dated inside a closed period, what the provider,
// purchaser and project codes bring with them, the two typed date entries that feed BILL_DATE
// and ACC_DATE. (What the header's post does, F8, is bill_post's.) They are bound to the header's events and field
// rules, so they run whoever caused the event: the clerk, an import or other code.
#include <QDate>
#include <QString>
#include <optional>

#include "bill/bill_context.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

class OrderImport;

class HeaderRules : private RecordSetObserver {
public:
    // Holds the rules of the header's PROVIDER_ID, EMPLOYEE_ID and PROJ_ID (wired in
    // rule_wiring) and watches the header for the date pickers, the arrival mode and the state display.
    // A new bill offers the open orders of every provider through orderImport. ctx and the
    // peers must outlive this object.
    HeaderRules(const BillContext& ctx, OrderImport& orderImport);
    ~HeaderRules() override;
    HeaderRules(const HeaderRules&) = delete;
    HeaderRules& operator=(const HeaderRules&) = delete;

    // ---- header events ----
    void CDS_InstorageNewRecord();

    // ---- field rules ----
    void CDS_InstoragePROVIDER_IDValidate(Field& field);
    void CDS_InstorageEMPLOYEE_IDValidate(Field& field);
    void CDS_InstoragePROJ_IDValidate(Field& field);

    // ---- controls ----
    // Focus leaves the bill-date entry: refused (Abort, the focus stays) when a new bill's typed
    // date lies before the closing date.
    void MaskEdit1Exit();
    void bsSkinDBDateEdit1Change(const QString& shownDate);
    void bsSkinDBDateEdit2Change(const QString& shownDate);
    void bsSkinDBRadioGroup1Change(const QString& arrivalMode);
    // The edit button after its right check passed.
    void dbSBtnEditClick();

    // ---- what other parts and tests read ----
    // The closing date of new bills "YYYY/MM/DD" from the newest TEMPDEP_YYYYMMDD table; empty
    // when there is none.
    QString newBillClosingDate();
    // The accounts date of a bill of `billDate` from a provider who closes on `closeDay`.
    static QString accountsDateFor(const QString& billDate, int closeDay);
    // An entry's text ("YYYY/MM/DD" over the mask "!0000/99/99;1;_") as a date. A day or month
    // left blank is not guessed: such a text is no date.
    static std::optional<QDate> entryDate(const QString& text);
    // The entry's date as "YYYY/MM/DD", or a warning naming the text and Abort.
    static QString entryDateText(const QString& text, Ui& ui);

private:
    // RecordSetObserver: the pickers, the arrival mode and the state display follow the header.
    void stateChanged(DataSetState state) override;
    void currentRowChanged(int) override { followHeader(); }
    // Only the fields the entries and the consignee group show are followed: the totals that
    // every stored line assigns to the header need no date parsed again.
    void valueChanged(int, int field, ChangeOrigin) override
    {
        if (m_header &&
            (field == m_header->fieldIndex(QStringLiteral("BILL_DATE")) ||
             field == m_header->fieldIndex(QStringLiteral("ACC_DATE")) ||
             field == m_header->fieldIndex(QStringLiteral("FR_FLAG"))))
            followHeader();
    }
    void resetDone() override { followHeader(); }
    void rowChanged(int) override { followHeader(); }
    void recordSetDestroyed() override { m_header = nullptr; }

    void followHeader();
    QString billDateAsTyped() const;
    void newBillClosingCheck(const QString& billDate);
    void setMaskEdit1(const QString& text);
    void setMaskEdit2(const QString& text);
    void refuse(const QString& message);

    const BillContext& m_ctx;
    OrderImport& m_orderImport;
    RecordSet* m_header;
    // What the date pickers and the arrival-mode group showed last: their change handlers run
    // when that changes, as the controls' own change events do.
    QString m_shownBillDate;
    QString m_shownAccDate;
    QString m_shownArrival;
    bool m_following = false;
};

}  // namespace tovra::bill
