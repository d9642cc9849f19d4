#include "bill/line_entry.h"

#include "bill/bill_fields.h"

#include <cmath>

#include "bill/command_table.h"
#include "bill/line_arithmetic.h"
#include "bill/unit_menu.h"
#include "forms/base/command.h"
#include "platform/files/big5.h"
#include "platform/files/texts.h"
#include "platform/os/sibling_module.h"
#include "platform/recordset/errors.h"

namespace tovra::bill {

namespace {

const QString kRepeated = QStringLiteral("商品不可重複輸入..!");
const QString kNotMainProvider = QStringLiteral("非單品主供應商");
const QString kNotMainProviderRefused = QStringLiteral("非單品主供應商,不可新增");
const QString kDiscontinued = QStringLiteral("商品已淘汰..!");
const QString kBarred = QStringLiteral("商品禁止進貨..!");
const QString kAskCreate = QStringLiteral("品代號不存在,確定新增商品資料.  now?");
const QString kBadStock = QStringLiteral("分倉代號輸入錯誤..!");
const QString kCreatedIdUnknown = QStringLiteral("商品模組傳回的代號 %1 查無商品資料...!");

// A depth counter that goes back down however the scope ends.
class Depth {
public:
    explicit Depth(int& depth) : m_depth(depth) { ++m_depth; }
    ~Depth() { --m_depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

private:
    int& m_depth;
};

}  // namespace

namespace {

// Writes n digits of value (n >= 1), zero-padded, at `at`; gives the position after them.
char* digits(char* at, int value, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
    return at + n;
}

}  // namespace

QString keyInTimeText(const QDateTime& at)
{
    // "yyMMdd-HHmmss zzz", written digit by digit: every new line makes one, and a format
    // parsed per line (a format string, or printf's) was a tenth of a long import.
    const QDate d = at.date();
    const QTime t = at.time();
    char text[17];
    char* p = digits(text, d.year() % 100, 2);
    p = digits(p, d.month(), 2);
    p = digits(p, d.day(), 2);
    *p++ = '-';
    p = digits(p, t.hour(), 2);
    p = digits(p, t.minute(), 2);
    p = digits(p, t.second(), 2);
    *p++ = ' ';
    digits(p, t.msec(), 3);
    return QString::fromLatin1(text, sizeof text);
}

QString changeDateText(const QDate& day)
{
    char text[10];
    char* p = digits(text, day.year(), 4);
    *p++ = '/';
    p = digits(p, day.month(), 2);
    *p++ = '/';
    digits(p, day.day(), 2);
    return QString::fromLatin1(text, sizeof text);
}

std::optional<int> firstLineWithoutProduct(RecordSet& lines)
{
    if (!lines.isActive())
        return std::nullopt;
    lines.recordCount();
    const int prodId = lines.fieldIndex(lf::PROD_ID);
    const int code = lines.fieldIndex(lf::TEMPPRODID);
    const int amt = lines.fieldIndex(lf::AMT);
    const int vQty = lines.fieldIndex(lf::V_QTY);
    for (int row = 0; row < lines.rowCount(); ++row) {
        if (!lines.valueAt(row, prodId).toString().isEmpty())
            continue;
        const double quantity = NumberOrZero(lines.valueAt(row, vQty));
        // Every new line starts with a quantity of 1, so only another quantity was typed.
        if (!lines.valueAt(row, code).toString().isEmpty() || NumberOrZero(lines.valueAt(row, amt)) != 0 ||
            (quantity != 0 && quantity != 1))
            return row + 1;
    }
    return std::nullopt;
}

std::optional<QString> costSlipText(double lineCost, double latestCost, double factor)
{
    if (factor <= 0 || lineCost <= 0 || latestCost <= 0)
        return std::nullopt;
    const double ratio = lineCost > latestCost ? lineCost / latestCost : latestCost / lineCost;
    if (!(ratio > factor))
        return std::nullopt;
    return QStringLiteral("單位成本 %1 與商品最近進價 %2 相差超過 %3 倍，請確認單位是否正確")
        .arg(QString::number(lineCost, 'f', 2), QString::number(latestCost, 'f', 2), QString::number(factor));
}

LineEntry::LineEntry(Parts parts, QString hostFolder, std::function<int()> codeKind, std::function<QString()> billKind,
                     QObject* parent)
    : QObject(parent)
    , m_records(parts.records)
    , m_lines(parts.records.CDS_InstorageSub)
    , m_header(parts.records.CDS_Instorage)
    , m_settings(parts.settings)
    , m_state(parts.state)
    , m_index(parts.index)
    , m_unitMenu(parts.unitMenu)
    , m_ui(parts.ui)
    , m_hostFolder(std::move(hostFolder))
    , m_codeKind(std::move(codeKind))
    , m_billKind(std::move(billKind))
    , m_lookups(parts.connections)
    , m_pricing(parts.records, parts.state, parts.connections)
{
    m_keyField = m_lines.fieldIndex(lf::KEYINTIME);
    auto line = [this](const QString& name) { return &m_lines.field(name); };
    auto head = [this](const QString& name) { return &m_header.field(name); };
    m_newLine = NewLineFields{line(lf::MASTERBILLID), line(lf::STORE_ID),  line(lf::CHG_DATE), line(lf::CHG_USER),
                              line(lf::STOCK_ID),     line(lf::KEYINTIME), line(lf::SOURCEID), line(lf::V_QTY),
                              line(lf::PACK_QTY),     line(lf::BILL_KIND), line(lf::give),     line(lf::give_qty),
                              line(lf::net_cost),     line(lf::U_DIS),     line(lf::B_PRICE),  line(lf::V_GIVE_QTY),
                              head(hf::MASTERBILLID), head(hf::STORE_ID),  head(hf::STOCK_ID), head(hf::SOURCEID)};
}

LineEntry::~LineEntry() = default;

Field& LineEntry::lineField(const QString& name)
{
    // Keyed by the name's address: every new line and product runs these same few names, each
    // one of the bill's field-name constants.
    Field*& f = m_lineFields[&name];
    if (!f)
        f = &m_lines.field(name);
    return *f;
}

void LineEntry::set(const QString& field, const QVariant& value) { lineField(field).setValue(value); }

QVariant LineEntry::header(const QString& field)
{
    Field*& f = m_headerFields[&field];
    if (!f)
        f = &m_header.field(field);
    return f->value();
}

QDateTime LineEntry::nextStamp(const QDateTime& at)
{
    // Two lines made in one millisecond (an import, a fast scanner) would share a stamp, and a
    // clock set back would sort a new line before older ones: step past the last stamp instead.
    // The stamps are compared and stepped as the wall-clock time they show, held as UTC: local
    // time asks the zone at every comparison and step, and the text is what has to sort.
    QDateTime now(at.date(), at.time(), Qt::UTC);
    if (m_lastStamp.isValid() && now <= m_lastStamp)
        now = m_lastStamp.addMSecs(1);
    m_lastStamp = now;
    return now;
}

// ---- line defaults -------------------------------------------------------------------------

LineEntry::NewLineSources LineEntry::newLineSources(const QString& billKind) const
{
    const NewLineFields& f = m_newLine;
    return {f.headerMASTERBILLID->asString(),
            f.headerSTORE_ID->asString(),
            f.headerSTOCK_ID->asString(),
            f.headerSOURCEID->asString(),
            m_settings.userid,
            billKind,
            m_changeDayText,
            m_settings.PROD_CODE};
}

void LineEntry::CDS_InstorageSubNewRecord()
{
    const NewLineFields& f = m_newLine;
    m_state.NewProductPending = false;
    // One reading of the clock a line, and one an order import: the local time costs a look
    // at the zone file each time. The lines of one import share its moment, their stamps
    // stepping a millisecond apart (nextStamp).
    const QDateTime now = m_state.ImportingOrder && m_importMoment.isValid() ? m_importMoment : readClock();
    const QDate today = now.date();
    if (today != m_changeDay) {
        m_changeDay = today;
        m_changeDayText = changeDateText(today);
    }
    const QString billKind = m_billKind ? m_billKind() : QString();
    // The assignments below and the rules they set off come out the same for every line of an
    // import made of the same sources: the stock location was found for its first line, and the
    // other rules only multiply the constants. The line before's outcome is taken instead.
    NewLineSources sources;
    if (m_state.ImportingOrder) {
        sources = newLineSources(billKind);
        if (m_importDefaults && m_importDefaults->from == sources) {
            m_lines.fillInserted(m_importDefaults->values);
            f.KEYINTIME->setValue(keyInTimeText(nextStamp(now)));
            m_state.PromotionApplied = false;
            return;
        }
    }
    f.MASTERBILLID->setValue(f.headerMASTERBILLID->value());
    f.STORE_ID->setValue(f.headerSTORE_ID->value());
    f.CHG_DATE->setValue(m_changeDayText);
    f.CHG_USER->setValue(m_settings.userid);
    f.STOCK_ID->setValue(f.headerSTOCK_ID->value());  // the stock-location rule: a header without one refuses the line
    f.KEYINTIME->setValue(keyInTimeText(nextStamp(now)));
    f.SOURCEID->setValue(f.headerSOURCEID->value());
    f.V_QTY->setValue(1.0);
    f.PACK_QTY->setValue(1.0);
    f.BILL_KIND->setValue(billKind);
    f.give->setValue(QStringLiteral("False"));
    f.give_qty->setValue(0.0);
    f.net_cost->setValue(0.0);
    f.U_DIS->setValue(0.0);
    f.B_PRICE->setValue(0.0);
    f.V_GIVE_QTY->setValue(0.0);
    m_state.PromotionApplied = false;
    if (m_state.ImportingOrder) {
        QVector<QVariant> values(m_lines.fieldCount());
        for (int i = 0; i < m_lines.fieldCount(); ++i)
            if (!m_lines.fieldAt(i).isCalculated())
                values[i] = m_lines.valueAt(m_lines.currentRow(), i);
        m_importDefaults = ImportDefaults{std::move(sources), std::move(values)};
    }
}

// ---- code rule -----------------------------------------------------------------------------

void LineEntry::CDS_InstorageSubTEMPPRODIDValidate(Field& field)
{
    const QString typed = field.asString();
    if (m_settings.INPDLINE == 1 && m_index.isRepeatedProduct(typed)) {
        m_ui.warning(kRepeated);
        emit lineAlert(LineAlert::Repeated);
        throw Abort();
    }
    if (m_state.ImportingOrder)
        return;
    // A cleared cell names no product: nothing to look up, and nothing to offer to create.
    if (typed.isEmpty())
        return;
    switch (LookupModeFromProdCode(m_settings.PROD_CODE)) {
    case LookupMode::PackUnit:
        packUnitLookup(typed);
        break;
    case LookupMode::SalesPackage:
        salesPackageLookup(typed);
        break;
    case LookupMode::Other:
        m_pricing.commonPart(typed);
        break;
    }
}

std::optional<QString> LineEntry::repeatTarget(const QString& code)
{
    if (!m_settings.REPEAT_SCAN_ADDS || m_state.ImportingOrder || m_lines.state() != DataSetState::Insert ||
        !m_lines.value(lf::TEMPPRODID).toString().isEmpty() || code.isEmpty())
        return std::nullopt;
    return m_index.repeatedLine(code);
}

void LineEntry::addToRepeatedLine(const QString& entryTime)
{
    if (m_lines.state() == DataSetState::Insert)
        m_lines.cancel();
    if (!m_lines.locate(lf::KEYINTIME, entryTime))
        return;  // the index named a line that is gone: the new line is gone too, nothing added
    m_lines.edit();
    try {
        set(lf::V_QTY, m_lines.value(lf::V_QTY).toDouble() + 1.0);
        m_lines.post();
    } catch (...) {
        // A quantity refused (beyond the column, or not confirmed) leaves the line as stored.
        if (m_lines.isEditing())
            m_lines.cancel();
        throw;
    }
}

void LineEntry::packUnitLookup(const QString& code)
{
    QString priceCode = code;
    m_state.MatchedUnit.clear();
    if (const std::optional<ProductRow> row = m_lookups.byCode(codeKindFromIndex(m_codeKind ? m_codeKind() : 0),
                                                               code)) {
        m_state.MatchedUnit = row->text("UNITNAME");
        set(lf::PROD_ID, row->value("PROD_ID"));
    } else {
        if (const std::optional<ProductRow> p1 = m_lookups.byPack1Barcode(code)) {
            m_state.MatchedUnit = p1->text("PACK1");
            set(lf::PROD_ID, p1->value("PROD_ID"));
        }
        // Asked in every case: when both barcodes match, the pack-2 match is the one that stays.
        if (const std::optional<ProductRow> p2 = m_lookups.byPack2Barcode(code)) {
            m_state.MatchedUnit = p2->text("PACK2");
            set(lf::PROD_ID, p2->value("PROD_ID"));
        }
        if (m_state.MatchedUnit.isEmpty()) {
            priceCode = createProduct(code);
            m_ui.injectLeftArrow();
        }
    }
    // The header's price source ran inside the product rule.
    m_pricing.commonPart(priceCode);
}

void LineEntry::salesPackageLookup(const QString& code)
{
    QString priceCode = code;
    const std::optional<ProductRow> row = m_lookups.byCode(codeKindFromIndex(m_codeKind ? m_codeKind() : 0), code);
    std::optional<ProductRow> package;
    std::optional<ProductRow> packaged;
    if (!row) {
        package = m_lookups.salesPackage(code);
        // A package whose product is gone names nothing that could be received.
        if (package)
            packaged = m_lookups.packageProduct(package->text("PROD_ID"));
    }
    if (row) {
        set(lf::PROD_BARCODE, row->value("PROD_BARCODE"));
        set(lf::PROD_ID, row->value("PROD_ID"));
        set(lf::B_PRICE, row->value("STD_COST"));
        set(lf::PROD_NAME, row->value("PROD_NAME"));
        set(lf::V_UNIT, row->value("UNITNAME"));
        set(lf::UNITNAME, row->value("UNITNAME"));
        set(lf::SALE_PRICE, row->value("SALE_PRICE"));
        set(lf::V_QTY, 1.0);
        set(lf::PACK_QTY, 1.0);
    } else if (package && packaged) {
        set(lf::SALE_PRICE, package->value("SAL_PRICE"));
        // A package without a cost costs 0, and one without a quantity holds one base unit,
        // rather than stopping the scan with a conversion error.
        set(lf::B_PRICE, NumberOrZero(package->value("STD_COST")));
        set(lf::PROD_ID, packaged->value("PROD_ID"));
        set(lf::PROD_BARCODE, package->value("SAL_BARCODE"));
        const std::optional<double> packQty = OptionalNumber(package->value("PACK_QTY"));
        set(lf::PACK_QTY, packQty.value_or(1.0));
        set(lf::PROD_NAME, packaged->value("PROD_NAME"));
        set(lf::V_UNIT, package->value("SAL_UNITNAME"));
        set(lf::U_DIS, OptionalNumber(packaged->value("U_DIS")).value_or(100.0));
    } else {
        priceCode = createProduct(code);
    }
    m_pricing.headerSourceSalesPackage(priceCode);
    m_pricing.commonPart(priceCode);
}

// ---- creating a missing product --------------------------------------------------------------

void LineEntry::callProductModule(const QString& baseName)
{
    // Cleared first: a module that creates nothing (no window, or the clerk closed it) must not
    // hand the line the product created the time before.
    m_state.NewProductId.clear();
    SiblingCall call;
    call.exports = QStringList{QStringLiteral("ShowForm2")};
    call.textExport = QStringLiteral("GetNewID");
    const SiblingResult result = callSiblingModule(siblingModulePath(m_hostFolder, baseName), call);
    if (result.text)
        m_state.NewProductId = files::fromBig5(*result.text);
}

QString LineEntry::createProduct(const QString& typed)
{
    if (m_creating > 0) {
        // The id the module just returned matches no product either: asking again would loop.
        m_ui.warning(kCreatedIdUnknown.arg(typed));
        throw Abort();
    }
    // A scanner's Enter, or the next scan's, must not open the product form: Enter answers No.
    if (!m_ui.confirmGivingUp(kAskCreate)) {
        emit lineAlert(LineAlert::Unknown);
        throw Abort();
    }
    m_ui.setClipboardText(typed + QLatin1Char('*'));
    m_state.NewProductPending = true;
    try {
        Depth depth(m_creating);
        callProductModule(QStringLiteral("Mirelo"));
        // Nothing created: the typed code names nothing, so it is refused as a No would be.
        if (m_state.NewProductId.trimmed().isEmpty())
            throw Abort();
        // Resolves the line to the new product now; the typed text is stored over it when this
        // rule returns, and the deferred assignment puts the new id back for good.
        set(lf::TEMPPRODID, m_state.NewProductId);
    } catch (...) {
        m_state.NewProductPending = false;
        throw;
    }
    m_timer2Armed = true;
    emit timer2Requested();
    return m_state.NewProductId;
}

void LineEntry::Timer2Timer()
{
    m_timer2Armed = false;
    if (!m_state.NewProductPending)
        return;
    runCommand(m_ui, [this] {
        // Cleared before the assignment, whose code rule may ask for another product.
        m_state.NewProductPending = false;
        if (!m_lines.isActive())
            return;
        if (!m_lines.isEditing())
            m_lines.edit();
        set(lf::TEMPPRODID, m_state.NewProductId);
    });
}

void LineEntry::newProductFromGrid() { callProductModule(QStringLiteral("Mirelo")); }

void LineEntry::newProviderFromHeader() { callProductModule(QStringLiteral("Quenda")); }

void LineEntry::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("Action5Grid"), [this] { newProductFromGrid(); });
    commands.add(QStringLiteral("Action5Header"), [this] { newProviderFromHeader(); });
    commands.add(QStringLiteral("bsSkinStdLabel3DblClick"), [this] { newProviderFromHeader(); });
}

