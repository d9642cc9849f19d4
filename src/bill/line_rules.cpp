#include "bill/line_rules.h"

#include "bill/bill_fields.h"
#include "bill/totals.h"
#include "platform/recordset/errors.h"

namespace tovra::bill {

namespace {

double number(const Field* f)
{
    return NumberOrZero(f->value());
}

}  // namespace

// ================================================================================================
// CheckSubIndex

void CheckSubIndex::clear()
{
    m_byCode.clear();
    m_size = 0;
}

void CheckSubIndex::rebuildFrom(RecordSet& lines)
{
    clear();
    if (!lines.isActive())
        return;
    lines.recordCount();  // every row, also those a packet fetch has not brought yet
    const int code = lines.fieldIndex(QStringLiteral("TEMPPRODID"));
    const int key = lines.fieldIndex(QStringLiteral("KEYINTIME"));
    if (code < 0 || key < 0)
        return;
    const int skip = lines.isEditing() ? lines.currentRow() : -1;
    const int rows = lines.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (row == skip)
            continue;
        add(lines.valueAt(row, code).toString(), lines.valueAt(row, key).toString());
    }
}

void CheckSubIndex::add(const QString& code, const QString& keyInTime)
{
    if (code.isEmpty())
        return;  // a line without a product holds none
    m_byCode[code].append(keyInTime);
    ++m_size;
}

void CheckSubIndex::remove(const QString& code, const QString& keyInTime)
{
    auto byCode = m_byCode.find(code);
    if (byCode == m_byCode.end())
        return;
    const qsizetype at = byCode->indexOf(keyInTime);
    if (at < 0)
        return;
    byCode->removeAt(at);
    if (byCode->isEmpty())
        m_byCode.erase(byCode);
    --m_size;
}

int CheckSubIndex::count(const QString& code) const
{
    const auto byCode = m_byCode.constFind(code);
    return byCode == m_byCode.constEnd() ? 0 : int(byCode->size());
}

bool CheckSubIndex::hasOtherLine(const QString& code, const QString& keyInTime) const
{
    const auto byCode = m_byCode.constFind(code);
    if (byCode == m_byCode.constEnd())
        return false;
    // Usually one entry; more only when the bill already holds the product twice.
    for (const QString& key : *byCode)
        if (key != keyInTime)
            return true;
    return false;
}

// ================================================================================================
// Grid keys

const QSet<QString>& lineGridReadOnlyColumns()
{
    static const QSet<QString> columns{
        QStringLiteral("RECID"),    QStringLiteral("PROD_NAME"), QStringLiteral("V_UNIT"),
        QStringLiteral("V_PRICE"),  QStringLiteral("AMT"),       QStringLiteral("DISCOUNT"),
        QStringLiteral("PROD_SCALE"),
    };
    return columns;
}

GridMove GridKeyMove(const GridKeyInput& in)
{
    if (in.source == GridKeySource::HeaderBox) {
        // The header boxes only pass Enter on; where the grid's cursor stands is no concern of
        // a key typed into a header box.
        GridMove move;
        move.focusNext = in.key == GridKey::Enter;
        return move;
    }
    const int n = int(in.columns.size());
    const int current = int(in.columns.indexOf(in.currentColumn));
    if (n == 0 || current < 0)
        return {};
    const int last = (in.lastInputColumn < 0 || in.lastInputColumn >= n) ? n - 1 : in.lastInputColumn;
    auto isInput = [&in](int i) { return !in.readOnly.contains(in.columns[i]); };

    int firstInput = -1;
    for (int i = 0; i < n && firstInput < 0; ++i)
        if (isInput(i))
            firstInput = i;
    if (firstInput < 0)
        return {};
    GridMove nextLine;
    nextLine.nextLine = true;
    nextLine.column = in.columns[firstInput];

    if (current > last)
        return nextLine;
    if (in.key == GridKey::Other)
        return {};
    for (int i = current + 1; i <= last; ++i)
        if (isInput(i)) {
            GridMove move;
            move.column = in.columns[i];
            return move;
        }
    return nextLine;
}

// ================================================================================================
// LineRules

