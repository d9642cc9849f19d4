#pragma once
// The deletion password of the host folder: asked before a reconciled bill is deleted.
// Only a salted argon2id hash is kept (libsodium's crypto_pwhash_str), in DeletePassword.ini of
// the host folder, section [delete], key password_hash. The file holds nothing else and is
// readable by its owner only: a file of its own, so that no other setting ever needs to be
// readable by others while it lies in a 0600 file. The password itself is never written,
// logged or put into an error text.
#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

namespace tovra::files {

// The file that holds the hash: hostFolder (with or without a trailing separator) + DeletePassword.ini.
QString deletePasswordPath(const QString& hostFolder);

// Why password cannot be a deletion password ("" when it can). The clerk types it on the
// bill's four-digit prompt, so it is exactly four ASCII digits. The text never repeats the password.
QString deletePasswordProblem(const QString& password);

// Hashes password and stores the hash, keeping every other line of the file; the file is
// (re)written readable and writable by its owner only, and earlier wrong tries are forgotten. A password
// deletePasswordProblem refuses, or a file that cannot be written, throws Error (FileError for the file).
void setDeletePassword(const QString& hostFolder, const QString& password);

// True when the file holds a hash that checkDeletePassword can compare with. A missing,
// unreadable or corrupt file counts as no password set. Asked before the clerk is prompted,
// it throws instead when asking would be of no use: FileError (saying the chmod to run) when
// the file is open to other users, who could try all ten thousand passwords against its hash
// offline; Error while tries are held back after five wrong answers in a row.
bool deletePasswordSet(const QString& hostFolder);

// True only when a password is set and answer is exactly it. No password set, an empty
// answer, a file open to other users, an unreadable file or a corrupt hash never match, and
// nor does any answer while tries are held back. Never throws. The comparison is libsodium's,
// in constant time. Every non-empty answer counts as a try.
bool checkDeletePassword(const QString& hostFolder, const QString& answer);

// Four digits are guessed by trying: after five wrong answers in a row the host folder's
// password takes no further tries for a minute. Kept per host folder for the whole process,
// so that closing the window and opening another gains nothing.
class DeletePasswordTries {
public:
    static constexpr int kWrongInARow = 5;
    static constexpr qint64 kHeldBackMs = 60 * 1000;

    DeletePasswordTries();
    // Milliseconds of a steady clock; a test sets its own. Forgets every try so far.
    void setClock(std::function<qint64()> now);
    // Seconds (rounded up) until tries are taken again; 0 when they are.
    int secondsHeldBack(const QString& hostFolder);
    void record(const QString& hostFolder, bool right);
    void forget(const QString& hostFolder);  // a password newly set

private:
    struct Folder {
        int wrongInARow = 0;
        qint64 heldUntil = 0;
    };
    std::mutex m_mutex;
    std::function<qint64()> m_now;
    QHash<QString, Folder> m_folders;
};

// The tries of this process.
DeletePasswordTries& deletePasswordTries();

}  // namespace tovra::files
