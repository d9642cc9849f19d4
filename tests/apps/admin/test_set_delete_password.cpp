// tovra-admin set-delete-password, run as the administrator runs it: from a terminal (a
// pseudo-terminal here) or with the password piped in; checked afterwards with the library.
#include "platform/files/delete_password.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

using namespace tovra::files;

namespace {

const QString kAdmin = QStringLiteral(TOVRA_ADMIN_PATH);

struct ToolRun {
    // Stays -1 when the tool could not be started, was killed or ran out of time.
    int exitCode = -1;
    QByteArray output;  // stdout and stderr
};

// Here standard input is a pipe and no terminal, so the tool has to take the password without
// prompting a person.
ToolRun runPiped(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kAdmin, args);
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    // Gives the tool the end of its input. Without it, a tool reading on for more would wait until
    // the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

// Runs the tool on a pseudo-terminal, typing each answer once the output so far ends with a
// prompt. Returns everything the terminal showed.
ToolRun runOnTerminal(const QStringList& args, const QList<QByteArray>& answers)
{
    // storage owns the texts and argv only points into them, so it must be complete before the
    // first pointer is taken: a later push_back could move the strings.
    std::vector<std::string> storage{kAdmin.toStdString()};
    for (const QString& a : args)
        storage.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    int master = -1;
    // The child gets the pseudo-terminal as its standard input, output and error; the parent talks
    // to it through master.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return {};
    if (pid == 0) {
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit leaves without running the exit handlers copied
        // from the test process.
        _exit(127);
    }
    ToolRun run;
    qsizetype answered = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        // Waits at most 100 ms, so the deadline below is also checked while the tool is silent.
        if (poll(&fd, 1, 100) > 0) {
            char buf[512];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                break;  // the tool closed the terminal: it has ended
            run.output.append(buf, n);
        }
        // Counts one colon per prompt. After the first answer the output may still end with the
        // old prompt, but 1 colon is not more than 1 answer, so nothing is typed until the second
        // prompt brings the count to 2.
        if (answered < answers.size() && run.output.trimmed().endsWith(':') && run.output.count(':') > answered) {
            const QByteArray line = answers[answered++] + '\n';
            if (write(master, line.constData(), size_t(line.size())) != line.size())
                break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
    }
    // Closed before waiting: this hangs up the terminal, so a tool still reading from it is not
    // left waiting for input.
    close(master);
    int status = 0;
    // Collects the child so that no zombie remains. One killed at the deadline did not exit
    // normally and gives -1.
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(SetDeletePassword, FromStandardInputTheFirstLineIsThePassword)
{
    QTemporaryDir host;
    // The carriage return must be dropped with the line end, or the stored password would not
    // match 2468.
    const ToolRun r = runPiped({QStringLiteral("set-delete-password"), host.path()}, "2468\r\nignored\n");
    ASSERT_EQ(r.exitCode, 0) << r.output.constData();
    EXPECT_FALSE(r.output.contains("2468"));
    EXPECT_TRUE(checkDeletePassword(host.path(), QStringLiteral("2468")));
    EXPECT_FALSE(checkDeletePassword(host.path(), QStringLiteral("ignored")));
    EXPECT_EQ(QFile::permissions(deletePasswordPath(host.path())),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST(SetDeletePassword, RefusesAPasswordOnTheCommandLineAndOneThatIsNoFourDigits)
{
    QTemporaryDir host;
    struct Case {
        const char* what;
        QStringList args;
        QByteArray input;
    };
    // Where the arguments are at fault the input is a valid 1111, so a tool that merely ignored
    // the extra argument would succeed and be caught. In "empty line" the valid second line must
    // not be taken in place of the first.
    const Case cases[] = {
        {"password as an argument", {host.path(), QStringLiteral("2468")}, "1111\n"},
        {"password as an option", {host.path(), QStringLiteral("--password=2468")}, "1111\n"},
        {"option only", {QStringLiteral("--password"), QStringLiteral("2468")}, "1111\n"},
        {"no host folder", {}, "1111\n"},
        {"missing host folder", {host.filePath(QStringLiteral("gone"))}, "1111\n"},
        {"no input", {host.path()}, ""},
        {"empty line", {host.path()}, "\n1111\n"},
        {"not digits", {host.path()}, "12a4\n"},
        {"five digits", {host.path()}, "12345\n"},
    };
    for (const Case& c : cases) {
        const ToolRun r = runPiped(QStringList{QStringLiteral("set-delete-password")} << c.args, c.input);
        EXPECT_NE(r.exitCode, 0) << c.what;
        // Needed besides the check for 0, which a crash or timeout would also pass.
        EXPECT_NE(r.exitCode, -1) << c.what << ": did not end by itself";
        EXPECT_FALSE(r.output.contains("2468")) << c.what << ": the password was repeated: " << r.output.constData();
        // The cases share one folder, so none of them may leave a password behind.
        EXPECT_FALSE(deletePasswordSet(host.path())) << c.what;
    }
}

TEST(SetDeletePassword, OnATerminalItIsAskedTwiceWithoutEcho)
{
    QTemporaryDir host;
    const ToolRun ok = runOnTerminal({QStringLiteral("set-delete-password"), host.path()}, {"5173", "5173"});
    ASSERT_EQ(ok.exitCode, 0) << ok.output.constData();
    EXPECT_FALSE(ok.output.contains("5173")) << "echoed: " << ok.output.constData();
    EXPECT_EQ(ok.output.count(':') >= 2, true) << ok.output.constData();
    EXPECT_TRUE(checkDeletePassword(host.path(), QStringLiteral("5173")));

    // The confirmation differs in its last digit, so nothing may be stored.
    const ToolRun differ = runOnTerminal({QStringLiteral("set-delete-password"), host.path()}, {"1111", "1112"});
    EXPECT_NE(differ.exitCode, 0) << differ.output.constData();
    EXPECT_TRUE(checkDeletePassword(host.path(), QStringLiteral("5173")));  // left as it was
    EXPECT_FALSE(checkDeletePassword(host.path(), QStringLiteral("1111")));
}

TEST(SetDeletePassword, HelpListsTheCommand)
{
    // Empty input: help has to print and end without asking for anything.
    const ToolRun top = runPiped({QStringLiteral("--help")}, {});
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_TRUE(top.output.contains("set-delete-password HOSTFOLDER")) << top.output.constData();
    const ToolRun own = runPiped({QStringLiteral("set-delete-password"), QStringLiteral("--help")}, {});
    EXPECT_EQ(own.exitCode, 0);
    EXPECT_TRUE(own.output.contains("never taken from the command line")) << own.output.constData();
}

}  // namespace
