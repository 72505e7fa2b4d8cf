// SPDX-License-Identifier: MIT
#pragma once

#include "support/child_process.h"

#include <sys/wait.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::package_test {

struct CommandResult {
    // -1 when the program did not end by itself in time.
    int exitCode = -1;
    // Standard output and standard error, as they came.
    std::string output;
};

// Runs a program to its end, as a shell would, and gives what it printed.
inline CommandResult
runCommand(const std::vector<std::string>& argv,
           const std::vector<std::pair<std::string, std::string>>& environment = {},
           std::chrono::seconds timeout = std::chrono::seconds(300)) {
    std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh"};
    shell.insert(shell.end(), argv.begin(), argv.end());
    test::ChildOptions options;
    options.environment = environment;
    options.pipeStdout = true;
    test::ChildProcess child(shell, options);

    const auto end = std::chrono::steady_clock::now() + timeout;
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
    };
    CommandResult result;
    while (const auto line = child.readLine(left()))
        result.output += *line + '\n';
    const auto status = child.waitFor(left());
    if (status && WIFEXITED(*status))
        result.exitCode = WEXITSTATUS(*status);
    return result;
}

} // namespace vantrel::package_test
