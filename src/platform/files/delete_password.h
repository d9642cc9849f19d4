#pragma once
// The deletion password of the host folder: asked before a reconciled bill is deleted.
// Only a salted argon2id hash is kept (libsodium's crypto_pwhash_str), in DeletePassword.ini of
// the host folder, section [delete], key password_hash. The file holds nothing else and is
// readable by its owner only: a file of its own, so that no other setting ever needs to be
// readable by others while it lies in a 0600 file. The password itself is never written,
// logged or put into an error text.
#include <QString>

namespace tovra::files {

// The file that holds the hash: hostFolder (with or without a trailing separator) + DeletePassword.ini.
QString deletePasswordPath(const QString& hostFolder);

// Why password cannot be a deletion password ("" when it can). The clerk types it on the
// bill's four-digit prompt, so it is exactly four ASCII digits. The text never repeats the password.
QString deletePasswordProblem(const QString& password);

// Hashes password and stores the hash, keeping every other line of the file; the file is
// (re)written readable and writable by its owner only. A password deletePasswordProblem
// refuses, or a file that cannot be written, throws Error (FileError for the file).
void setDeletePassword(const QString& hostFolder, const QString& password);

// True when the file holds a hash that checkDeletePassword can compare with. A missing,
// unreadable or corrupt file counts as no password set.
bool deletePasswordSet(const QString& hostFolder);

// True only when a password is set and answer is exactly it. No password set, an empty
// answer, an unreadable file or a corrupt hash never match. Never throws. The comparison is
// libsodium's, in constant time.
bool checkDeletePassword(const QString& hostFolder, const QString& answer);

}  // namespace tovra::files