LineRules::LineRules(BillRecords& records, const BillSettings& settings, Ui& ui, const bool& billListOpened)
    : m_records(records),
      m_lines(records.CDS_InstorageSub),
      m_header(records.CDS_Instorage),
      m_settings(settings),
      m_ui(ui),
      m_billListOpened(billListOpened)
{
    auto line = [this](const char* name) { return &m_lines.field(QString::fromLatin1(name)); };
    m_f = LineFields{line("V_QTY"),      line("V_PRICE"),    line("B_PRICE"),    line("U_DIS"),
                     line("V_UNIT"),     line("STD_COST"),   line("AMT"),        line("UNITNAME"),
                     line("PACK1_NAME"), line("PACK1_QTY"),  line("PACK2_NAME"), line("PACK2_QTY"),
                     line("PACK_QTY"),   line("QTY"),        line("V_GIVE_QTY"), line("give_qty"),
                     line("SALE_PRICE"), line("OLD_QTY"),    line("TAX_KIND"),   line("FREE_TAX"),
                     line("net_cost"),   line("TEMPPRODID"), line("KEYINTIME")};
    auto header = [this](const char* name) { return &m_header.field(QString::fromLatin1(name)); };
    m_h = HeaderFields{header("TAX_KIND"), header("IDISCOUNT"), header("TOTAL_MONEY"),
                       header("TOTAL_DISCOUNT"), header("PAYED_AMT")};

    m_f.V_QTY->setOnValidate([this](Field& f) { CDS_InstorageSubV_QTYValidate(f); });
    m_f.V_PRICE->setOnValidate([this](Field& f) { CDS_InstorageSubV_PRICEValidate(f); });
    m_f.B_PRICE->setOnValidate([this](Field& f) { CDS_InstorageSubB_PRICEValidate(f); });
    m_f.U_DIS->setOnValidate([this](Field& f) { CDS_InstorageSubU_DISValidate(f); });
    m_f.V_UNIT->setOnValidate([this](Field& f) { CDS_InstorageSubV_UNITValidate(f); });
    m_f.STD_COST->setOnValidate([this](Field& f) { CDS_InstorageSubSTD_COSTValidate(f); });
    m_header.field(QStringLiteral("TOTAL_DISCOUNT2"))
        .setOnValidate([this](Field& f) { CDS_InstorageTOTAL_DISCOUNT2Validate(f); });

    // Resets of the lines (a load, a cancel of updates, controls enabled again) replace rows
    // without per-row events: the product index is then taken again on its next use.
    m_lines.addObserver(this);
}

LineRules::~LineRules()
{
    if (m_observing)
        m_lines.removeObserver(this);
}

bool LineRules::headerEditing() const
{
    return m_header.isEditing();
}

void LineRules::applyToLines(const Assignments& list)
{
    for (const FieldAssignment& a : list)
        m_lines.setValue(a.field, a.value);
}

void LineRules::applyToHeader(const Assignments& list)
{
    for (const FieldAssignment& a : list)
        m_header.setValue(a.field, a.value);
}

LineUnits LineRules::lineUnits() const
{
    return {m_f.UNITNAME->asString(), m_f.PACK1_NAME->asString(), number(m_f.PACK1_QTY),
            m_f.PACK2_NAME->asString(), number(m_f.PACK2_QTY)};
}

// ---- field rules -------------------------------------------------------------------------------
// Each rule reads its own field as the new value (the record set shows it so while the rule runs)
// and every other field as stored.

void LineRules::CDS_InstorageSubV_QTYValidate(Field& field)
{
    applyToLines(AmountRule({mode(), NumberOrZero(field.value()), number(m_f.V_PRICE)}).assignments());
}

void LineRules::CDS_InstorageSubV_PRICEValidate(Field& field)
{
    applyToLines(AmountRule({mode(), number(m_f.V_QTY), NumberOrZero(field.value())}).assignments());
}

void LineRules::CDS_InstorageSubB_PRICEValidate(Field& field)
{
    applyToLines(DiscountRule({NumberOrZero(field.value()), OptionalNumber(m_f.U_DIS->value())}).assignments());
}

void LineRules::CDS_InstorageSubU_DISValidate(Field& field)
{
    applyToLines(DiscountRule({number(m_f.B_PRICE), OptionalNumber(field.value())}).assignments());
}

void LineRules::CDS_InstorageSubV_UNITValidate(Field& field)
{
    applyToLines(UnitRule({mode(), field.asString(), lineUnits(), number(m_f.STD_COST)}).assignments());
}

void LineRules::CDS_InstorageSubSTD_COSTValidate(Field& field)
{
    applyToLines(CostRule({mode(), NumberOrZero(field.value()), number(m_f.SALE_PRICE)}).assignments());
}

