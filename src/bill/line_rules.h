#pragma once
// The line arithmetic wired onto the bill's lines: the field rules of a line's quantity, unit,
// prices and cost, what a line works out when it is stored, and the guard that keeps lines
// read-only while the header is only viewed.
//
// The arithmetic itself lives in line_arithmetic.h as pure functions. Here each rule reads the
// few values its function needs from the record set and makes the function's assignments through
// the record set, in the function's order, so that an assignment to a field with a rule of its
// own sets off that rule in the record set (depth first), exactly as a clerk's typing would.
#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "bill/line_arithmetic.h"
#include "platform/os/ui_port.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

class HeaderTotals;
class ProductIndex;

class LineRules {
public:
    // The largest quantity a line holds and the largest price or amount a line or a bill comes
    // to: what the grid's cells and the total boxes show whole, and well inside the fifteen
    // digits the save stores exactly. Beyond them a value is refused, never stored.
    static constexpr double kLargestQuantity = 9'999'999;
    static constexpr double kLargestAmount = 9'999'999'999;
    static QString beyondText(const QString& label, double largest, double value);
    static QString implausibleQuantityText(double qty, const QString& unit, double plausible);

    // records, settings and ui must outlive this object; settings are read each time a rule
    // runs. The fields are looked up once here, so the records keep the fields they were made
    // with. The rules are wired by wireLineArithmetic (rule_wiring.h).
    LineRules(BillRecords& records, const BillSettings& settings, Ui& ui);
    LineRules(const LineRules&) = delete;
    LineRules& operator=(const LineRules&) = delete;

    // ---- field rules ----
    void CDS_InstorageSubV_QTYValidate(Field& field);  // AMT
    void CDS_InstorageSubV_PRICEValidate(Field& field);  // AMT
    void CDS_InstorageSubB_PRICEValidate(Field& field);  // V_PRICE
    void CDS_InstorageSubU_DISValidate(Field& field);  // V_PRICE
    void CDS_InstorageSubV_UNITValidate(Field& field);  // B_PRICE
    void CDS_InstorageSubSTD_COSTValidate(Field& field);  // DISCOUNT

    // ---- line events (wired by wireLineArithmetic, rule_wiring.h) ----
    // Edit guard: while the header is only viewed, warns "請先進入修改模式...!" and refuses a new
    // line, a change and a removal (a line removed from a bill that is only viewed could never
    // be saved).
    void guardLineChange();
    // Line posting: amount, base quantity, cost per base unit, margin, stock after the receipt,
    // tax-free amount.
    void CDS_InstorageSubBeforePost(RecordSet& lines);

private:
    LineUnits lineUnits() const;
    // Refuses (a warning and Abort) a value of `field` beyond `largest` either way; gives the
    // value, read as a number, when it is within.
    double refuseBeyond(const Field& field, double largest);
    // Before a line is stored: a quantity above what its unit plausibly comes in is asked about
    // once for that line and quantity, Enter answering No.
    void confirmPlausibleQuantity();
    LookupMode mode() const { return LookupModeFromProdCode(m_settings.PROD_CODE); }

    RecordSet& m_lines;
    RecordSet& m_header;
    const BillSettings& m_settings;
    Ui& m_ui;

    // The fields the rules read, found once.
    struct LineFields {
        Field *V_QTY, *V_PRICE, *B_PRICE, *U_DIS, *V_UNIT, *STD_COST, *AMT, *UNITNAME, *PACK1_NAME, *PACK1_QTY,
            *PACK2_NAME, *PACK2_QTY, *PACK_QTY, *QTY, *V_GIVE_QTY, *give_qty, *SALE_PRICE, *OLD_QTY, *TAX_KIND,
            *FREE_TAX, *DISCOUNT, *NEW_QTY, *FREE_AMT;
    } m_f;
    // The line and quantity the clerk last confirmed as right.
    QString m_confirmedLine;
    double m_confirmedQty = 0;
};

}  // namespace tovra::bill
