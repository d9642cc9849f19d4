// Table files as a spreadsheet reads them back, and the writes a file system refuses: a full
// disk, no right to the folder, no such folder. A refusal says why and leaves no file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "bill/read_back.h"
#include "bill/table_file.h"

using namespace tovra;
using namespace tovra::bill;

namespace {

struct FormatCase {
    const char* suffix;
};

class TableFileReadBack : public ::testing::TestWithParam<FormatCase> { };

TEST_P(TableFileReadBack, TitlesNumbersAndChineseTextReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("清單.") + QLatin1String(GetParam().suffix));
    {
        std::unique_ptr<TableFile> f = TableFile::create(path, QStringLiteral("進貨單 2026/12"));
        f->setColumns({{QStringLiteral("進貨單號"), 20, {}},
                       {QStringLiteral("廠商名稱"), 30, {}},
                       {QStringLiteral("總計"), 12, QStringLiteral("#,#0.00")},
                       {QStringLiteral("數量"), 12, QStringLiteral("#,#0")}});
        f->titleRow(
            {QStringLiteral("進貨單號"), QStringLiteral("廠商名稱"), QStringLiteral("總計"), QStringLiteral("數量")});
        f->row({QStringLiteral("202612220001"), QStringLiteral("福源食品股份有限公司"), 1234567.5, 12});
        // What CSV must quote: a comma, a quote and a line break; blanks at the ends kept.
        f->row({QStringLiteral("202612220002"), QStringLiteral("長青\"茶業\", 行\r\n二樓"), -0.25, QVariant()});
        f->row({QString(), QStringLiteral(" 前後空白 "), QVariant(), 0.0});
        f->finish();
    }
    const QJsonObject table = test::readBack(path);
    const QJsonArray rows = test::rowsOf(table);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(test::cellText(rows, 0, 0), QStringLiteral("進貨單號"));
    EXPECT_EQ(test::cellText(rows, 0, 1), QStringLiteral("廠商名稱"));
    EXPECT_EQ(test::cellText(rows, 1, 1), QStringLiteral("福源食品股份有限公司"));
    EXPECT_EQ(test::cellText(rows, 1, 0), QStringLiteral("202612220001"));
    EXPECT_DOUBLE_EQ(test::cellNumber(rows, 1, 2), 1234567.5);
    EXPECT_DOUBLE_EQ(test::cellNumber(rows, 1, 3), 12);
    // A workbook's cell breaks its lines with LF alone.
    const bool csv = tableFormatOf(path) == TableFormat::Csv;
    EXPECT_EQ(test::cellText(rows, 2, 1),
              csv ? QStringLiteral("長青\"茶業\", 行\r\n二樓") : QStringLiteral("長青\"茶業\", 行\n二樓"));
    EXPECT_DOUBLE_EQ(test::cellNumber(rows, 2, 2), -0.25);
    EXPECT_EQ(test::cellText(rows, 3, 1), QStringLiteral(" 前後空白 "));
    EXPECT_DOUBLE_EQ(test::cellNumber(rows, 3, 3), 0);
    if (csv) {
        EXPECT_TRUE(table.value(QStringLiteral("bom")).toBool());
        // A number is written plain, with no grouping a spreadsheet would take for text.
        EXPECT_EQ(test::cellText(rows, 1, 2), QStringLiteral("1234567.5"));
        EXPECT_EQ(test::cellText(rows, 2, 3), QString());
    } else {
        EXPECT_EQ(table.value(QStringLiteral("sheet")).toString(), QStringLiteral("進貨單 2026-12"));
        EXPECT_EQ(test::cellType(rows, 1, 0), QStringLiteral("s")) << "a code stays text";
        EXPECT_EQ(test::cellType(rows, 1, 2), QStringLiteral("n"));
        EXPECT_EQ(test::cellFormat(rows, 1, 2), QStringLiteral("#,##0.00"));
        EXPECT_EQ(test::cellFormat(rows, 1, 3), QStringLiteral("#,##0"));
        EXPECT_EQ(test::cellType(rows, 2, 3), QString()) << "null is an empty cell";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TableFileReadBack, ::testing::Values(FormatCase{"csv"}, FormatCase{"xlsx"}),
                         [](const auto& info) { return std::string(info.param.suffix); });

TEST(TableFile, TheFormatFollowsTheSuffix)
{
    EXPECT_EQ(tableFormatOf(QStringLiteral("/a/b.CSV")), TableFormat::Csv);
    EXPECT_EQ(tableFormatOf(QStringLiteral("/a/b.xlsx")), TableFormat::Xlsx);
    EXPECT_EQ(tableFormatOf(QStringLiteral("/a/b")), TableFormat::Xlsx);
}

// ---- refused writes ----

// The folder's names, hidden ones too: a refused write leaves nothing there.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Rows that do not compress to nothing, so that a workbook is as large as its rows.
void writeMany(TableFile& f, int rows)
{
    f.titleRow({QStringLiteral("進貨單號"), QStringLiteral("商品名稱"), QStringLiteral("金額")});
    quint32 x = 12345;
    for (int r = 0; r < rows; ++r) {
        x = x * 1664525u + 1013904223u;
        f.row({QStringLiteral("2026122%1").arg(x % 100000, 5, 10, QLatin1Char('0')),
               QStringLiteral("清泉綠茶家庭號 %1").arg(x >> 8), double(x % 1000003) / 7.0});
    }
}

// A small disk of its own, full after 64 KiB, seen by this test's process alone.
class FullDisk {
public:
    FullDisk()
    {
        if (::unshare(CLONE_NEWNS) != 0)
            return;
        // Nothing mounted here reaches the rest of the machine.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        m_ok = ::mount("tovra-full", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk()
    {
        // Before the folder goes, which a disk mounted on it would keep.
        if (m_ok)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool ok() const { return m_ok; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// A folder this process may not write: for root, by giving up root's rights while it writes.
class NoRight {
public:
    NoRight()
    {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        if (::geteuid() == 0)
            m_dropped = ::seteuid(65534) == 0;
    }
    ~NoRight()
    {
        if (m_dropped)
            (void)::seteuid(0);
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    NoRight(const NoRight&) = delete;
    NoRight& operator=(const NoRight&) = delete;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_dropped = false;
};

class RefusedWrite : public ::testing::TestWithParam<FormatCase> {
protected:
    // Writes a table of `rows` to folder/name; the refusal's text, or empty when it went through.
    static QString attempt(const QString& path, int rows)
    {
        try {
            std::unique_ptr<TableFile> f = TableFile::create(path, QStringLiteral("明細"));
            writeMany(*f, rows);
            f->finish();
        } catch (const ExportError& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    QString name() const { return QStringLiteral("進貨明細.") + QLatin1String(GetParam().suffix); }
};

TEST_P(RefusedWrite, AFullDiskIsSaidAndLeavesNoFileAndTheOldOneAsItWas)
{
    FullDisk disk;
    if (!disk.ok())
        GTEST_SKIP() << "no private mount here";
    const QString path = disk.path() + QLatin1Char('/') + name();
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the file of last month");
    }
    const QString error = attempt(path, 20000);
    EXPECT_TRUE(error.contains(QStringLiteral("磁碟空間不足"))) << error.toStdString();
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(entries(disk.path()), QStringList{name()}) << "no hidden file left";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the file of last month"));
}

TEST_P(RefusedWrite, AFolderWithoutTheRightIsSaidAndLeavesNoFile)
{
    NoRight folder;
    const QString path = folder.path() + QLatin1Char('/') + name();
    const QString error = attempt(path, 10);
    EXPECT_TRUE(error.contains(QStringLiteral("沒有寫入這個資料夾的權限"))) << error.toStdString();
    EXPECT_TRUE(entries(folder.path()).isEmpty());
}

TEST_P(RefusedWrite, AMissingFolderOrAFileInItsPlaceIsSaid)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& folder : {dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("plain"))}) {
        const QString error = attempt(folder + QLatin1Char('/') + name(), 10);
        EXPECT_TRUE(error.contains(QStringLiteral("資料夾不存在"))) << error.toStdString();
    }
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("plain")});
}

TEST_P(RefusedWrite, ATableLeftUnfinishedLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(name());
    {
        std::unique_ptr<TableFile> f = TableFile::create(path, QStringLiteral("明細"));
        writeMany(*f, 3000);
        // Gone before finish(): a cancelled export, or a read that failed half way.
    }
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Formats, RefusedWrite, ::testing::Values(FormatCase{"csv"}, FormatCase{"xlsx"}),
                         [](const auto& info) { return std::string(info.param.suffix); });

}  // namespace
