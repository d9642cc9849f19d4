#include "admin_commands.h"
#include <cstdio>

int tovra::admin::runDbCommand(const QString&, const QStringList&)
{
    std::fputs("tovra-admin: not available in this build\n", stderr);
    return 2;
}
