#pragma once
// The demo's provider purchase-history module: the products a provider has delivered (from
// STORY_IN, named from PRODUCT), for the clerk to tick, and STORYIN.CDS with the ticks, as the
// bill window reads it back.
#include <QList>
#include <QString>

#include "platform/db/connection.h"
#include "platform/files/data_packet.h"

namespace tovra::demo {

struct HistoryItem {
    QString code;  // STORY_IN.TEMPPRODID: the code as it was entered
    QString name;  // PRODUCT.PROD_NAME, else the name kept in the history
    QString unit;
    double lastCost = 0;
    QString lastDate;  // the latest BILL_DATE of the code
    double quantity = 0;  // delivered in all
};

// One item per code the provider delivered, the latest delivery first (then by code).
QList<HistoryItem> readProviderHistory(db::Connection& conn, const QString& providerId);

// STORYIN.CDS: one row per item offered, in the order given; chk "Y" for the ticked ones,
// "N" for the others, and TEMPPRODID. checked holds one flag per item.
files::DataPacket historySelection(const QList<HistoryItem>& items, const QList<bool>& checked);

}  // namespace tovra::demo
