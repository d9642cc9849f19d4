// The administrator's log of the host folder: what goes in, in what form, where it goes, and
// what is left to the handler that was there before.
#include "platform/os/diagnostics_log.h"
#include "platform/os/program_start.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

using namespace tovra;
using namespace tovra::diagnostics;

namespace {

// Two categories, one under "tovra." and one outside it, show which messages the log takes and
// which it passes on.
Q_LOGGING_CATEGORY(lcTest, "tovra.test")
Q_LOGGING_CATEGORY(lcElse, "someone.else")

QStringList g_before;  // what reached the handler that was there before the log

// Stands for the handler that was installed before the log. The category can be null, hence the
// check. The two-string form of arg() fills both places in one pass, so a "%2" inside a message
// would not be replaced.
void beforeHandler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    g_before << QStringLiteral("%1: %2").arg(QString::fromLatin1(context.category ? context.category : ""), message);
}

class DiagnosticsLog : public ::testing::Test {
protected:
    // The recording handler has to be in place before a test calls installLog, because the log
    // hands other categories to the handler it finds at that moment.
    void SetUp() override
    {
        g_before.clear();
        m_previous = qInstallMessageHandler(beforeHandler);
    }
    // The log goes first, as removing it brings back the handler it found; only then is the one
    // from before SetUp restored. The codes reader is cleared because it is shared by the whole
    // process and would carry over into the next test.
    void TearDown() override
    {
        removeLog();
        setEngineCodesReader(nullptr);
        qInstallMessageHandler(m_previous);
    }
    QString folder() const { return m_host.path() + QLatin1Char('/'); }
    // Gives an empty list when there is no such file. The empty part after the last line break is
    // dropped, so the size of the list is the number of lines.
    QStringList logLines(const QString& name = QString::fromLatin1(kLogFileName)) const
    {
        QFile f(QDir(m_host.path()).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void writeSettings(const QByteArray& text) const
    {
        QFile f(QDir(m_host.path()).filePath(QString::fromLatin1(kSettingsFileName)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir m_host;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(DiagnosticsLog, OurCategoriesGoToTheHostFoldersLogOneLineAMessage)
{
    installLog(folder());
    qCInfo(lcTest) << "bill 200611010001 saved";
    qCWarning(lcTest) << "first line\nsecond line";
    qCInfo(lcElse) << "not ours";
    const QStringList lines = logLines();
    // Two messages of ours plus the opening line that installLog writes itself; the "someone.else"
    // one must not be here.
    ASSERT_EQ(lines.size(), 3) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("info tovra.log: log of"))) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[0].contains(QDir::toNativeSeparators(m_host.path()))) << qPrintable(lines[0]);
    // Time, program and process id, level and category, then the message.
    EXPECT_TRUE(lines[1].contains(
        QStringLiteral("[%1] info tovra.test: bill 200611010001 saved").arg(QCoreApplication::applicationPid())))
        << qPrintable(lines[1]);
    // The line break inside the message is written as " | ", which keeps one message to one line.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("warning tovra.test: first line | second line")))
        << qPrintable(lines[2]);
    // The whole list is compared, so this also proves that our own messages are not passed on as
    // well.
    EXPECT_EQ(g_before, QStringList{QStringLiteral("someone.else: not ours")});

    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(logPath(folder())).constData(), &st), 0);
    // The log may be read and written by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The handler from before is back once the log goes.
    removeLog();
    qCInfo(lcTest) << "after";
    EXPECT_EQ(g_before.last(), QStringLiteral("tovra.test: after"));
    // Still three lines: the message sent after removal went to the earlier handler and not into
    // the file.
    EXPECT_EQ(logLines().size(), 3);
}

TEST_F(DiagnosticsLog, TheLogIsRotatedAtItsSizeKeepingAFewFiles)
{
    // 16 KiB is the smallest limit the settings allow. The 200 lines of over 400 characters come
    // to more than 80,000 bytes, about five times the 16,384 of one file, so there are more
    // rotations than keep=2 can hold and the oldest files have to go.
    writeSettings("[log]\nmax_kib=16\nkeep=2\n");
    installLog(folder());
    const QString filler(400, QLatin1Char('x'));
    for (int i = 0; i < 200; ++i)
        qCInfo(lcTest).noquote() << i << filler;
    const QStringList names = QDir(m_host.path()).entryList({QStringLiteral("Tovra.log*")}, QDir::Files, QDir::Name);
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Tovra.log"), QStringLiteral("Tovra.log.1"), QStringLiteral("Tovra.log.2")}));
    // The extra 512 bytes leave room for one more line of this length past the limit.
    for (const QString& n : names)
        EXPECT_LE(QFileInfo(QDir(m_host.path()).filePath(n)).size(), 16 * 1024 + 512) << qPrintable(n);
    // The newest line is in Tovra.log, the ones just before it in Tovra.log.1.
    EXPECT_TRUE(logLines().last().contains(QStringLiteral("tovra.test: 199 "))) << qPrintable(logLines().last());
    const QStringList older = logLines(QStringLiteral("Tovra.log.1"));
    ASSERT_FALSE(older.isEmpty());
    // Cuts the counter out of a line: the text after "tovra.test: " up to the next blank, so
    // "tovra.test: 160 xxx" gives 160.
    const int lastOlder =
        older.last().section(QStringLiteral("tovra.test: "), 1).section(QLatin1Char(' '), 0, 0).toInt();
    const int firstNewest =
        logLines().first().section(QStringLiteral("tovra.test: "), 1).section(QLatin1Char(' '), 0, 0).toInt();
    // Consecutive counters show that no line is lost or written twice at a rotation. The new file
    // must also begin with a message: an opening line of another category would read as 0 here.
    EXPECT_EQ(lastOlder + 1, firstNewest);
}

TEST_F(DiagnosticsLog, SettingsAreReadWithSensibleBounds)
{
    struct Case {
        const char* ini;
        LogSettings::Target target;
        qint64 maxBytes;
        int keep;
    };
    // Numbers out of range are pulled to the nearest bound: 1 KiB becomes 16, keep=500 becomes 20
    // and keep=-1 becomes 0. Text that is no number, such as "lots", gives the default of 1024
    // KiB, and an unknown target falls back to the file. Section names and targets are read
    // without regard to case.
    const Case cases[] = {
        {nullptr, LogSettings::Target::File, 1024 * 1024, 3},
        {"[log]\ntarget=Journal\n", LogSettings::Target::Journal, 1024 * 1024, 3},
        {"[LOG]\nmax_kib=2048\nkeep=0\n", LogSettings::Target::File, 2048 * 1024, 0},
        {"[log]\nmax_kib=1\nkeep=500\ntarget=somewhere\n", LogSettings::Target::File, 16 * 1024, 20},
        {"[log]\nmax_kib=lots\nkeep=-1\n", LogSettings::Target::File, 1024 * 1024, 0},
    };
    for (const Case& c : cases) {
        // Clears away the settings of the case before, so a null ini truly means that there is no
        // file.
        QFile::remove(QDir(m_host.path()).filePath(QString::fromLatin1(kSettingsFileName)));
        if (c.ini)
            writeSettings(c.ini);
        const LogSettings s = readLogSettings(folder());
        EXPECT_EQ(s.target, c.target) << (c.ini ? c.ini : "no file");
        EXPECT_EQ(s.maxBytes, c.maxBytes) << (c.ini ? c.ini : "no file");
        EXPECT_EQ(s.keep, c.keep) << (c.ini ? c.ini : "no file");
    }
}

TEST_F(DiagnosticsLog, TheJournalTargetWritesNoFileInTheHostFolder)
{
    writeSettings("[log]\ntarget=journal\n");
    installLog(folder());
    qCInfo(lcTest) << "to the journal";
    EXPECT_FALSE(QFile::exists(logPath(folder())));
    EXPECT_TRUE(g_before.isEmpty());  // nor does the terminal get it
}

// An error that carries an engine code, as the database layer's does.
struct CodedError : std::runtime_error {
    CodedError() : std::runtime_error("violation of PRIMARY or UNIQUE KEY constraint") { }
};

// Rethrowing is the way to learn the type behind an exception_ptr. An empty result means that the
// error has no codes, and the log line then gets no brackets.
QString readCodes(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const CodedError&) {
        return QStringLiteral("gdsCode 335544665, SQLSTATE 23000");
    } catch (...) {
        return {};
    }
}

