#pragma once
// The line arithmetic wired onto the bill's record sets: the field rules of a line's quantity,
// unit, prices and cost, what a line works out when it is stored, the header totals that follow
// the lines, the allowance, the guard that keeps lines read-only while the header is only
// viewed, the unit menu, the grid's Enter key, and the index of posted products that the
// repeated-product check asks.
//
// The arithmetic itself lives in line_arithmetic.h and totals.h as pure functions. Here each rule
// reads the few values its function needs from the record set and makes the function's
// assignments through the record set, in the function's order, so that an assignment to a field
// with a rule of its own sets off that rule in the record set (depth first), exactly as a clerk's
// typing would.
//
// Nothing here that runs once per line walks the lines: the totals read the record set's running
// sums, and the product index is updated per posted and deleted line.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "bill/bill_records.h"
#include "bill/line_arithmetic.h"
#include "bill/bill_settings.h"
#include "platform/os/ui_port.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

// ------------------------------------------------------------------------------------------------
// The posted lines by product code (TEMPPRODID) and entry time (KEYINTIME), for the check that a
// product appears on a bill only once. Holds stored lines only: a line being inserted is not in
// it, a line being edited is in it with its values as stored.
class CheckSubIndex {
public:
    void clear();
    // Every stored row of lines; a row being inserted is left out and a row being edited too
    // (the caller adds that one as it was stored).
    void rebuildFrom(RecordSet& lines);
    void add(const QString& code, const QString& keyInTime);
    // Removes one line of that code and entry time; nothing when there is none.
    void remove(const QString& code, const QString& keyInTime);

    // Lines holding the code.
    int count(const QString& code) const;
    // A line other than the one entered at keyInTime holds the code. A line finds itself by its
    // entry time, so retyping a line's own code passes.
    bool hasOtherLine(const QString& code, const QString& keyInTime) const;
    int size() const { return m_size; }

private:
    // code -> the entry time of each line holding it; usually one. An entry time is meant to be
    // unique, but two lines made in the same millisecond must not make one disappear when the
    // other goes, so a time may be listed twice.
    QHash<QString, QList<QString>> m_byCode;
    int m_size = 0;
};

// ------------------------------------------------------------------------------------------------
// Grid keys. The line grid has the columns of lineGridColumns(); the clerk types into all but the
// read-only ones. The combo box beside "終止輸入欄" names the last input column of a line: moving
// past it carries the entry to the first input column of the next line.

// The grid's read-only columns: a computed or looked-up value, or a unit chosen from its menu.
const QSet<QString>& lineGridReadOnlyColumns();

enum class GridKey {
    Enter,  // moves on to the next input column
    Tab,    // the same as Enter
    Other,  // any other key typed
};

enum class GridKeySource {
    LineGrid,  // bsSkinDBGrid1
    HeaderBox, // the header boxes of EMPLOYEE_NAME, EMPLOYEE_ID, REC_MEM, REC_ADD, REC_PHONE
};

struct GridKeyInput {
    GridKeySource source = GridKeySource::LineGrid;
    GridKey key = GridKey::Enter;
    QString currentColumn;        // the grid's current column, a field name
    int lastInputColumn = 15;     // index into columns; out of range means the last column
    QStringList columns;          // the grid's columns in order
    QSet<QString> readOnly;       // columns that take no typing
};

struct GridMove {
    bool focusNext = false; // a header box: the focus goes on to the next box
    bool nextLine = false;  // the entry goes on to the next line (a new one after the last)
    QString column;         // the column to make current; empty: the column stays
    bool operator==(const GridMove&) const = default;
};

// Enter (or Tab) in the grid goes to the next input column on the same line; when there is none
// up to the last input column, to the first input column of the next line. Any other key typed
// while the current column already lies beyond the last input column (the clerk clicked there)
// does the same line change. Enter in a header box moves the focus on.
GridMove GridKeyMove(const GridKeyInput& in);

// ------------------------------------------------------------------------------------------------
class LineRules : private RecordSetObserver {
public:
    // Installs the field rules on both record sets (replacing rules those fields had: a further
    // rule on one of them calls the handler below from its own). records, settings, ui and
    // billListOpened must outlive this object; settings are read each time a rule runs;
    // billListOpened is the window's BillListOpened flag. The fields are looked up once here, so
    // the records keep the fields they were made with.
    LineRules(BillRecords& records, const BillSettings& settings, Ui& ui, const bool& billListOpened);
    ~LineRules() override;
    LineRules(const LineRules&) = delete;
    LineRules& operator=(const LineRules&) = delete;

    // ---- field rules (installed by the constructor) ----
    void CDS_InstorageSubV_QTYValidate(Field& field);    // AMT
    void CDS_InstorageSubV_PRICEValidate(Field& field);  // AMT
    void CDS_InstorageSubB_PRICEValidate(Field& field);  // V_PRICE
    void CDS_InstorageSubU_DISValidate(Field& field);    // V_PRICE
    void CDS_InstorageSubV_UNITValidate(Field& field);   // B_PRICE
    void CDS_InstorageSubSTD_COSTValidate(Field& field); // DISCOUNT
    void CDS_InstorageTOTAL_DISCOUNT2Validate(Field& field); // SURPLUS

