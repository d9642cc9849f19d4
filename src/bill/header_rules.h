#pragma once
// The rules of the bill header (CDS_Instorage) while a bill is created or edited: the defaults
// of a new bill and the check that it is not dated inside a closed period, what the provider,
// purchaser and project codes bring with them, the two typed date entries that feed BILL_DATE
// and ACC_DATE, and the preparation of the header and every line just before the header is
// posted (which the save follows). They are bound to the header's events and field rules, so
// they run whoever caused the event: the clerk, an import or other code.
#include <QDate>
#include <QString>
#include <optional>

#include "bill/numbering.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

class BillForm;

class HeaderRules : private RecordSetObserver {
public:
    // Installs the field rules of the header's BILL_DATE, PROVIDER_ID, EMPLOYEE_ID and PROJ_ID
    // and watches the header for the date pickers, the arrival mode and the state display.
    // form and numbering must outlive this object.
    HeaderRules(BillForm& form, BillNumbering& numbering);
    ~HeaderRules() override;
    HeaderRules(const HeaderRules&) = delete;
    HeaderRules& operator=(const HeaderRules&) = delete;

    // ---- header events ----
    void CDS_InstorageNewRecord();
    // Run as the header's before-post, after the post right was checked; an Abort refuses the
    // post and the header stays in its editing or inserting state.
    void CDS_InstorageBeforePost();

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
    void newBillClosingCheck(const QString& billDate);
    // The entry's date as "YYYY/MM/DD", or a warning naming the text and Abort.
    QString entryDateText(const QString& text);
    void postEditingLine(bool cancelWithoutCode);
    void checkLinesBeforeNumber();
    void stampLines();
    void refuse(const QString& message);

    BillForm& m_form;
    BillNumbering& m_numbering;
    RecordSet* m_header;
    // What the date pickers and the arrival-mode group showed last: their change handlers run
    // when that changes, as the controls' own change events do.
    QString m_shownBillDate;
    QString m_shownAccDate;
    QString m_shownArrival;
    bool m_following = false;
};

}  // namespace tovra::bill
