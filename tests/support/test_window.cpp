// SPDX-License-Identifier: MIT
#include "support/test_window.h"

#include "support/child_process.h"

#include <stdexcept>
#include <vector>

namespace vantrel::test {

// The path is compiled in through VANTREL_X_TEST_WINDOW.
std::string xTestWindowPath() {
    return VANTREL_X_TEST_WINDOW;
}

TestWindow::TestWindow(const std::string& display, const std::string& instance,
                       const std::string& windowClass, const TestWindowOptions& options) {
    std::vector<std::string> argv{xTestWindowPath()};
    if (options.framed) {
        argv.emplace_back("--frame");
        if (!options.frameClass.empty()) {
            argv.insert(argv.end(), {"--frame-class", options.frameClass});
        }
    }
    if (!options.mapped) {
        argv.emplace_back("--unmapped");
    }
    if (!options.title.empty()) {
        argv.insert(argv.end(), {"--title", options.title});
    }
    argv.insert(argv.end(), {"--", instance, windowClass});

    // Only DISPLAY is overridden. Standard input carries the request to close, and standard output
    // carries "ready".
    ChildOptions child;
    child.environment = {{"DISPLAY", display}};
    child.pipeStdin = true;
    child.pipeStdout = true;
    child.keepStderr = true;
    program_ = std::make_unique<ChildProcess>(argv, child);
    // A timeout, end-of-file or any other first line fails. Resetting ends the program before the
    // throw.
    const auto line = program_->readLine(std::chrono::seconds(30));
    if (line != "ready") {
        program_.reset();
        throw std::runtime_error("x-test-window did not show its window on " + display);
    }
}

TestWindow::~TestWindow() {
    close();
}

// Does nothing once the program has ended, so the destructor may follow an explicit close.
void TestWindow::close() {
    if (!program_ || program_->ended()) {
        return;
    }
    // The program destroys its window and waits for the server to confirm
    // before it ends.
    program_->closeStdin();
    if (!program_->waitFor(std::chrono::seconds(10))) {
        // stop falls back on SIGTERM, then SIGKILL.
        program_->stop();
    }
}

} // namespace vantrel::test
