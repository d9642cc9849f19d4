#pragma once
// From a typed or scanned code to a resolved line: the defaults of a new line, the code rule
// of TEMPPRODID (repeated product, the lookups of the two lookup modes, the creation of a missing
// product through the product module), the product rule of PROD_ID (checks, then the copy of
// the product into the line), the stock-location rule, and the deferred code assignment that
// the window's 50 ms timer Timer2 runs after a product was created.
//
// Everything runs inside the line's field rules, so each assignment below goes through the
// record set and sets off the arithmetic rules of line_rules in the order written; that order
// decides the results, because later assignments overwrite earlier ones.
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "bill/bill_state.h"
#include "bill/pricing.h"
#include "bill/product_index.h"
#include "bill/product_lookups.h"
#include "platform/os/ui_port.h"

namespace tovra::bill {

class CommandTable;
class UnitMenu;

// The entry time stamp of a line, "yymmdd-hhnnss zzz": two-digit year, month, day, a hyphen,
// 24-hour time and, after a blank, the milliseconds. The milliseconds always take three digits,
// so that stamps sort as text in the order of time (the lines of a bill are loaded ordered by it).
QString keyInTimeText(const QDateTime& at);
// A line's CHG_DATE, "yyyy/MM/dd".
QString changeDateText(const QDate& day);

// The first line (1-based, in the lines' order) that carries something of a line (a typed
// code, an amount, or a quantity other than the 1 every new line starts with) but no product:
// saving would drop it while its amount counts in the header's totals. Wholly empty lines are
// none of these.
std::optional<int> firstLineWithoutProduct(RecordSet& lines);

// The tooltip of a line whose cost per base unit lies more than factor times above or below
// the product's latest cost (a carton keyed as a piece, or the other way round); none when
// either cost is 0 or the factor is 0.
std::optional<QString> costSlipText(double lineCostPerBaseUnit, double latestCost, double factor);

// What a clerk looking at the goods, not the screen, must hear about a line: a code refused by
// the product checks or the stock location, a code that names no product, a product already on
// the bill, and a line stored with a cost that slipped by a unit.
enum class LineAlert { Refused, Unknown, Repeated, CostSlip };

class LineEntry : public QObject {
    Q_OBJECT
public:
    struct Parts {
        BillRecords& records;
        const BillSettings& settings;
        BillState& state;
        ProductIndex& index;
        UnitMenu& unitMenu;
        BillConnections& connections;
        Ui& ui;
    };
    // Holds the rules of TEMPPRODID, PROD_ID and STOCK_ID (wired in rule_wiring). hostFolder is where the product
    // module lies; codeKind gives the window's "代號" choice; billKind the module's bill kind.
    LineEntry(Parts parts, QString hostFolder, std::function<int()> codeKind, std::function<QString()> billKind,
              QObject* parent = nullptr);
    ~LineEntry() override;

    // The clock of the entry stamps and of CHG_DATE; tests set one that stands still.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // ---- rules and events ----
    void CDS_InstorageSubNewRecord();
    void CDS_InstorageSubTEMPPRODIDValidate(Field& field);
    void CDS_InstorageSubPROD_IDValidate(Field& field);
    void CDS_InstorageSubSTOCK_IDValidate(Field& field);
    // An order import starts: what an earlier import found in the stock file is not trusted,
    // and the clock is read for the moment its lines are entered at.
    void orderImportBegins();

    // The deferred code assignment: the window's Timer2 calls it once when it fires (it runs
    // through the command boundary itself). timer2Requested asks the window to start the timer.
    void Timer2Timer();
    bool timer2Armed() const { return m_timer2Armed; }

    // A code typed or scanned into a new line that still waits for its code, before it is
    // assigned: with REPEAT_SCAN_ADDS and another line holding the code, the entry time of that
    // line; otherwise none, and the code is for the code cell's own rule.
    std::optional<QString> repeatTarget(const QString& code);
    // The new line goes and the line entered at entryTime (repeatTarget's) rises by one of its
    // unit, through the quantity's rules. A refusal of the raised quantity leaves that line as it
    // was and reaches the caller.
    void addToRepeatedLine(const QString& entryTime);

    // A line was stored (the lines' after-post): a stored line whose cost slipped is told.
    void lineStored();

