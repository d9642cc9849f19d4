// The data-terminal reader: its window, and the library as the bill window calls it.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "demo/terminal/terminal_dialog.h"
#include "platform/files/big5.h"
#include "platform/files/data_packet.h"

using namespace tovra;

namespace {

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Big5, as the terminal's own software writes it.
const QByteArray kExport = files::toBig5(
    QStringLiteral("# PT600\r\nA1001,2,盒\r\nA1002,x,盒\r\n4710088412345\t12\t盒\r\n"));

struct Folder {
    Folder() { source = writeFile(QDir(dir.path()).filePath("pt600.txt"), kExport); }
    QString temppdt() const { return QDir(dir.path()).filePath("temppdt.dat"); }
    QTemporaryDir dir;
    QString source;
};

}  // namespace

TEST(TerminalDialog, ShowsTheItemsAndTheRefusedLinesThenWritesOnlyTheItems)
{
    Folder f;
    demo::TerminalDialog dialog(f.dir.path());
    dialog.show();
    auto* write = dialog.findChild<QPushButton*>("writeButton");
    ASSERT_TRUE(write);
    EXPECT_FALSE(write->isEnabled());  // nothing read yet
    dialog.loadFile(f.source);

    auto* table = dialog.findChild<QTableWidget*>("itemTable");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 1)->text(), "A1001");
    EXPECT_EQ(table->item(1, 0)->text(), "4");  // its line in the file
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("盒"));
    const QString issues = dialog.findChild<QPlainTextEdit*>("issueList")->toPlainText();
    EXPECT_TRUE(issues.contains(QStringLiteral("第 3 行"))) << issues.toStdString();
    EXPECT_TRUE(issues.contains(QStringLiteral("A1002,x,盒")));
    EXPECT_TRUE(dialog.findChild<QLabel*>("summary")->text().contains(QStringLiteral("可匯入 2 筆，無法匯入 1 行")));

    ASSERT_TRUE(write->isEnabled());
    QTest::mouseClick(write, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const files::DataPacket p = files::readDataPacket(f.temppdt());
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_EQ(p.value(1, "TEMPPRODID").toString(), "4710088412345");
    EXPECT_EQ(p.value(1, "P_QTY").toDouble(), 12.0);
    EXPECT_EQ(p.value(1, "V_UNIT").toString(), QStringLiteral("盒"));
}

// Enter in the file box reads the file and shows it; it does not import before the clerk has
// seen what the file holds. The import is a deliberate press of its button afterwards.
TEST(TerminalDialog, EnterInTheFileBoxShowsTheFileAndImportsNothingYet)
{
    Folder f;
    demo::TerminalDialog dialog(f.dir.path());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* path = dialog.findChild<QLineEdit*>("sourcePath");
    path->setFocus();
    QTest::keyClicks(path, f.source);
    QTest::keyClick(path, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.findChild<QTableWidget*>("itemTable")->rowCount(), 2);
    EXPECT_FALSE(QFile::exists(f.temppdt()));
    auto* write = dialog.findChild<QPushButton*>("writeButton");
    write->setFocus();
    QTest::keyClick(write, Qt::Key_Space);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFile::exists(f.temppdt()));
}

TEST(TerminalDialog, CancelLeavesTheLastFileAsItWas)
{
    Folder f;
    const QByteArray before = readFile(writeFile(f.temppdt(), "an earlier count"));
    demo::TerminalDialog dialog(f.dir.path());
    dialog.show();
    dialog.loadFile(f.source);
    QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(readFile(f.temppdt()), before);
}

TEST(TerminalDialog, AFileWithNothingToImportOrNoFileAtAllCannotBeWritten)
{
    Folder f;
    const QString bad = writeFile(QDir(f.dir.path()).filePath("bad.txt"), "A1,0,box\r\n# only this\r\n");
    for (const QString& path : {bad, QDir(f.dir.path()).filePath("missing.txt")}) {
        SCOPED_TRACE(path.toStdString());
        demo::TerminalDialog dialog(f.dir.path());
        dialog.show();
        dialog.loadFile(f.source);  // a good file first: its items must not linger
        dialog.loadFile(path);
        EXPECT_FALSE(dialog.findChild<QPushButton*>("writeButton")->isEnabled());
        EXPECT_EQ(dialog.findChild<QTableWidget*>("itemTable")->rowCount(), 0);
        dialog.accept();  // Enter on the window, say
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(QFile::exists(f.temppdt()));
    }
}

// Dravik.so copied into a host folder of its own, loaded by full path and called as the bill
// window does: the file goes beside the library, wherever the caller's working folder is.
TEST(DravikLibrary, ShowDlgWritesTemppdtBesideTheLibraryAndReturnsWhenClosed)
{
    Folder f;
    const QString lib = QDir(f.dir.path()).filePath("Dravik.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(DRAVIK_PATH), lib));
    void* handle = dlopen(QFile::encodeName(lib).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << dlerror();
    auto showDlg = reinterpret_cast<void (*)()>(dlsym(handle, "ShowDlg"));
    ASSERT_TRUE(showDlg);

    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg)
            return;
        sawDialog = dlg->windowTitle() == QStringLiteral("盤點機讀取");
        auto* path = dlg->findChild<QLineEdit*>("sourcePath");
        path->setText(f.source);
        emit path->editingFinished();  // as leaving the box does
        QTest::mouseClick(dlg->findChild<QPushButton*>("writeButton"), Qt::LeftButton);
    });
    QTimer watchdog;  // a dialog that never closes would hang the test
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    watchdog.start(20000);
    showDlg();
    EXPECT_TRUE(watchdog.isActive()) << "the dialog had to be closed by the watchdog";
    EXPECT_TRUE(sawDialog);
    dlclose(handle);

    const files::DataPacket p = files::readDataPacket(f.temppdt());
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_EQ(p.value(0, "TEMPPRODID").toString(), "A1001");
}

TEST(DravikLibrary, ExportsOnlyShowDlg)
{
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", QStringLiteral(DRAVIK_PATH)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    QStringList names;
    for (const QString& line : QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        names.append(line.section(' ', -1));
    EXPECT_EQ(names, QStringList{"ShowDlg"});
}
