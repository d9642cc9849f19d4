#include "support/host_folder.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace tovra::test {

::testing::AssertionResult prepareHostFolder(const QString& folder)
{
    QProcess prepare;
    // Under the sanitizers the client library's own leaks at database creation would fail the
    // admin tool; they are not what the tests that need a host folder look at.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    prepare.setProcessEnvironment(env);
    prepare.start(qEnvironmentVariable("TOVRA_SOURCE_DIR") + QStringLiteral("/scripts/prepare-host-folder"),
                  {folder, qEnvironmentVariable("TOVRA_BINARY_DIR") + QStringLiteral("/apps/admin/tovra-admin")});
    if (!prepare.waitForFinished(120000))
        return ::testing::AssertionFailure() << "prepare-host-folder did not finish";
    if (prepare.exitStatus() != QProcess::NormalExit || prepare.exitCode() != 0)
        return ::testing::AssertionFailure() << prepare.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace tovra::test
