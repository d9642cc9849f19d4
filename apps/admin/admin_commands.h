#pragma once
#include <QString>
#include <QStringList>

namespace tovra::admin {
// Each returns the process exit code and prints its own errors to stderr.
int runDbCommand(const QString& command, const QStringList& args);  // admin_db.cpp
int runCdsCommand(const QStringList& args);  // admin_cds.cpp
int runSetDeletePassword(const QStringList& args);  // admin_delete_password.cpp
// create-clerk, grant-clerk, write-connection, set-userid, rights
int runClerkCommand(const QString& command, const QStringList& args);  // admin_clerk.cpp
int runCheck(QStringList args);  // admin_check.cpp
}  // namespace tovra::admin