// ---- product rule --------------------------------------------------------------------------

void LineEntry::checkProduct(const ProductRow& p)
{
    if (p.text("PROVIDER_ID") != m_header.field(hf::PROVIDER_ID).asString()) {
        if (m_settings.PD_FAC_CHK == 1) {
            m_ui.warning(kNotMainProvider);
        } else if (m_settings.PD_FAC_CHK == 2) {
            m_ui.warning(kNotMainProviderRefused);
            emit lineAlert(LineAlert::Refused);
            throw Abort();
        }
    }
    if (files::flagIs(p.text("DEL_FLAG"), QLatin1String("true"), Qt::CaseInsensitive)) {
        m_ui.warning(kDiscontinued);
        emit lineAlert(LineAlert::Refused);
        throw Abort();
    }
    if (files::flagIs(p.text("IN_TAG"), QLatin1String("1"))) {
        m_ui.warning(kBarred);
        emit lineAlert(LineAlert::Refused);
        throw Abort();
    }
}

void LineEntry::CDS_InstorageSubPROD_IDValidate(Field& field)
{
    if (m_state.ImportingOrder)
        return;
    const LookupMode mode = LookupModeFromProdCode(m_settings.PROD_CODE);
    if (mode == LookupMode::Other)
        return;
    // Only the code rule assigns a product id, after a match; an id with no product row (a
    // product deleted meanwhile) leaves the line as it is.
    const std::optional<ProductRow> p = m_lookups.product(field.asString());
    if (!p)
        return;
    checkProduct(*p);
    if (mode == LookupMode::PackUnit)
        productRulePackUnit(*p);
    else
        productRuleSalesPackage(*p);
    const double latest = NumberOrZero(p->value("P_LTCOST"));
    m_latestCost.insert(m_lines.field(lf::KEYINTIME).asString(),
                        latest > 0 ? latest : NumberOrZero(p->value("STD_COST")));
}