void LineRules::CDS_InstorageTOTAL_DISCOUNT2Validate(Field& field)
{
    SurplusInput in;
    in.totalMoney = number(m_h.TOTAL_MONEY);
    in.totalDiscount = number(m_h.TOTAL_DISCOUNT);
    in.payedAmt = number(m_h.PAYED_AMT);
    in.totalDiscount2 = NumberOrZero(field.value());
    m_header.setValue(QStringLiteral("SURPLUS"), Surplus(in));
}

// ---- line events -------------------------------------------------------------------------------

void LineRules::guardLineChange()
{
    if (const std::optional<Refusal> refusal = LineEditGuard(headerEditing())) {
        m_ui.warning(refusal->text);
        throw Abort();
    }
}

void LineRules::CDS_InstorageSubBeforeInsert(RecordSet&)
{
    guardLineChange();
}

void LineRules::CDS_InstorageSubBeforeEdit(RecordSet&)
{
    guardLineChange();
    // The line as stored, so that its post can replace it in the product index.
    m_editCode = m_f.TEMPPRODID->asString();
    m_editKey = m_f.KEYINTIME->asString();
}

void LineRules::CDS_InstorageSubBeforeDelete(RecordSet&)
{
    guardLineChange();
    m_deleteCode = m_f.TEMPPRODID->asString();
    m_deleteKey = m_f.KEYINTIME->asString();
}

void LineRules::CDS_InstorageSubBeforePost(RecordSet& lines)
{
    m_postingNewLine = lines.state() == DataSetState::Insert;

    LinePostingInput in;
    in.mode = mode();
    in.totalKind = m_settings.TOTAL_KIND;
    in.vQty = number(m_f.V_QTY);
    in.vPrice = number(m_f.V_PRICE);
    in.amt = number(m_f.AMT);
    in.vUnit = m_f.V_UNIT->asString();
    in.units = lineUnits();
    in.packQty = number(m_f.PACK_QTY);
    in.vGiveQty = number(m_f.V_GIVE_QTY);
    in.qty = number(m_f.QTY);
    in.giveQty = number(m_f.give_qty);
    in.stdCost = number(m_f.STD_COST);
    in.salePrice = number(m_f.SALE_PRICE);
    in.oldQty = number(m_f.OLD_QTY);
    in.taxKind = m_f.TAX_KIND->asString();
    in.freeTax = number(m_f.FREE_TAX);
    // STD_COST sets off the cost rule on its way; the margin assigned after it replaces the
    // rule's figure.
    applyToLines(LinePosting(in).assignments());
}

void LineRules::CDS_InstorageSubAfterPost(RecordSet&)
{
    if (checkSubKept()) {
        if (m_checkSubStale) {
            ensureCheckSub();  // taken from the lines as they now are, this one included
        } else {
            if (!m_postingNewLine)
                m_checkSub.remove(m_editCode, m_editKey);
            m_checkSub.add(m_f.TEMPPRODID->asString(), m_f.KEYINTIME->asString());
        }
    }
    RecalcTotals();
}

void LineRules::CDS_InstorageSubAfterDelete(RecordSet&)
{
    if (checkSubKept()) {
        // A deleted line no longer holds its product: it may be entered again at once.
        if (m_checkSubStale)
            ensureCheckSub();
        else
            m_checkSub.remove(m_deleteCode, m_deleteKey);
    }
    RecalcTotals();
}

// ---- header totals -----------------------------------------------------------------------------

void LineRules::RecalcTotals()
{
    if (!headerEditing())
        return;
    RecalcTotals(m_h.TAX_KIND->asString());
}

void LineRules::RecalcTotals(const QString& taxKind)
{
    if (!headerEditing())
        return;
    RecalcTotalsInput in;
    in.taxKind = taxKind;
    in.subTotal = OptionalNumber(m_records.SUB_Total());
    in.subTFree = OptionalNumber(m_records.SUB_TFree());
    in.taxIn = m_settings.TAX_IN;
    in.iDiscount = OptionalNumber(m_h.IDISCOUNT->value());
    applyToHeader(bill::RecalcTotals(in).assignments());
}

void LineRules::bsSkinDBRadioGroup2Change(const QString& newTaxKind)
{
    const int lines = m_lines.isActive() ? m_lines.recordCount() : 0;
    if (TaxKindChangeRecalcs(m_billListOpened, headerEditing(), lines))
        RecalcTotals(newTaxKind);
}

