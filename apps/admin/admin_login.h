#pragma once
// The options every database command of tovra-admin takes for its login, and the clerk's
// account that some of them make or name.
#include <QString>
#include <QStringList>

#include "platform/db/connection_params.h"

namespace tovra::admin {

// The usage lines of the login options, shared by every command's --help and the top level's.
extern const char* const kLoginHelp;

// Takes "--NAME VALUE" out of args when it is there. False with *error set when the option is
// there without a value.
bool takeOption(QStringList& args, const QString& name, QString* value, QString* error);

// The first line of a password file, without its line ending.
bool readPasswordFile(const QString& path, QString* password, QString* error);

// The administrator's login: --user NAME and --password-file FILE, else ISC_USER and
// ISC_PASSWORD. A password on the command line (--password) is refused: every user of the
// machine could read it in the process list.
bool takeLogin(QStringList& args, db::ConnectionParams* params, QString* error);

// For a server, a login must be there before anything is tried: the server's own refusal does
// not say which option was missing.
bool checkLoginGiven(const db::ConnectionParams& params, QString* error);

// The clerk's account: --clerk NAME (default TOVRA) and, when `withPassword`,
// --clerk-password-file FILE (required).
bool takeClerk(QStringList& args, bool withPassword, QString* clerk, QString* password, QString* error);

// The one positional argument left: DATABASE (made absolute when it is a path) or a folder.
bool takeDatabase(QStringList& args, const QString& command, QString* database, QString* error);

int fail(const QString& text);  // prints "tovra-admin: text" to stderr, returns 1

}  // namespace tovra::admin