void LineEntry::productRulePackUnit(const ProductRow& p)
{
    set(lf::PROD_NAME, p.value("PROD_NAME"));
    set(lf::PROD_SCALE, p.value("PROD_SCALE"));
    set(lf::PROD_BARCODE, p.value("PROD_BARCODE"));
    if (!m_state.PromotionApplied)
        set(lf::SALE_PRICE, p.value("SALE_PRICE"));
    set(lf::QTY, 1.0);
    set(lf::V_QTY, 1.0);
    set(lf::STD_COST, p.value("STD_COST"));
    set(lf::AMT, p.value("STD_COST"));
    packsAndDiscount(p);
    set(lf::V_UNIT, m_state.MatchedUnit);
    set(lf::OLD_QTY, p.value("NOW_QTY"));
    set(lf::FREE_TAX, OptionalNumber(p.value("FREE_TAX")).value_or(0.0));
    set(lf::TAX_KIND, p.value("TAX_KIND"));
    m_unitMenu.setPopupUnitCaptions(p.text("UNITNAME"), p.text("PACK1"), p.text("PACK2"));
    m_pricing.headerSourcePackUnit(p);
    // The base code or base barcode was typed: the product's usual purchase unit. A pack
    // barcode keeps its pack.
    if (m_state.MatchedUnit == p.text("UNITNAME"))
        set(lf::V_UNIT, p.value("IN_PACK"));
    amountAndCostsAtEntry(p);
}

