#pragma once
// A host folder for tests of the module as a host loads it: the settings files and the demo
// database, made by the demo's own script so that tests and the demo start from the same folder.
#include <QString>
#include <gtest/gtest.h>

namespace tovra::test {

// Runs scripts/prepare-host-folder on folder; a failure carries the script's error output.
::testing::AssertionResult prepareHostFolder(const QString& folder);

}  // namespace tovra::test
