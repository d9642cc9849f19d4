// Quenda.so: the demo's provider module. The bill window loads it from the host folder on
// Ctrl+F1 in a header lookup combo or a double click on "廠商編號", calls ShowForm2() (the
// entry form, modal) and then GetNewID() for the code of the provider created, which it
// copies before unloading the library.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <dlfcn.h>

#include "demo/common/library_folder.h"
#include "demo/provider/provider_dialog.h"
#include "platform/db/connection.h"
#include "platform/db/connection_params.h"
#include "platform/db/db_error.h"
#include "platform/files/big5.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"

extern "C" {
__attribute__((visibility("default"))) void ShowForm2();
__attribute__((visibility("default"))) const char* GetNewID();
}

namespace {

// The code of the last provider created, in Big5, as the caller expects; empty when the clerk
// cancelled. Lives in the library and is valid until it is unloaded.
QByteArray g_newId;

QString libraryFolder() { return tovra::demo::libraryFolderOf(reinterpret_cast<const void*>(&ShowForm2)); }

// The clerk of the host folder, as the ERP's programs read it; none when it cannot be read.
QString currentUser(const QString& folder)
{
    try {
        return tovra::files::IniFile::readString(QDir(folder).filePath(QStringLiteral("Corvane.ini")),
                                                 QStringLiteral("privite"), QStringLiteral("userid"));
    } catch (const tovra::files::Error&) {
        return QString();
    }
}

}  // namespace

void ShowForm2()
{
    g_newId.clear();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "Quenda: the host has no QApplication; the entry form cannot be shown\n");
        return;
    }
    const QString folder = libraryFolder();
    try {
        tovra::db::Connection conn(tovra::db::loadConnectionParams(folder));
        conn.open();
        tovra::demo::ProviderDialog dialog(conn, currentUser(folder), QApplication::activeWindow());
        if (dialog.exec() == QDialog::Accepted)
            g_newId = tovra::files::toBig5(dialog.createdId());
    } catch (const tovra::db::DbError& e) {
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("新增廠商"),
                             QStringLiteral("無法開啟資料庫：%1").arg(e.message()));
    }
}

const char* GetNewID() { return g_newId.constData(); }