void LineRules::applyNetCost()
{
    NetCostInput in;
    in.headerTaxKind = m_h.TAX_KIND->asString();
    in.taxIn = m_settings.TAX_IN;
    in.stdCost = number(m_f.STD_COST);
    in.freeTax = number(m_f.FREE_TAX);
    in.netCost = number(m_f.net_cost);
    in.qty = number(m_f.QTY);
    in.lineTaxKind = m_f.TAX_KIND->asString();
    applyToLines(NetCost(in).assignments());
}

// ---- unit menu ---------------------------------------------------------------------------------

void LineRules::setPopupUnitCaptions(const QString& unitName, const QString& pack1, const QString& pack2)
{
    m_popupUnit = {unitName, pack1, pack2};
}

void LineRules::setPopupUnitFromLine()
{
    if (!m_lines.isActive() || m_lines.isEmpty()) {
        m_popupUnit = {};
        return;
    }
    setPopupUnitCaptions(m_f.UNITNAME->asString(), m_f.PACK1_NAME->asString(), m_f.PACK2_NAME->asString());
}

bool LineRules::popupUnitItemEnabled(int index) const
{
    return index >= 0 && index < int(m_popupUnit.size()) && !m_popupUnit[size_t(index)].isEmpty();
}

void LineRules::choosePopupUnit(int index)
{
    if (!popupUnitItemEnabled(index))
        return;
    m_lines.edit();
    m_f.V_UNIT->setValue(m_popupUnit[size_t(index)], ChangeOrigin::User);
}

// ---- grid keys ---------------------------------------------------------------------------------

GridMove LineRules::bsSkinDBGrid1KeyPress(GridKey key, const QString& currentColumn, int lastInputColumn)
{
    GridKeyInput in;
    in.key = key;
    in.currentColumn = currentColumn;
    in.lastInputColumn = lastInputColumn;
    for (const char* c : lineGridColumns())
        in.columns.append(QString::fromLatin1(c));
    in.readOnly = lineGridReadOnlyColumns();
    GridMove move = GridKeyMove(in);
    if (!move.nextLine || !m_lines.isActive())
        return move;

    const bool atLastLine = m_lines.isEmpty() || m_lines.currentRow() >= m_lines.rowCount() - 1;
    if (!atLastLine) {
        m_lines.next();  // stores the line being edited, as leaving it in the grid does
    } else if (headerEditing()) {
        m_lines.append();
    } else {
        // A bill that is only viewed gets no new line from a key; the cursor stays on this one.
        move.nextLine = false;
    }
    return move;
}

// ---- repeated-product check --------------------------------------------------------------------

void LineRules::ensureCheckSub()
{
    if (!checkSubKept()) {
        m_checkSub.clear();
        m_checkSubStale = true;
        return;
    }
    if (!m_checkSubStale)
        return;
    m_checkSub.rebuildFrom(m_lines);
    if (m_lines.state() == DataSetState::Edit)
        m_checkSub.add(m_editCode, m_editKey);  // the line being edited, as it is stored
    m_checkSubStale = false;
}

void LineRules::refreshCheckSub()
{
    m_checkSubStale = true;
    ensureCheckSub();
}

const CheckSubIndex& LineRules::checkSub()
{
    ensureCheckSub();
    return m_checkSub;
}

bool LineRules::isRepeatedProduct(const QString& code)
{
    if (!checkSubKept() || !m_lines.isActive())
        return false;
    ensureCheckSub();
    const QString key = m_lines.isEmpty() ? QString() : m_f.KEYINTIME->asString();
    return m_checkSub.hasOtherLine(code, key);
}

// ================================================================================================

void wireLineEvents(BillRecords& records, LineRules& rules)
{
    RecordSetEvents& e = records.CDS_InstorageSub.events();
    e.beforeInsert = [&rules](RecordSet& rs) { rules.CDS_InstorageSubBeforeInsert(rs); };
    e.beforeEdit = [&rules](RecordSet& rs) { rules.CDS_InstorageSubBeforeEdit(rs); };
    e.beforeDelete = [&rules](RecordSet& rs) { rules.CDS_InstorageSubBeforeDelete(rs); };
    e.beforePost = [&rules](RecordSet& rs) { rules.CDS_InstorageSubBeforePost(rs); };
    e.afterPost = [&rules](RecordSet& rs) { rules.CDS_InstorageSubAfterPost(rs); };
    e.afterDelete = [&rules](RecordSet& rs) { rules.CDS_InstorageSubAfterDelete(rs); };
}

}  // namespace tovra::bill
