#include "admin_commands.h"
#include <cstdio>

int tovra::admin::runCdsCommand(const QStringList&)
{
    std::fputs("tovra-admin: not available in this build\n", stderr);
    return 2;
}
