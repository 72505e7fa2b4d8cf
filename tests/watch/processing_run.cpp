// SPDX-License-Identifier: MIT
// One processing run in a process of its own, for tests that end or stop it at
// a chosen step of its file writes:
//
//   processing-run Convert|ConvertMove|Move <game folder> <copy-to folder> [kill|stop <step>]
//
// With "kill" the run ends itself as it reaches write step number <step>
// (counted from 1 over the whole run): SIGKILL, or on Windows TerminateProcess
// with exit status 137. With "stop" it holds itself there and carries on once
// released: SIGSTOP until SIGCONT, or on Windows it prints "held" and waits for
// a line on its standard input. It prints "ready" just before the run and
// "steps <n>" after it, and exits with 0 when the run completed, 1 when it
// failed and 2 on a usage error.

#include "processing_run_stop.h"

#include "platform/file_system.h"
#include "settings/settings.h"
#include "watch/processing.h"
#include "watch/watch_host.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace {

using vantrel::settings::ProcessingAction;

class Host : public vantrel::watch::WatchHost {
public:
    Host(std::string ut, std::string copy) : ut_(std::move(ut)), copy_(std::move(copy)) {}

    bool actionChecked(ProcessingAction) const override { return false; }
    std::string utFolder() const override { return ut_; }
    std::string copyScreenshotsFolder() const override { return copy_; }
    int jpgCompression() const override { return 25; }
    bool gameWindowExists() override { return false; }
    bool gameProcessRuns() override { return false; }
    void stopTimer() override {}
    void trayModify(vantrel::watch::TrayIcon, const std::string&) override {}
    void trayDelete() override {}
    void showWindow() override {}
    void showWarning(const std::string&) override {}
    void showRunNote(const std::string&, const std::string&) override {}
    void logEvent(const std::string&) const override {}

private:
    std::string ut_;
    std::string copy_;
};

enum class AtStep { Nothing, Kill, Stop };

std::atomic<long> stepsReached{0};
long chosenStep = 0;
AtStep atChosenStep = AtStep::Nothing;

void countStep(vantrel::platform::WriteStep, const std::string&) {
    if (++stepsReached != chosenStep) {
        return;
    }
    if (atChosenStep == AtStep::Kill) {
        vantrel::watch::test::endAbruptly();
    }
    vantrel::watch::test::holdUntilReleased();
}

int usage() {
    std::fputs("usage: processing-run Convert|ConvertMove|Move <game folder> <copy-to folder> "
               "[kill|stop <step>]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        return usage();
    }
    const std::string_view actionText = argv[1];
    ProcessingAction action;
    if (actionText == "Convert") {
        action = ProcessingAction::Convert;
    } else if (actionText == "ConvertMove") {
        action = ProcessingAction::ConvertMove;
    } else if (actionText == "Move") {
        action = ProcessingAction::Move;
    } else {
        return usage();
    }
    if (argc == 6) {
        const std::string_view how = argv[4];
        atChosenStep = how == "kill"   ? AtStep::Kill
                       : how == "stop" ? AtStep::Stop
                                       : AtStep::Nothing;
        chosenStep = std::atol(argv[5]);
        if (atChosenStep == AtStep::Nothing || chosenStep <= 0) {
            return usage();
        }
    }
    vantrel::platform::setWriteStepHook(&countStep);
    Host host(argv[2], argv[3]);

    std::puts("ready");
    std::fflush(stdout);
    const bool completed = vantrel::watch::ProcessScreenshots(action, host).completed();
    std::printf("steps %ld\n", stepsReached.load());
    std::fflush(stdout);
    return completed ? 0 : 1;
}