// The product's packs, item, stock unit and discount, copied alike by both forms of the
// product rule (the discount's rule runs).
void LineEntry::packsAndDiscount(const ProductRow& p)
{
    set(lf::PACK1_NAME, p.value("PACK1"));
    set(lf::PACK2_NAME, p.value("PACK2"));
    set(lf::PACK1_QTY, p.value("PACK1_QTY"));
    set(lf::PACK2_QTY, p.value("PACK2_QTY"));
    set(lf::PD_ITEMID, p.value("PD_ITEMID"));
    set(lf::STOCK_QTY, p.value("STOCK_QTY"));
    set(lf::UNITNAME, p.value("UNITNAME"));
    set(lf::U_DIS, OptionalNumber(p.value("U_DIS")).value_or(100.0));
}

// The line's amount from its price and quantity (empty when either is), and the product's
// costs at the time of entry.
void LineEntry::amountAndCostsAtEntry(const ProductRow& p)
{
    const QVariant vPrice = m_lines.value(lf::V_PRICE);
    const QVariant vQty = m_lines.value(lf::V_QTY);
    set(lf::AMT, vPrice.isNull() || vQty.isNull() ? QVariant() : QVariant(NumberOrZero(vPrice) * NumberOrZero(vQty)));
    set(lf::O_STD, p.value("STD_COST"));
    set(lf::N_STD, p.value("STD_COST"));
    set(lf::O_AVG, p.value("AVG_COST"));
    set(lf::N_AVG, p.value("AVG_COST"));
}

