#pragma once
// What every part of one bill window shares: its records, settings and per-window state, the
// two connections, the Ui port, the form model, the dialogs the window handed in, the window's
// rights, its bill kind and its today. No part of the bill is reachable from here: a part that
// works with another is handed that one by name, so what depends on what stays visible.
#include <QDate>
#include <QString>
#include <functional>

#include "bill/bill_connections.h"
#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "bill/bill_state.h"
#include "bill/dialog_port.h"
#include "bill/form_model.h"
#include "forms/base/base_data_form.h"

namespace tovra::bill {

// The dialogs the window hands in; until it does, none is chosen (a part asking shows nothing).
class DialogChoice {
public:
    void set(DialogPort* dialogs) { m_current = dialogs ? dialogs : &m_none; }
    DialogPort& get() const { return *m_current; }

private:
    NoDialogs m_none;
    DialogPort* m_current = &m_none;
};

// What kind of bill the window enters and the day it takes for today.
struct BillIdentity {
    QString billKind;  // "寄賣"
    QString purchaseClass;  // "U" or "S" when asked at start-up, else empty
    std::function<QDate()> clock;  // tests set a fixed day
    QDate today() const { return clock ? clock() : QDate::currentDate(); }
};

struct BillContext {
    const QString& hostFolder;
    BillRecords& records;
    const BillSettings& settings;
    BillState& state;
    BillConnections& connections;
    Ui& ui;
    FormModel& model;
    const DialogChoice& dialogChoice;
    // The window's rights: requireRight, rightsTable and formName of the base form.
    const BaseDataForm& rights;
    const BillIdentity& identity;

    RecordSet& header() const { return records.CDS_Instorage; }
    RecordSet& lines() const { return records.CDS_InstorageSub; }
    DialogPort& dialogs() const { return dialogChoice.get(); }
    QDate today() const { return identity.today(); }
    // Where the lookup dialogs remember the clerk's last search.
    QString searchIni() const { return hostFolder + QStringLiteral("Search.ini"); }
};

}  // namespace tovra::bill
