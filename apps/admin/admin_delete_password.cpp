// tovra-admin set-delete-password: the password asked before a reconciled bill is deleted.
// It is read from the terminal without echo (twice), or from the first line of standard input
// when that is not a terminal; never from the command line, where every user of the machine
// could read it in the process list.
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "admin_commands.h"
#include "platform/files/delete_password.h"
#include "platform/files/errors.h"

namespace tovra::admin {

namespace {

void usage()
{
    std::fputs("usage: tovra-admin set-delete-password HOSTFOLDER\n"
               "Sets the password asked before a reconciled bill is deleted: four digits.\n"
               "On a terminal it is asked twice without echo; otherwise the first line of standard input\n"
               "is taken. A password is never taken from the command line. Only a salted hash is\n"
               "stored, in DeletePassword.ini of HOSTFOLDER, readable by its owner only.\n",
               stdout);
}

int fail(const char* text)
{
    std::fprintf(stderr, "tovra-admin set-delete-password: %s\n", text);
    return 1;
}

// Puts the terminal's echo back however the program ends while it is off.
termios g_saved;
volatile sig_atomic_t g_echoOff = 0;

void restoreAndExit(int sig)
{
    if (g_echoOff)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    _exit(128 + sig);
}

// One line of standard input without its line ending; nullopt at end of input with nothing read.
std::optional<std::string> readLine()
{
    std::string line;
    int ch;
    bool any = false;
    while ((ch = std::fgetc(stdin)) != EOF) {
        any = true;
        if (ch == '\n')
            break;
        line.push_back(char(ch));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!any)
        return std::nullopt;
    return line;
}

void wipe(std::string& s)
{
    explicit_bzero(s.data(), s.size());
    s.clear();
}

std::optional<std::string> askWithoutEcho(const char* prompt)
{
    // Echo goes off before the prompt shows: typing that follows the prompt at once is never
    // echoed, and none of it is thrown away (no flush of what was typed ahead).
    termios quiet = g_saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ECHONL;
    g_echoOff = 1;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &quiet);
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    std::optional<std::string> line = readLine();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved);
    g_echoOff = 0;
    return line;
}

}  // namespace

int runSetDeletePassword(const QStringList& args)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        usage();
        return 0;
    }
    // Whatever else is on the command line may be the password itself: it is refused and
    // never repeated in the message.
    if (args.size() != 1 || args[0].startsWith(QLatin1String("-"))) {
        std::fputs("tovra-admin set-delete-password: takes the host folder only; the password is read from the "
                   "terminal or standard input, never from the command line\n",
                   stderr);
        usage();
        return 2;
    }
    const QString hostFolder = args[0];
    if (!QFileInfo(hostFolder).isDir()) {
        std::fprintf(stderr, "tovra-admin set-delete-password: %s is not a folder\n", qPrintable(hostFolder));
        return 1;
    }

    std::string password;
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_saved) == 0) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(sig, restoreAndExit);
        std::optional<std::string> first = askWithoutEcho("New deletion password (four digits): ");
        std::optional<std::string> second = first ? askWithoutEcho("Type it again: ") : std::nullopt;
        const bool same = first && second && *first == *second;
        if (second)
            wipe(*second);
        if (!same) {
            if (first)
                wipe(*first);
            return fail("the two entries differ; nothing was changed");
        }
        password = std::move(*first);
    } else {
        password = readLine().value_or(std::string());
    }

    QString text = QString::fromUtf8(password.data(), qsizetype(password.size()));
    wipe(password);
    const QString problem = files::deletePasswordProblem(text);
    if (!problem.isEmpty()) {
        text.fill(QLatin1Char(' '));
        return fail(qPrintable(problem + QStringLiteral("; nothing was changed")));
    }
    try {
        files::setDeletePassword(hostFolder, text);
    } catch (const files::Error& e) {
        text.fill(QLatin1Char(' '));
        return fail(qPrintable(e.message()));
    }
    text.fill(QLatin1Char(' '));
    std::printf(
        "deletion password set in %s\n",
        qPrintable(QDir::toNativeSeparators(files::deletePasswordPath(QFileInfo(hostFolder).absoluteFilePath()))));
    return 0;
}

}  // namespace tovra::admin
