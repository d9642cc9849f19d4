#include "bill/rule_wiring.h"

#include "bill/bill_fields.h"

#include <initializer_list>

#include "bill/bill_form.h"

namespace tovra::bill {

namespace {

struct FieldRuleRow {
    RecordSet& records;
    const QString& field;
    FieldRule rule;
};

struct EventRow {
    RecordSet& records;
    DataSetEvent RecordSetEvents::*event;
    DataSetEvent handler;
};

void install(std::initializer_list<FieldRuleRow> rules, std::initializer_list<EventRow> events)
{
    for (const FieldRuleRow& r : rules)
        r.records.field(r.field).setOnValidate(r.rule);
    for (const EventRow& e : events)
        e.records.events().*e.event = e.handler;
}

}  // namespace

void wireLineArithmetic(BillRecords& records, LineRules& rules, ProductIndex& index, HeaderTotals& totals)
{
    RecordSet& h = records.CDS_Instorage;
    RecordSet& l = records.CDS_InstorageSub;
    install(
        {
            // What each rule recomputes is written beside it in line_rules.h.
            {l, lf::V_QTY, [&rules](Field& f) { rules.CDS_InstorageSubV_QTYValidate(f); }},
            {l, lf::V_PRICE, [&rules](Field& f) { rules.CDS_InstorageSubV_PRICEValidate(f); }},
            {l, lf::B_PRICE, [&rules](Field& f) { rules.CDS_InstorageSubB_PRICEValidate(f); }},
            {l, lf::U_DIS, [&rules](Field& f) { rules.CDS_InstorageSubU_DISValidate(f); }},
            {l, lf::V_UNIT, [&rules](Field& f) { rules.CDS_InstorageSubV_UNITValidate(f); }},
            {l, lf::STD_COST, [&rules](Field& f) { rules.CDS_InstorageSubSTD_COSTValidate(f); }},
            // The tax-kind radio group writes TAX_KIND as soon as the clerk picks a kind; without
            // this rule the totals kept the old kind's figures and a bill saved then stored them.
            {h, hf::TAX_KIND, [&totals](Field& f) { totals.bsSkinDBRadioGroup2Change(f.asString()); }},
            {h, hf::TOTAL_DISCOUNT2, [&totals](Field& f) { totals.CDS_InstorageTOTAL_DISCOUNT2Validate(f); }},
        },
        {
            {l, &RecordSetEvents::beforeInsert, [&rules](RecordSet&) { rules.guardLineChange(); }},
            {l, &RecordSetEvents::beforeEdit,
             [&rules, &index](RecordSet&) {
                 rules.guardLineChange();
                 index.lineEditBegins();
             }},
            {l, &RecordSetEvents::beforeDelete,
             [&rules, &index](RecordSet&) {
                 rules.guardLineChange();
                 index.lineDeleteBegins();
             }},
            {l, &RecordSetEvents::beforePost,
             [&rules, &index](RecordSet& rs) {
                 index.linePostBegins();
                 rules.CDS_InstorageSubBeforePost(rs);
             }},
            {l, &RecordSetEvents::afterPost,
             [&index, &totals](RecordSet&) {
                 index.linePosted();
                 totals.RecalcTotals();
             }},
            {l, &RecordSetEvents::afterDelete,
             [&index, &totals](RecordSet&) {
                 index.lineDeleted();
                 totals.RecalcTotals();
             }},
        });
}

void BillForm::wireRules()
{
    wireLineArithmetic(m_records, m_lineRules, m_productIndex, m_headerTotals);
    RecordSet& h = m_records.CDS_Instorage;
    RecordSet& l = m_records.CDS_InstorageSub;
    install(
        {
            // The header: a new bill's number and counter row, what the provider, purchaser and
            // project bring with them, and the purchase-order import.
            {h, hf::BILL_DATE, [this](Field& f) { m_numbering.CDS_InstorageBILL_DATEValidate(f); }},
            {h, hf::PROVIDER_ID, [this](Field& f) { m_headerRules.CDS_InstoragePROVIDER_IDValidate(f); }},
            {h, hf::EMPLOYEE_ID, [this](Field& f) { m_headerRules.CDS_InstorageEMPLOYEE_IDValidate(f); }},
            {h, hf::PROJ_ID, [this](Field& f) { m_headerRules.CDS_InstoragePROJ_IDValidate(f); }},
            // An import posts a line per order line: the header's totals follow once, at its end.
            {h, hf::SOURCEID,
             [this](Field& f) {
                 const HeaderTotals::OnceAtEnd totals(m_headerTotals);
                 // An import is one command: its lines reach the draft together once it ends
                 // (a crash halfway leaves the order to be imported again).
                 const BillDraftKeeper::Hold oneDraftPerImport(m_draft);
                 m_orderImport.CDS_InstorageSOURCEIDValidate(f);
             }},
            // A line from its code: the code, the product and the stock location.
            {l, lf::TEMPPRODID, [this](Field& f) { m_lineEntry.CDS_InstorageSubTEMPPRODIDValidate(f); }},
            {l, lf::PROD_ID, [this](Field& f) { m_lineEntry.CDS_InstorageSubPROD_IDValidate(f); }},
            {l, lf::STOCK_ID, [this](Field& f) { m_lineEntry.CDS_InstorageSubSTOCK_IDValidate(f); }},
        },
        {
            {l, &RecordSetEvents::newRecord, [this](RecordSet&) { m_lineEntry.CDS_InstorageSubNewRecord(); }},
            {h, &RecordSetEvents::newRecord, [this](RecordSet&) { m_headerRules.CDS_InstorageNewRecord(); }},
            {h, &RecordSetEvents::afterOpen, [this](RecordSet&) { m_list.CDS_InstorageAfterOpen(); }},
            {h, &RecordSetEvents::afterScroll, [this](RecordSet&) { m_list.CDS_InstorageAfterScroll(); }},
            {h, &RecordSetEvents::beforeClose, [this](RecordSet&) { m_list.CDS_InstorageBeforeClose(); }},
            {h, &RecordSetEvents::afterCancel, [this](RecordSet&) { CDS_InstorageAfterCancel(); }},
            // Rights are checked where the record operation happens, not only on the buttons: a
            // bound control that starts editing, or a post set off by another command, needs the
            // right too.
            {h, &RecordSetEvents::beforeInsert, [this](RecordSet&) { requireRight(QStringLiteral("S_INSERT")); }},
            {h, &RecordSetEvents::beforeEdit,
             [this](RecordSet&) {
                 requireRight(QStringLiteral("S_EDIT"));
                 m_periodGuards.editGuard();
             }},
            // F8.
            {h, &RecordSetEvents::beforePost,
             [this](RecordSet&) {
                 requireRight(QStringLiteral("S_POST"));
                 const BillDraftKeeper::Hold noDraftWhileSaving(m_draft);
                 m_post.CDS_InstorageBeforePost();
             }},
            // The closing checks, the questions and the database deletion only for a clerk who
            // may delete, however the deletion was set off.
            {h, &RecordSetEvents::beforeDelete,
             [this](RecordSet&) {
                 requireRight(QStringLiteral("S_DELETE"));
                 m_periodGuards.deleteGuard();
             }},
            {h, &RecordSetEvents::afterDelete,
             [this](RecordSet&) {
                 m_periodGuards.afterDelete();
                 m_draft.billEnded();
             }},
            // The draft of a bill being entered: from its start to its save, cancel or deletion
            // (the cancel's handler above ends it too).
            {h, &RecordSetEvents::afterInsert, [this](RecordSet&) { m_draft.billBegins(); }},
            {h, &RecordSetEvents::afterEdit, [this](RecordSet&) { m_draft.billBegins(); }},
            {h, &RecordSetEvents::afterPost, [this](RecordSet&) { m_draft.billEnded(); }},
            // After the arithmetic's own handlers: the line as stored, its totals counted.
            {l, &RecordSetEvents::afterPost,
             [this, arithmetic = l.events().afterPost](RecordSet& rs) {
                 arithmetic(rs);
                 m_lineEntry.lineStored();
                 m_draft.linesChanged();
             }},
            {l, &RecordSetEvents::afterDelete,
             [this, arithmetic = l.events().afterDelete](RecordSet& rs) {
                 arithmetic(rs);
                 m_draft.linesChanged();
             }},
            // A line's typing taken back: the draft may hold what was typed.
            {l, &RecordSetEvents::afterCancel, [this](RecordSet&) { m_draft.linesChanged(); }},
        });
}

}  // namespace tovra::bill
