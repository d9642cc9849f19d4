/*
 * Builds the header and line record sets of a bill from field tables, with one routine turning
 * each definition into a typed field. The constructor defines the fields first, then names keys
 * and running sums among them; display formats are set separately, from the settings. The free
 * functions at the end work on the current record: one writes a rule's results, the other makes
 * sure there is a line to write to.
 */
#include "bill/bill_records.h"

#include "bill/bill_fields.h"

namespace tovra::bill {

namespace {

void defineFields(RecordSet& rs, const std::vector<BillFieldDef>& defs)
{
    for (const BillFieldDef& f : defs) {
        const QString name = QString::fromLatin1(f.name);
        const QString label = QString::fromUtf8(f.label);
        switch (f.kind) {
        case BillFieldKind::Text:
            rs.addTextField(name, f.size, label);
            break;
        case BillFieldKind::Real:
            rs.addRealField(name, label);
            break;
        case BillFieldKind::Integer:
            rs.addIntegerField(name, label);
            break;
        case BillFieldKind::Calculated:
            // The line's position in the grid, from 1; not stored.
            rs.addCalculatedField(
                name, FieldType::Integer, [](const RecordSet&, int row) { return QVariant(row + 1); }, label);
            break;
        }
    }
}

}  // namespace

void defineHeaderFields(RecordSet& rs) { defineFields(rs, headerFields()); }

void defineLineFields(RecordSet& rs) { defineFields(rs, lineFields()); }

BillRecords::BillRecords()
{
    defineHeaderFields(CDS_Instorage);
    CDS_Instorage.setPacketRecords(100);
    CDS_Instorage.setKeyFieldName(hf::MASTERBILLID);
    defineLineFields(CDS_InstorageSub);
    CDS_InstorageSub.addAggregate(QStringLiteral("SUB_Total"), lf::AMT);
    CDS_InstorageSub.addAggregate(QStringLiteral("SUB_TFree"), lf::FREE_AMT);
    // KEYINTIME serves as the key because the bill number cannot tell lines apart: all lines of a
    // bill carry the same one.
    CDS_InstorageSub.setKeyFieldName(lf::KEYINTIME);
}

void BillRecords::setDisplayFormats(const BillSettings& s)
{
    auto set = [](RecordSet& rs, std::initializer_list<const QString*> names, int decimals) {
        for (const QString* n : names)
            rs.field(*n).setDisplayFormat(decimalsFormat(decimals));
    };
    set(CDS_InstorageSub, {&lf::V_QTY}, s.Qty_Dot);
    set(CDS_InstorageSub, {&lf::V_PRICE, &lf::AMT, &lf::B_PRICE}, s.PRICE_DOT);
    set(CDS_Instorage, {&hf::TOTAL_AMT, &hf::TOTAL_MONEY, &hf::TOTAL_DISCOUNT, &hf::SURPLUS}, s.TOTAL_DOT);
    set(CDS_Instorage, {&hf::TOTAL_TAX}, s.TAX_DOT);
}

void applyAssignments(RecordSet& rs, const Assignments& list)
{
    // Order counts: when two entries set the same field, the later one stands.
    for (const FieldAssignment& a : list)
        rs.setValue(a.field, a.value);
}

void editCurrentLine(RecordSet& lines)
{
    // A line already being edited is left alone, with its unposted values.
    if (lines.isEditing())
        return;
    if (lines.isEmpty())
        lines.append();
    else
        lines.edit();
}

}  // namespace tovra::bill
