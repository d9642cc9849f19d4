#pragma once
// What keeps an existing bill from being changed or deleted once the accounts or the cost
// calculation have been closed over its date, or once a payment has been set against it; and
// the start of the average-cost recomputation after a bill has gone.
//
// Every fact is read from the database at each attempt: a closing made by another clerk while
// this window is open holds for the next edit or deletion here. A guard that refuses shows its
// own message and aborts silently, so the header stays browsing on its row.
#include <QString>
#include <memory>
#include <optional>

#include "bill/bill_connections.h"
#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "bill/bill_state.h"
#include "platform/os/program_start.h"
#include "platform/os/ui_port.h"
#include "platform/os/window_finder.h"

namespace tovra::bill {

// The closing facts as the database holds them.
struct ClosingFacts {
    // Characters 6 to 13 of the greatest table name beginning with BKDEP; null when none.
    std::optional<QString> periodClosing;
    // The greatest X_DAYACC_MASTER.SAL_DATE; null when the table is empty.
    std::optional<QString> costClosing;
};

ClosingFacts readClosingFacts(db::Connection& conn);

// "YYYYMMDD" as "YYYY/MM/DD"; a shorter text gives whatever its pieces make ("2024013" gives
// "2024/01/3").
QString periodClosingDate(const QString& digits);

// Starts the average-cost recomputation program for a bill, unless RI_AVG says it is not
// wanted or its window is already open. Returns whether a start was asked for and succeeded.
bool startCostRecomputation(const QString& hostFolder, const BillSettings& settings, ProgramStarter& starter,
                            WindowFinder& windows, const QString& billId);

class PeriodGuards {
public:
    static constexpr const char* kRecomputationWindow = "TFormPelmar";
    static constexpr const char* kRecomputationProgram = "Pelmar";

    PeriodGuards(QString hostFolder, BillRecords& records, const BillSettings& settings, BillState& state,
                 BillConnections& connections, Ui& ui);
    ~PeriodGuards();

    // The programs are started and windows looked for through these; by default the real
    // detached start and the window system of this process.
    void setPrograms(ProgramStarter& starter, WindowFinder& windows);

    // The header of CDS_Instorage is about to be edited: throws Abort (after its message) when
    // the bill's date is closed or it has been paid against; a date text that does not read
    // as a date throws its ConvertError.
    void editGuard();

    // The header is about to be deleted: the closing checks, the clerk's confirmation, the
    // password for a reconciled bill, then the bill's lines and header are deleted from the
    // database in one transaction. Any refusal or failure throws (Abort after its message)
    // and leaves the bill whole, in the database and in CDS_Instorage.
    void deleteGuard();

    // The header row has left CDS_Instorage: starts the cost recomputation for DeletedBillId
    // when neither Auto_Avg nor RI_AVG asks otherwise.
    void afterDelete();

private:
    QString billField(const QString& name) const;
    bool reconciled(const QString& billId);
    void askPassword();
    void deleteFromDatabase(const QString& billId);
    ProgramStarter& starter();
    WindowFinder& windows();

    QString m_hostFolder;
    BillRecords& m_records;
    const BillSettings& m_settings;
    BillState& m_state;
    BillConnections& m_connections;
    Ui& m_ui;
    ProgramStarter* m_starter = nullptr;
    WindowFinder* m_windows = nullptr;
    std::unique_ptr<ProgramStarter> m_ownStarter;
    std::unique_ptr<WindowFinder> m_ownWindows;
};

}  // namespace tovra::bill