    // ---- commands ----
    // Ctrl+F1 while the line grid has the focus: the product module, as for a missing code.
    void newProductFromGrid();
    // Ctrl+F1 in one of the header's lookup combos, and the double click on "廠商編號": the
    // provider module. Its returned id lands in NewProductId, where nothing reads it.
    void newProviderFromHeader();
    // Action5Grid, Action5Header and bsSkinStdLabel3DblClick.
    void registerCommands(CommandTable& commands);

    // The tooltip of the mark on a line whose cost slipped by a unit, for the grid's row;
    // none for a line without the mark. Reads only the row and what the product rule kept.
    std::optional<QString> costSlipHint(int row) const;

    ProductLookups& lookups() { return m_lookups; }
    Pricing& pricing() { return m_pricing; }

signals:
    void timer2Requested();
    // A line's code was refused, named nothing, or repeated a product; or a line was stored
    // with its cost slipped. The window sounds the bell and marks the line.
    void lineAlert(LineAlert alert);

private:
    void packUnitLookup(const QString& code);
    void salesPackageLookup(const QString& code);
    // Returns the code the price sources then use: the new product's id.
    QString createProduct(const QString& typed);
    void checkProduct(const ProductRow& p);
    void productRulePackUnit(const ProductRow& p);
    void productRuleSalesPackage(const ProductRow& p);
    void packsAndDiscount(const ProductRow& p);
    void amountAndCostsAtEntry(const ProductRow& p);
    void callProductModule(const QString& baseName);
    // The wall-clock time of the next entry stamp, at `at` or just past the last one.
    QDateTime nextStamp(const QDateTime& at);
    QDateTime readClock() const;
    Field& lineField(const QString& name);
    void set(const QString& field, const QVariant& value);
    QVariant header(const QString& field);

    BillRecords& m_records;
    RecordSet& m_lines;
    RecordSet& m_header;
    const BillSettings& m_settings;
    BillState& m_state;
    ProductIndex& m_index;
    UnitMenu& m_unitMenu;
    Ui& m_ui;
    QString m_hostFolder;
    std::function<int()> m_codeKind;
    std::function<QString()> m_billKind;
    std::function<QDateTime()> m_clock;
    ProductLookups m_lookups;
    Pricing m_pricing;

    QDateTime m_lastStamp;  // wall-clock time, held as UTC
    // When the running order import began: its lines are entered at that moment.
    QDateTime m_importMoment;
    // The day of the last CHG_DATE written, and its text.
    QDate m_changeDay;
    QString m_changeDayText;
    bool m_timer2Armed = false;
    int m_creating = 0;  // depth of product creations in progress
    // The product's latest cost by the line's entry stamp, kept when the product rule ran.
    QHash<QString, double> m_latestCost;
    int m_keyField = -1;
    // The fields set() and header() name, found once; the records outlive this object and keep
    // their fields while it lives.
    QHash<const QString*, Field*> m_lineFields;
    QHash<const QString*, Field*> m_headerFields;
    // The fields a new line's defaults write and read, found once: every line of an import
    // makes them.
    struct NewLineFields {
        Field *MASTERBILLID, *STORE_ID, *CHG_DATE, *CHG_USER, *STOCK_ID, *KEYINTIME, *SOURCEID, *V_QTY, *PACK_QTY,
            *BILL_KIND, *give, *give_qty, *net_cost, *U_DIS, *B_PRICE, *V_GIVE_QTY;
        Field *headerMASTERBILLID, *headerSTORE_ID, *headerSTOCK_ID, *headerSOURCEID;
    } m_newLine{};
    // The stock location the lines of the running order import were found to have.
    std::optional<QString> m_stockFoundInImport;
    // What a new line's defaults came to in the running order import, and what they were made
    // of (the header's values, the clerk, the bill kind, the day, the lookup mode): the lines of
    // an import are made alike, so each next one takes them as they are, with its own stamp.
    struct NewLineSources {
        QString masterBillId, storeId, stockId, sourceId, userId, billKind, day;
        int prodCode = 0;
        bool operator==(const NewLineSources&) const = default;
    };
    struct ImportDefaults {
        NewLineSources from;
        QVector<QVariant> values;
    };
    std::optional<ImportDefaults> m_importDefaults;
    NewLineSources newLineSources(const QString& billKind) const;
};

}  // namespace tovra::bill
