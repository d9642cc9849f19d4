// The label program as the bill window leaves things for it: FormHelvin.ini naming barlist.txt.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/files/big5.h"

using namespace tovra;

namespace {

// The -1 stays when the program crashed or did not finish in time. Tests for a failure ask for a
// code above 0, so a crash does not pass as a reported error.
struct ProgramRun {
    int exitCode = -1;
    QString err;
};

// A temporary folder holding only the settings at first. Each test writes barlist.txt itself or
// leaves it out, and the folder is deleted with the object.
struct HostFolder {
    HostFolder()
    {
        barList = QDir(dir.path()).filePath(QStringLiteral("barlist.txt"));
        write("FormHelvin.ini", "[param]\r\nSourceFile=" + QFile::encodeName(barList) + "\r\n");
    }
    // Returns void because ASSERT_TRUE needs that; a failure leaves only this function, not the
    // test that called it. The file is closed on return, so its bytes are on disk before the
    // program starts.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString pdf() const { return QDir(dir.path()).filePath("labels.pdf"); }
    // Runs Ostrel with no display, as a script would.
    ProgramRun run()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(OSTREL_PATH), {"--folder", dir.path(), "--pdf", pdf()});
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }
    // A missing file reads as empty bytes, which then fail the check for the PDF header.
    QByteArray pdfBytes() const
    {
        QFile f(pdf());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString barList;
};

// Makes valid lines whose codes count up from 4710088410000, encoded in Big5 as the program reads
// them.
QByteArray labelLines(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += files::toBig5(QStringLiteral("47100884%1,礦泉水 600ml,P001,120,100,冷藏\r\n").arg(10000 + i));
    return bytes;
}

int pdfPages(const QByteArray& pdf)
{
    // Page objects are "/Type /Page", the page tree "/Type /Pages".
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    // Latin-1 turns every byte into exactly one character, so the binary parts of the PDF cannot
    // upset the search.
    return int(QString::fromLatin1(pdf).count(page));
}

}  // namespace

TEST(OstrelProgram, WritesOnePageForEveryTwentyFourLabels)
{
    struct Case {
        int labels;
        int pages;
    };
    // The counts sit on both sides of a full page: 24 labels still fit on one, the 25th starts a
    // second, and 49 are two full pages and one label more.
    for (const Case c : {Case{1, 1}, Case{24, 1}, Case{25, 2}, Case{49, 3}}) {
        SCOPED_TRACE(c.labels);
        HostFolder host;
        host.write("barlist.txt", labelLines(c.labels));
        const ProgramRun run = host.run();
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray pdf = host.pdfBytes();
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        EXPECT_EQ(pdfPages(pdf), c.pages);
    }
}

TEST(OstrelProgram, BadLinesAreNamedAndTheOthersStillPrint)
{
    HostFolder host;
    host.write("barlist.txt",
               labelLines(1) + "471,\xFF\xFE,P001,120,100,\r\n" + labelLines(1) +
                   files::toBig5(QStringLiteral("471,水,P001\r\n")));
    const ProgramRun run = host.run();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("第 2 行"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("第 4 行")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("第 1 行")));
    EXPECT_TRUE(host.pdfBytes().startsWith("%PDF-"));
}

TEST(OstrelProgram, NoSettingsNoFileOrNoLabelsFailWithAMessageAndNoPdf)
{
    struct Case {
        const char* what;
        bool settings;
        QByteArray barList;  // null: no file
        const char* message;
    };
    // QByteArray() is null and means that no file is written, while QByteArray("") is empty but
    // not null and writes a file of no bytes. The two must give different messages.
    const Case cases[] = {
        {"no FormHelvin.ini", false, labelLines(2), "FormHelvin.ini"},
        {"no barlist.txt", true, QByteArray(), "無法讀取標籤檔"},
        {"an empty barlist.txt", true, QByteArray(""), "沒有可列印的標籤"},
        {"only bad lines", true, QByteArray("a,b\r\n"), "沒有可列印的標籤"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostFolder host;
        // The constructor has already written the settings, so this case has to take them away
        // again.
        if (!c.settings)
            QFile::remove(QDir(host.dir.path()).filePath("FormHelvin.ini"));
        if (!c.barList.isNull())
            host.write("barlist.txt", c.barList);
        const ProgramRun run = host.run();
        EXPECT_GT(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(host.pdf()));
    }
}