    // ---- line events (set by wireLineEvents) ----
    // Edit guard: while the header is only viewed, warns "請先進入修改模式...!" and refuses.
    void CDS_InstorageSubBeforeInsert(RecordSet& lines);
    void CDS_InstorageSubBeforeEdit(RecordSet& lines);
    // The same guard: a line removed from a bill that is only viewed could never be saved.
    void CDS_InstorageSubBeforeDelete(RecordSet& lines);
    // Line posting: amount, base quantity, cost per base unit, margin, stock after the receipt,
    // tax-free amount.
    void CDS_InstorageSubBeforePost(RecordSet& lines);
    // The product index, then RecalcTotals.
    void CDS_InstorageSubAfterPost(RecordSet& lines);
    void CDS_InstorageSubAfterDelete(RecordSet& lines);

    // ---- header totals ----
    // From the running sums by the header's TAX_KIND. Writes only while the header is being
    // edited or inserted: a bill that is only viewed keeps the totals it was saved with.
    void RecalcTotals();
    // The same with the tax kind just chosen (the radio group shows it before the field has it).
    void RecalcTotals(const QString& taxKind);
    // The header's tax kind changed to newTaxKind: the totals follow only once the bill list has
    // been opened, while the header is edited or inserted, on a bill with at least one line.
    void bsSkinDBRadioGroup2Change(const QString& newTaxKind);
    // The header save's net cost of the current line (being edited): net_cost, and for a
    // tax-exempt product FREE_TAX and FREE_AMT; posting the line afterwards sets those again.
    void applyNetCost();

    // ---- unit menu PopupUnit (N11, N21, N31) ----
    // Captions: the base unit, the pack-1 unit and the pack-2 unit of the current line's product.
    void setPopupUnitCaptions(const QString& unitName, const QString& pack1, const QString& pack2);
    // From the current line's UNITNAME, PACK1_NAME and PACK2_NAME (the grid's unit button).
    void setPopupUnitFromLine();
    const std::array<QString, 3>& popupUnitCaptions() const { return m_popupUnit; }
    // An item without a caption (a product without that pack) is not offered.
    bool popupUnitItemEnabled(int index) const;
    // Puts the line into editing (the edit guard applies) and assigns V_UNIT the item's caption,
    // which reprices the line. An item without a caption does nothing.
    void choosePopupUnit(int index);
    void N11Click() { choosePopupUnit(0); }
    void N21Click() { choosePopupUnit(1); }
    void N31Click() { choosePopupUnit(2); }

    // ---- grid keys ----
    // Works out the move of GridKeyMove for the line grid and makes the line change on the lines
    // (the next line, or a new one appended after the last while the header is edited); the
    // window then makes the returned column current. lastInputColumn is the combo box's index.
    GridMove bsSkinDBGrid1KeyPress(GridKey key, const QString& currentColumn, int lastInputColumn);

    // ---- repeated-product check ----
    // Only with INPDLINE = 1: another posted line than the current one holds the code.
    bool isRepeatedProduct(const QString& code);
    // Takes the index again from every stored line (after the lines were loaded). Resets of the
    // lines (open, close, cancelUpdates, enableControls) make the index do this by itself on its
    // next use, so callers need not.
    void refreshCheckSub();
    // The index, brought up to date.
    const CheckSubIndex& checkSub();

private:
    void resetDone() override { m_checkSubStale = true; }
    void recordSetDestroyed() override { m_observing = false; }

    bool headerEditing() const;
    bool checkSubKept() const { return m_settings.INPDLINE == 1; }
    void ensureCheckSub();
    void guardLineChange();
    void applyToLines(const Assignments& list);
    void applyToHeader(const Assignments& list);
    LineUnits lineUnits() const;
    LookupMode mode() const { return LookupModeFromProdCode(m_settings.PROD_CODE); }

    BillRecords& m_records;
    RecordSet& m_lines;
    RecordSet& m_header;
    const BillSettings& m_settings;
    Ui& m_ui;
    const bool& m_billListOpened;
    bool m_observing = true;

    // The fields the rules read, found once.
    struct LineFields {
        Field *V_QTY, *V_PRICE, *B_PRICE, *U_DIS, *V_UNIT, *STD_COST, *AMT, *UNITNAME, *PACK1_NAME,
            *PACK1_QTY, *PACK2_NAME, *PACK2_QTY, *PACK_QTY, *QTY, *V_GIVE_QTY, *give_qty, *SALE_PRICE,
            *OLD_QTY, *TAX_KIND, *FREE_TAX, *net_cost, *TEMPPRODID, *KEYINTIME;
    } m_f;
    struct HeaderFields {
        Field *TAX_KIND, *IDISCOUNT, *TOTAL_MONEY, *TOTAL_DISCOUNT, *PAYED_AMT;
    } m_h;

    std::array<QString, 3> m_popupUnit;

    CheckSubIndex m_checkSub;
    bool m_checkSubStale = true;
    // The line being edited as it was stored, taken when its edit began.
    QString m_editCode;
    QString m_editKey;
    bool m_postingNewLine = false;
    QString m_deleteCode;
    QString m_deleteKey;
};

// Sets the line events of CDS_InstorageSub (before insert, edit, delete and post; after post and
// delete) to the handlers of rules. It replaces what those events held; the window chains further
// handlers by wrapping these.
void wireLineEvents(BillRecords& records, LineRules& rules);

}  // namespace tovra::bill