TEST_F(DiagnosticsLog, AMessageBoxIsWrittenWithTheCodesOfTheErrorItReports)
{
    installLog(folder());
    setEngineCodesReader(readCodes);
    logMessageBox("warning", QStringLiteral("分倉代號未選擇...!"));
    try {
        throw CodedError();
    } catch (const std::exception& e) {
        // No error is handed over, only the text shown. The codes come from the exception being
        // handled, so the call has to be made inside the catch block.
        logMessageBox("warning", QStringLiteral("單據未存檔...!\n") + QString::fromUtf8(e.what()));
    }
    try {
        throw std::runtime_error("no codes");
    } catch (const std::exception& e) {
        logMessageBox("warning", QString::fromUtf8(e.what()));
    }
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("info tovra.ui: message box (warning): 分倉代號未選擇...!")))
        << qPrintable(lines[1]);
    EXPECT_TRUE(
        lines[2].endsWith(QStringLiteral("message box (warning): 單據未存檔...! | violation of PRIMARY or UNIQUE "
                                         "KEY constraint [gdsCode 335544665, SQLSTATE 23000]")))
        << qPrintable(lines[2]);
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("message box (warning): no codes"))) << qPrintable(lines[3]);
}

TEST_F(DiagnosticsLog, ASiblingProgramIsWrittenWhenStartedAndWhenItHasEnded)
{
    installLog(folder());
    DetachedProgramStarter starter;
    // "exit 0" is a single argument with a blank in it; the log puts quotes round each argument so
    // that this can be seen.
    ASSERT_TRUE(
        starter.start({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}, m_host.path()}));
    // There is no program of this name in the host folder, so start() must return false and leave
    // a warning in the log.
    EXPECT_FALSE(starter.start(
        {QDir(m_host.path()).filePath(QStringLiteral("Pelmar")), {QStringLiteral("2006")}, m_host.path()}));
    QDeadlineTimer deadline(10000);
    // The end of the program is noted while this thread handles its events, so they have to be
    // processed while waiting. After 10 s the loop gives up and the checks below fail with the
    // log's text.
    while (!logLines().join('\n').contains(QStringLiteral("has ended")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString text = logLines().join('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("info tovra.programs: /bin/sh started, pid "))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("arguments \"-c\" \"exit 0\""))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("/bin/sh pid "))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("has ended"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("warning tovra.programs: %1 could not be started")
                                  .arg(QDir(m_host.path()).filePath(QStringLiteral("Pelmar")))))
        << qPrintable(text);
}

TEST_F(DiagnosticsLog, ALogThatCannotBeWrittenKeepsNothingFromWorking)
{
    QTemporaryDir gone;
    // This subfolder is never made, so the log file cannot be created in it.
    const QString folder = gone.path() + QStringLiteral("/missing/");
    installLog(folder);
    qCInfo(lcTest) << "nowhere to go";
    EXPECT_FALSE(QFile::exists(logPath(folder)));
    ASSERT_FALSE(g_before.isEmpty());
    // With no file to write to, our own messages go to the earlier handler and are not lost.
    EXPECT_EQ(g_before.last(), QStringLiteral("tovra.test: nowhere to go"));
    // logExit gives back the code it was passed, even without a working log, so a caller can
    // return its result directly.
    EXPECT_EQ(logExit(3), 3);
}

}  // namespace