void LineEntry::productRuleSalesPackage(const ProductRow& p)
{
    set(lf::PROD_NAME, p.value("PROD_NAME"));
    set(lf::PROD_SCALE, p.value("PROD_SCALE"));
    set(lf::PROD_BARCODE, p.value("PROD_BARCODE"));
    packsAndDiscount(p);
    amountAndCostsAtEntry(p);
    set(lf::TAX_KIND, p.value("TAX_KIND"));
    set(lf::FREE_TAX, OptionalNumber(p.value("FREE_TAX")).value_or(0.0));
}

// ---- stock-location rule -------------------------------------------------------------------

void LineEntry::CDS_InstorageSubSTOCK_IDValidate(Field& field)
{
    const QString stockId = field.asString();
    // Every line of an order import takes the header's stock location: once found it is not
    // asked again for each line, since each lookup costs the database a transaction of its own.
    if (m_state.ImportingOrder && m_stockFoundInImport == stockId)
        return;
    if (!m_lookups.stockItemExists(stockId)) {
        m_ui.warning(kBadStock);
        emit lineAlert(LineAlert::Refused);
        throw Abort();
    }
    if (m_state.ImportingOrder)
        m_stockFoundInImport = stockId;
    else
        m_stockFoundInImport.reset();
}

void LineEntry::orderImportBegins()
{
    m_stockFoundInImport.reset();
    m_importDefaults.reset();
    m_importMoment = readClock();
}

