#pragma once
// The settings the bill window reads when it is shown and keeps while it stays open:
// Corvane.ini [privite], the first row of Corvane.dat, and the window's own section of Bill.ini.
#include <QHash>
#include <QString>

namespace tovra::bill {

// The habits of this window that only it reads, in its own Bill.ini [FormTovraBill] (no other
// program of the ERP knows them); the window's settings carry them as read.
struct BillWindowHabits {
    // COST_SLIP_FACTOR: a line whose cost per base unit lies more than this factor above or
    // below the product's latest cost is marked in the grid (a carton keyed as a piece). It lives
    // here, in the module's own file, because it is a habit of this window and of no other
    // program of the ERP; 0 turns the mark off, no value gives 3.
    double COST_SLIP_FACTOR = 3;
    // QTY_PLAUSIBLE, and QTY_PLAUSIBLE_BY_UNIT as "unit:quantity;unit:quantity": the quantity
    // above which a line is asked about once, by the line's unit, else the default.
    double QTY_PLAUSIBLE = 10000;
    QHash<QString, double> QTY_PLAUSIBLE_BY_UNIT;
    // REPEAT_SCAN_ADDS: a code typed or scanned into a new line while another line of the bill
    // already holds it adds one of that line's unit to that line instead of making a second
    // line, as receiving screens that count goods by scanning each piece do. Off by default:
    // the ERP's own rule (a repeat refused under INPDLINE 1, allowed otherwise) stands.
    bool REPEAT_SCAN_ADDS = false;
    // SCAN_GAP_MS: the longest pause, in ms, between two keys of a scanner's burst (keys that
    // come faster, ending in Enter, are a scanned code wherever they land). 30 suits wired
    // scanners; a slow wireless one may need more, but above about 60 a fast typist's keys
    // start to read as a scan.
    double SCAN_GAP_MS = 30;
    // ORDER_REMAINING: an order line partly received is imported with what is still to come, not
    // with its whole ordered quantity, which would invite taking in the same goods twice; 0 copies
    // the order line as it stands.
    bool ORDER_REMAINING = true;
    // ORDER_TOLERANCE: the percentage of an order line's quantity a receipt may take in beyond
    // what is still to come before the save asks the clerk to confirm it; 0 asks for any excess.
    double ORDER_TOLERANCE = 0;
    double plausibleQuantity(const QString& unit) const { return QTY_PLAUSIBLE_BY_UNIT.value(unit, QTY_PLAUSIBLE); }
};

struct BillSettings : BillWindowHabits {
    // Corvane.ini [privite]
    QString userid;
    QString storeid;
    QString stockid;  // replaced by Corvane.dat's STOCK_ID once that is read

    // Corvane.dat
    int Cost_Tax = 0;
    int AUTO_DEL_BUY = 1;
    QString STOCK_ID;
    QString dep_no;
    int TOTAL_KIND = 0;
    QString INBILL_AUTOSHOW;
    double TAX_IN = 0;
    int PROD_CODE = 0;
    int Qty_Dot = 0;
    int PRICE_DOT = 0;
    int TOTAL_DOT = 0;
    int TAX_DOT = 0;
    int Auto_Avg = 0;
    int INSTORAGE_ID = 0;
    QString ACC_LINK;
    int RI_AVG = 0;
    int PD_FAC_CHK = 0;
    int INCLOSE_TYPE = 0;
    int INPDLINE = 0;

    bool accLinkEnabled() const { return ACC_LINK == QLatin1String("Y"); }
};

// The window's own settings in Bill.ini [FormTovraBill]: the habits above, and what the window
// writes back when it closes.
struct BillWindowSettings : BillWindowHabits {
    int PID_CLASS = 0;
    int SUBGRID_INDEX = 15;
    bool acc_check = false;
};

// Reads Bill.ini's section of the window. A value that is there but no finite number of its
// range (a negative factor, "inf", "abc") stops with a FileError naming the file and the key: it
// would quietly turn a check off. A missing value gives its default.
// (BillWindowSettings above.)

// Reads Corvane.ini of the host folder. A missing or unreadable file, or one without a userid
// or storeid, stops with a FileError naming the file and what it lacks: each clerk's machine has
// its own, and without it the bills would be saved by nobody. stockid may be missing.
void readCorvaneIni(const QString& hostFolder, BillSettings& settings);
// Reads the first row of Corvane.dat field by field. A missing file, a file without a row, a
// missing field, a TOTAL_KIND or PROD_CODE that is not a whole number or a TAX_IN that is not
// a number stop with an error naming the file (and the field).
void readCorvaneDat(const QString& hostFolder, BillSettings& settings);

BillWindowSettings readBillIni(const QString& hostFolder, const QString& section);
void writeBillIni(const QString& hostFolder, const QString& section, const BillWindowSettings& settings);

// The display format for d decimals ("#,#0", "#,#0.0", …), empty for any other d.
QString decimalsFormat(int decimals);

}  // namespace tovra::bill
