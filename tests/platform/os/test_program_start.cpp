// Sibling programs are started by full path with an argument vector and never waited for.
// The stand-in program (argv_recorder) writes back its working folder and arguments.
#include "platform/os/program_start.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace tovra;

namespace {

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // A host folder with a blank and Chinese in its name: the path itself is never split.
        m_host = m_tmp.filePath(QStringLiteral("ERP 主機"));
        ASSERT_TRUE(QDir().mkpath(m_host));
        ASSERT_TRUE(installRecorder(m_host, QStringLiteral("Kanto")));
        m_out = m_tmp.filePath(QStringLiteral("record"));
        qputenv("ARGV_RECORDER_OUT", QFile::encodeName(m_out));
        qunsetenv("ARGV_RECORDER_GATE");
    }

    static bool installRecorder(const QString& folder, const QString& name)
    {
        const QString target = QDir(folder).filePath(name + executableSuffix());
        return QFile::copy(QStringLiteral(ARGV_RECORDER_PATH), target) &&
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Working folder and arguments as the program received them; empty after 20 s without.
    QStringList waitForRecord()
    {
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(m_out) && t.elapsed() < 20000)
            QThread::msleep(10);
        QFile f(m_out);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = f.readAll();
        f.close();
        QFile::remove(m_out);
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        QStringList out;
        for (const QByteArray& part : bytes.split('\0'))
            out << QString::fromLocal8Bit(part);
        return out;
    }

    QTemporaryDir m_tmp;
    QString m_host;
    QString m_out;
};

TEST_F(ProgramStart, ArgumentsArriveVerbatimAndTheHostFolderIsTheWorkingFolder)
{
    const QList<QStringList> cases = {
        {QStringLiteral("FormTovraBill"), QStringLiteral("1130501001")},
        {QStringLiteral("FormTovraBill"), QStringLiteral("113 0501  001 ")},
        {QStringLiteral("it's \"quoted\""), QStringLiteral("\\\"back\\slash")},
        {QStringLiteral("1;touch pwned1"), QStringLiteral("$(touch pwned2)"), QStringLiteral("`touch pwned3`"),
         QStringLiteral("| touch pwned4"), QStringLiteral("&& touch pwned5 &"), QStringLiteral("> pwned6"),
         QStringLiteral("*"), QStringLiteral("$HOME")},
        {QString(), QStringLiteral("進貨單 001"), QStringLiteral("line\nbreak\ttab")},
        {},
    };
    DetachedProgramStarter starter;
    for (const QStringList& args : cases) {
        const ProgramLaunch launch = siblingProgram(m_host, QStringLiteral("Kanto"), args);
        ASSERT_TRUE(starter.start(launch)) << qPrintable(args.join(QLatin1Char('|')));
        const QStringList record = waitForRecord();
        ASSERT_FALSE(record.isEmpty()) << "the program left no record";
        EXPECT_EQ(record.first(), QDir(m_host).canonicalPath());
        EXPECT_EQ(record.mid(1), args);
    }
    // Nothing a shell would have run did run, in either folder.
    for (const QString& folder : {m_host, m_tmp.path(), QDir::currentPath()})
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("pwned*")}).isEmpty()) << qPrintable(folder);
}

TEST_F(ProgramStart, ReturnsWithoutWaitingForTheProgram)
{
    // The program holds on until the gate file appears, which only happens after start()
    // returned; a start that waited for it would let it time out first.
    const QString gate = m_tmp.filePath(QStringLiteral("gate"));
    qputenv("ARGV_RECORDER_GATE", QFile::encodeName(gate));
    DetachedProgramStarter starter;
    ASSERT_TRUE(starter.start(siblingProgram(m_host, QStringLiteral("Kanto"), {QStringLiteral("x")})));
    QFile g(gate);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();
    const QStringList record = waitForRecord();
    ASSERT_EQ(record.size(), 3);
    EXPECT_EQ(record[2], QStringLiteral("released"));
}

TEST_F(ProgramStart, AProgramThatCannotBeStartedGivesFalse)
{
    const QString plain = QDir(m_host).filePath(QStringLiteral("Pelmar") + executableSuffix());
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho should not run > \"$ARGV_RECORDER_OUT\"\n");
    f.close();  // no execute right
    // A program of the name in the search path must not be the one that runs for a bare name.
    const QString pathFolder = m_tmp.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(pathFolder));
    ASSERT_TRUE(installRecorder(pathFolder, QStringLiteral("Valmont")));
    qputenv("PATH", QFile::encodeName(pathFolder) + ":" + qgetenv("PATH"));

    struct Case {
        const char* what;
        ProgramLaunch launch;
    };
    const Case cases[] = {
        {"missing program", siblingProgram(m_host, QStringLiteral("Ostrel"), {QStringLiteral("1")})},
        {"no execute right", siblingProgram(m_host, QStringLiteral("Pelmar"), {QStringLiteral("1")})},
        {"missing host folder", siblingProgram(m_tmp.filePath(QStringLiteral("gone")), QStringLiteral("Kanto"))},
        {"working folder gone",
         {siblingProgram(m_host, QStringLiteral("Kanto")).program, {}, m_tmp.filePath(QStringLiteral("gone"))}},
        {"bare name", {QStringLiteral("Valmont") + executableSuffix(), {}, m_host}},
    };
    DetachedProgramStarter starter;
    for (const Case& c : cases)
        EXPECT_FALSE(starter.start(c.launch)) << c.what;
    QThread::msleep(200);  // a wrongly started program would have written by now
    EXPECT_FALSE(QFile::exists(m_out));
}

TEST(SiblingProgram, IsTheFullPathInTheHostFolderWhateverTheCurrentFolder)
{
    QTemporaryDir tmp;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    const ProgramLaunch launch = siblingProgram(QStringLiteral("erp/"), QStringLiteral("Kanto"),
                                                {QStringLiteral("a b")});
    QDir::setCurrent(before);
    const QString folder = QDir(tmp.path()).filePath(QStringLiteral("erp"));
    EXPECT_EQ(launch,
              (ProgramLaunch{folder + QStringLiteral("/Kanto") + executableSuffix(), {QStringLiteral("a b")}, folder}));
}

}  // namespace
