// Mirelo.so: the demo's product module. The bill window loads it from the host folder for a
// code that matches no product, calls ShowForm2() (the entry form, modal) and then GetNewID()
// for the code of the product created, which it copies before unloading the library.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <dlfcn.h>

#include "demo/common/library_folder.h"
#include "demo/product/new_product.h"
#include "demo/product/product_dialog.h"
#include "platform/db/connection.h"
#include "platform/db/connection_params.h"
#include "platform/db/db_error.h"
#include "platform/files/big5.h"

extern "C" {
__attribute__((visibility("default"))) void ShowForm2();
__attribute__((visibility("default"))) const char* GetNewID();
}

namespace {

// The code of the last product created, in Big5, as the caller expects; empty when the clerk
// cancelled. Lives in the library and is valid until it is unloaded.
QByteArray g_newId;

QString libraryFolder() { return tovra::demo::libraryFolderOf(reinterpret_cast<const void*>(&ShowForm2)); }

}  // namespace

void ShowForm2()
{
    g_newId.clear();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        std::fprintf(stderr, "Mirelo: the host has no QApplication; the entry form cannot be shown\n");
        return;
    }
    const QString folder = libraryFolder();
    try {
        tovra::db::Connection conn(tovra::db::loadConnectionParams(folder));
        conn.open();
        tovra::demo::ProductDialog dialog(conn, tovra::demo::codeFromClipboard(QApplication::clipboard()->text()),
                                          QApplication::activeWindow());
        if (dialog.exec() == QDialog::Accepted)
            g_newId = tovra::files::toBig5(dialog.createdId());
    } catch (const tovra::db::DbError& e) {
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("新增商品"),
                             QStringLiteral("無法開啟資料庫：%1").arg(e.message()));
    }
}

const char* GetNewID() { return g_newId.constData(); }