QDateTime LineEntry::readClock() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

// ---- the cost-slip mark --------------------------------------------------------------------

std::optional<QString> LineEntry::costSlipHint(int row) const
{
    if (!m_lines.isActive() || row < 0 || row >= m_lines.rowCount() || m_settings.COST_SLIP_FACTOR <= 0)
        return std::nullopt;
    auto value = [&](const QString& name) { return m_lines.valueAt(row, m_lines.fieldIndex(name)); };
    auto text = [&](const QString& name) { return value(name).toString(); };
    const LookupMode mode = LookupModeFromProdCode(m_settings.PROD_CODE);
    std::optional<double> perUnit;
    if (mode == LookupMode::PackUnit) {
        perUnit = BaseUnitsPerUnit(text(lf::V_UNIT),
                                   {text(lf::UNITNAME), text(lf::PACK1_NAME), NumberOrZero(value(lf::PACK1_QTY)),
                                    text(lf::PACK2_NAME), NumberOrZero(value(lf::PACK2_QTY))});
    } else if (mode == LookupMode::SalesPackage) {
        const double packQty = NumberOrZero(value(lf::PACK_QTY));
        perUnit = packQty != 0 ? packQty : 1.0;
    }
    if (!perUnit || *perUnit == 0)
        return std::nullopt;
    const double cost = NumberOrZero(value(lf::V_PRICE)) / *perUnit;
    // The latest cost kept when the product rule ran on this line; for a line loaded with the
    // bill, the product's cost at the time it was entered.
    const auto kept = m_latestCost.constFind(m_lines.valueAt(row, m_keyField).toString());
    const double latest = kept != m_latestCost.constEnd() ? *kept : NumberOrZero(value(lf::O_STD));
    return costSlipText(cost, latest, m_settings.COST_SLIP_FACTOR);
}

void LineEntry::lineStored()
{
    if (m_state.ImportingOrder || !m_lines.isActive() || m_lines.recNo() < 1)
        return;
    if (costSlipHint(m_lines.recNo() - 1))
        emit lineAlert(LineAlert::CostSlip);
}

}  // namespace tovra::bill
