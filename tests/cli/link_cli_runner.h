#pragma once
// The CLI runner under the names the link command tests use.

#include "cli_runner.h"

namespace ledsign::test {

using LinkCliResult = CliResult;

inline LinkCliResult RunLinkCli(const TempDir& home, const QStringList& args) {
    return RunCli(home, args);
}

inline QString Example(const char* name) {
    return ExamplePath(name);
}

}  // namespace ledsign::test
