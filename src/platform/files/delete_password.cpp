#include "platform/files/delete_password.h"

#include "platform/files/errors.h"
#include "platform/files/ini_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovra::files {

namespace {

const QString kSection = QStringLiteral("delete");
const QString kKey = QStringLiteral("password_hash");

// Costs above these are no hash we wrote: a damaged or planted m= could otherwise make one
// check allocate gigabytes or run for minutes while the clerk waits at the prompt.
constexpr unsigned long long kMaxMemKiB = 1024ull * 1024;  // 1 GiB
constexpr unsigned long long kMaxPasses = 16;

void initSodium()
{
    // Idempotent and thread-safe; fails only when the system has no random source.
    if (sodium_init() < 0)
        throw Error(QStringLiteral("The system's random source cannot be used"));
}

// The UTF-8 bytes of a password, wiped from memory when it goes out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) { }
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// An argon2id string of libsodium's form whose costs we are willing to pay.
bool plausibleHash(const QByteArray& hash)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("\\$argon2id\\$v=19\\$m=(\\d{1,10}),t=(\\d{1,10}),p=1\\$[A-Za-z0-9+/]+\\$[A-Za-z0-9+/]+")));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(hash));
    if (!m.hasMatch() || hash.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    const unsigned long long memKiB = m.captured(1).toULongLong();
    const unsigned long long passes = m.captured(2).toULongLong();
    return memKiB >= 8 && memKiB <= kMaxMemKiB && passes >= 1 && passes <= kMaxPasses;
}

// The stored hash, or empty when the file is missing, unreadable or holds no usable hash.
QByteArray storedHash(const QString& hostFolder)
{
    try {
        IniFile ini;
        ini.load(deletePasswordPath(hostFolder));
        const QByteArray hash = ini.value(kSection, kKey).toLatin1();
        return plausibleHash(hash) ? hash : QByteArray();
    } catch (const Error&) {
        return {};
    }
}

// A hash that others may read can be tried offline at leisure: four digits fall in moments.
// A file others may write lets them set a password of their own.
void checkPrivate(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;  // no file: no password set
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw FileError(
            QStringLiteral("刪除密碼檔 %1 其他使用者也能讀取或修改（權限 %2），不可使用。請執行：chmod 600 %1")
                .arg(QDir::toNativeSeparators(path))
                .arg(QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0'))));
}

// Replaces path with bytes in one step, through a 0600 file of the same folder, so that the
// hash is never readable by others, not even for the moment between create and chmod.
void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    const QString cannot = QStringLiteral("Cannot write file \"%1\". ").arg(path);
    QByteArray tmpl = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());  // created 0600
    if (fd < 0)
        throw FileError(cannot + QString::fromLocal8Bit(std::strerror(errno)));
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(path).constData()) == 0)
        return;
    const int err = ok ? errno : savedErrno;
    ::unlink(tmpl.constData());
    throw FileError(cannot + QString::fromLocal8Bit(std::strerror(err)));
}

}  // namespace

QString deletePasswordPath(const QString& hostFolder)
{
    return QDir(hostFolder).filePath(QStringLiteral("DeletePassword.ini"));
}

QString deletePasswordProblem(const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("the password is empty");
    // Anchored as a whole: "$" alone would also accept a line break after the digits.
    static const QRegularExpression fourDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    if (!fourDigits.match(password).hasMatch())
        return QStringLiteral("the password must be exactly four digits (0-9)");
    return {};
}

void setDeletePassword(const QString& hostFolder, const QString& password)
{
    const QString problem = deletePasswordProblem(password);
    if (!problem.isEmpty())
        throw Error(problem);
    initSodium();
    const SecretBytes secret(password);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error(QStringLiteral("Not enough memory to hash the password"));

    const QString path = deletePasswordPath(hostFolder);
    IniFile ini;
    ini.load(path);
    ini.setValue(kSection, kKey, QString::fromLatin1(hash));
    writePrivateFile(path, ini.toBytes());
    deletePasswordTries().forget(hostFolder);  // a new password starts with a clean count
}

// ---- tries

DeletePasswordTries::DeletePasswordTries()
    : m_now([] {
        return qint64(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    })
{
}

void DeletePasswordTries::setClock(std::function<qint64()> now)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_now = std::move(now);
    m_folders.clear();
}

int DeletePasswordTries::secondsHeldBack(const QString& hostFolder)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_folders.find(QDir(hostFolder).absolutePath());
    if (it == m_folders.end())
        return 0;
    const qint64 left = it->heldUntil - m_now();
    return left > 0 ? int((left + 999) / 1000) : 0;
}

void DeletePasswordTries::forget(const QString& hostFolder)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_folders.remove(QDir(hostFolder).absolutePath());
}

void DeletePasswordTries::record(const QString& hostFolder, bool right)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Folder& f = m_folders[QDir(hostFolder).absolutePath()];
    if (right) {
        f.wrongInARow = 0;
        return;
    }
    if (++f.wrongInARow >= kWrongInARow) {
        f.wrongInARow = 0;
        f.heldUntil = m_now() + kHeldBackMs;
    }
}

DeletePasswordTries& deletePasswordTries()
{
    static DeletePasswordTries tries;
    return tries;
}

bool deletePasswordSet(const QString& hostFolder)
{
    // A file without a hash gives nothing away.
    if (storedHash(hostFolder).isEmpty())
        return false;
    checkPrivate(deletePasswordPath(hostFolder));
    if (const int seconds = deletePasswordTries().secondsHeldBack(hostFolder); seconds > 0)
        throw Error(QStringLiteral("刪除密碼已連續輸入錯誤 %1 次，請 %2 秒後再試..!")
                        .arg(DeletePasswordTries::kWrongInARow)
                        .arg(seconds));
    return true;
}

bool checkDeletePassword(const QString& hostFolder, const QString& answer)
{
    if (answer.isEmpty())
        return false;  // nothing was tried: a cancelled prompt is no guess
    DeletePasswordTries& tries = deletePasswordTries();
    if (tries.secondsHeldBack(hostFolder) > 0)
        return false;
    try {
        checkPrivate(deletePasswordPath(hostFolder));
    } catch (const Error&) {
        return false;
    }
    const QByteArray hash = storedHash(hostFolder);
    if (hash.isEmpty())
        return false;
    if (sodium_init() < 0)
        return false;
    const SecretBytes secret(answer);
    const bool right = crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
    tries.record(hostFolder, right);
    return right;
}

}  // namespace tovra::files
