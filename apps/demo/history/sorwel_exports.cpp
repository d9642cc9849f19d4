// Sorwel.so: the demo's provider purchase-history module. The bill window deletes STORYIN.CDS,
// names the provider in FormSorwel.ini [PUB] FAC_ID, calls ShowSearch() and reads back the
// ticked rows of STORYIN.CDS. Cancelled, it writes no file, so nothing is imported.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <dlfcn.h>

#include "demo/common/library_folder.h"
#include "demo/history/history_dialog.h"
#include "platform/db/connection_params.h"
#include "platform/db/db_error.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"

extern "C" __attribute__((visibility("default"))) void ShowSearch();

namespace {

QString libraryFolder() { return tovra::demo::libraryFolderOf(reinterpret_cast<const void*>(&ShowSearch)); }

}  // namespace

void ShowSearch()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "Sorwel: the host has no QApplication; the history cannot be shown\n");
        return;
    }
    const QString folder = libraryFolder();
    QWidget* parent = QApplication::activeWindow();
    try {
        const QString provider = tovra::files::IniFile::readString(
            QDir(folder).filePath(QStringLiteral("FormSorwel.ini")), QStringLiteral("PUB"), QStringLiteral("FAC_ID"));
        tovra::db::Connection conn(tovra::db::loadConnectionParams(folder));
        conn.open();
        tovra::demo::HistoryDialog dialog(provider, tovra::demo::readProviderHistory(conn, provider), parent);
        if (dialog.exec() != QDialog::Accepted)
            return;
        tovra::files::writeDataPacket(QDir(folder).filePath(QStringLiteral("STORYIN.CDS")),
                                      tovra::demo::historySelection(dialog.items(), dialog.checked()));
    } catch (const tovra::db::DbError& e) {
        QMessageBox::warning(parent, QStringLiteral("歷史商品"),
                             QStringLiteral("無法讀取進貨紀錄：%1").arg(e.message()));
    } catch (const tovra::files::Error& e) {
        QMessageBox::warning(parent, QStringLiteral("歷史商品"), e.message());
    }
}
