#pragma once
// The two imports that turn a sibling module's data file into bill lines: the data-terminal
// read ("盤點機讀取": PT600.ini, the reader module, temppdt.dat) and the provider history
// ("歷史商品": FormSorwel.ini, the history module, STORYIN.CDS). Every row becomes a line
// through the line's own field rules, exactly as if the clerk had typed its code, so the
// product lookups, prices and the repeated-product rule all apply.
//
// The reader module leaves temppdt.dat in the host folder, and leaves the old one there when
// the clerk cancels it: the same file would come in again at the next read. So the content of
// every file imported into a bill is remembered (a hash of its bytes), and a file already
// imported into the bill is only imported again when the clerk says so. Imports into a bill
// that is then saved are kept in PdtImported.ini of the host folder, so that they are still
// known after the window was closed; imports into an edit that is cancelled are forgotten with
// the lines they made.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "platform/files/data_packet.h"
#include "platform/os/ui_port.h"

namespace tovra::bill {

class CommandTable;

// The content key of a data-terminal file: the SHA-256 of its bytes, in hexadecimal.
QString terminalFileKey(const QByteArray& bytes);

class DataImports {
public:
    static constexpr const char* kReaderModule = "Dravik";
    static constexpr const char* kHistoryModule = "Sorwel";
    static constexpr const char* kTerminalFile = "temppdt.dat";
    static constexpr const char* kHistoryFile = "STORYIN.CDS";
    // Where the imports into saved bills are remembered: [imported] <bill number> = keys.
    static constexpr const char* kImportedFile = "PdtImported.ini";

    DataImports(QString hostFolder, BillRecords& records, const BillSettings& settings, Ui& ui);

    // bsSkinButton1 ("盤點機讀取") and MenuItem3 ("歷史商品").
    void registerCommands(CommandTable& commands);

    // ---- the commands ----
    void readDataTerminal();
    void importHistory();

    // ---- the steps after the module returned, also for the benches ----
    // One line per row of temppdt.dat, in file order. Returns the number of lines stored. A
    // line is made only of a whole row: one without a code or with a quantity that is no
    // number is left out before a line is made, and a row the line rules refuse takes its half
    // line with it. The import goes on with the next row, and the rows left out are listed to
    // the clerk at the end (row, code, why). The clerk's stop in the progress box ends it after
    // the row being read.
    int importTerminalRows(const files::DataPacket& packet);
    struct RefusedRow {
        int row;  // 0-based
        QString text;
        QString reason;
    };
    static QString refusedRowsText(const QList<RefusedRow>& refused, int stored);
    // One line per row whose chk is "Y", in file order; the last one stays open for editing.
    int importHistoryRows(const files::DataPacket& packet);

    // ---- what the bill tells about its edit ----
    // The bill was saved as billId: the files imported into it since the edit began are
    // remembered for it from now on, also in PdtImported.ini.
    void billSaved(const QString& billId);
    // The edit was cancelled: its lines are gone, and with them the imports made into it.
    void billCancelled();

    // Whether the file of this key was imported into the current bill.
    bool importedIntoCurrentBill(const QString& key);

private:
    void callModule(const char* baseName, const char* exportName);
    QString currentBill() const;
    const QSet<QString>& savedImports(const QString& billId);

    QString m_hostFolder;
    BillRecords& m_records;
    const BillSettings& m_settings;
    Ui& m_ui;
    // Keys of files imported into the edit in progress, not yet saved.
    QSet<QString> m_pending;
    // Keys by saved bill, read from PdtImported.ini when first asked.
    QHash<QString, QSet<QString>> m_saved;
};

}  // namespace tovra::bill
