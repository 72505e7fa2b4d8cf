// SPDX-License-Identifier: MIT
#include "watch/run_texts.h"

#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/system_error.h"

#include <cstdio>
#include <iterator>

namespace vantrel::watch {

namespace {

// Joins the count, a space and the word, adding "s" unless the count is exactly 1, so 0 gives "0
// screenshots" and 1 gives "1 screenshot".
std::string counted(std::size_t count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// What a run did, in the words of its action.
std::string doneText(settings::ProcessingAction action, const RunReport& report) {
    const std::string count = counted(report.handled, "screenshot");
    switch (action) {
    case settings::ProcessingAction::Convert:
        // Convert names no folder, since its targets sit beside their sources; the two sizes are
        // the totals before and after.
        return count + " converted to JPEG: " + sizeText(report.sourceBytes) + " \xe2\x86\x92 " +
               sizeText(report.targetBytes);
    case settings::ProcessingAction::ConvertMove:
        return count + " converted to JPEG in " + report.targetFolder + ": " +
               sizeText(report.sourceBytes) + " \xe2\x86\x92 " + sizeText(report.targetBytes);
    // Move and Disabled both fall through to the moved wording below.
    case settings::ProcessingAction::Move:
    case settings::ProcessingAction::Disabled:
        break;
    }
    return count + " moved to " + report.targetFolder;
}

// A value outside the four cases also falls through to "Disabled".
const char* actionName(settings::ProcessingAction action) {
    switch (action) {
    case settings::ProcessingAction::Convert:
        return "Convert";
    case settings::ProcessingAction::ConvertMove:
        return "ConvertMove";
    case settings::ProcessingAction::Move:
        return "Move";
    case settings::ProcessingAction::Disabled:
        break;
    }
    return "Disabled";
}

} // namespace

std::string sizeText(std::uint64_t bytes) {
    constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1000) {
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    }
    // Sizes of 1000 bytes and up are shown in units of 1000, starting at KB, so 1500 bytes gives
    // 1.5.
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // The limit 999.95 is where the shown figure would round up to 1000, so the next unit is taken
    // instead: 999950 bytes becomes 0.99995 MB and shows as "1.0 MB". TB is the last unit, so
    // larger sizes stay in TB with more digits.
    while (value >= 999.95 && unit + 1 < std::size(kUnits)) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    // Below 99.95 there is one decimal; from there on, whole numbers. For example, 71400000 bytes
    // gives "71.4 MB" and 230000 gives "230 KB".
    std::snprintf(text, sizeof text, value < 99.95 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
    return text;
}

std::string runNoteText(settings::ProcessingAction action, const RunReport& report) {
    std::string text = doneText(action, report);
    std::size_t unreadable = 0;
    for (const KeptSource& kept : report.kept) {
        // Only Unreadable is counted here; every other reason, TargetGone included, lands in the
        // "changed while handled" line below.
        unreadable += kept.because == KeptBecause::Unreadable ? 1 : 0;
    }
    if (unreadable > 0) {
        text.append("\r\n").append(std::to_string(unreadable)).append(" kept: could not be read");
    }
    if (report.kept.size() > unreadable) {
        text.append("\r\n")
            .append(std::to_string(report.kept.size() - unreadable))
            .append(" kept: changed while handled");
    }
    return text;
}

std::vector<std::string> runLogLines(settings::ProcessingAction action, const RunReport& report) {
    std::vector<std::string> lines;
    // A run that handled, kept and failed nothing logs "no screenshots" rather than a zero count.
    const bool found = report.handled > 0 || !report.kept.empty() || report.failure;
    lines.push_back(std::string(actionName(action)) + ": " +
                    (found ? doneText(action, report) : "no screenshots"));
    for (const KeptSource& kept : report.kept) {
        lines.push_back("kept " + kept.path + ": " + keptReason(kept));
    }
    if (report.failure) {
        lines.push_back("stopped at " + report.failure->path + ": " +
                        reasonText(report.failure->systemError, report.failure->detail));
    }
    return lines;
}

std::string reasonText(int systemError, const std::string& detail) {
    // The reader's words win over any code. The platform's own two codes get fixed words, and
    // other codes go to the system's text.
    if (!detail.empty()) {
        return detail;
    }
    switch (systemError) {
    case 0:
        return "unknown reason";
    case platform::kNotARegularFile:
        return "not a regular file";
    case platform::kFileEndedEarly:
        return "the file ends early";
    default:
        return platform::errorText(systemError);
    }
}

std::string keptReason(const KeptSource& kept) {
    switch (kept.because) {
    case KeptBecause::Changed:
        return "changed by another program while it was handled";
    case KeptBecause::TargetGone:
        return "its new file was removed before the screenshot could go";
    case KeptBecause::Unreadable:
        break;
    }
    return "could not be read: " + reasonText(kept.systemError, kept.detail);
}

std::string runWarningText(settings::ProcessingAction action, const RunFailure* failure,
                           const std::vector<KeptSource>& kept) {
    // Appended piece by piece: GCC 12 warns wrongly about "\r" + a string.
    std::string text = runFailureText(action);
    // A null failure leaves out the stop line, so only the action's text and the kept list follow.
    if (failure != nullptr) {
        text.append("\r\r").append(failure->path).append(": ");
        text.append(reasonText(failure->systemError, failure->detail));
    }
    if (!kept.empty()) {
        text.append("\r\rLeft as they are:");
        // Each source is named by its file name only. With 7 kept, the first 5 are named, then
        // "and 2 more" follows.
        for (std::size_t i = 0; i < kept.size() && i < kKeptNamesShown; ++i) {
            text.append("\r").append(platform::nameOf(kept[i].path)).append(": ");
            text.append(keptReason(kept[i]));
        }
        if (kept.size() > kKeptNamesShown) {
            text.append("\rand ").append(std::to_string(kept.size() - kKeptNamesShown));
            text.append(" more");
        }
    }
    return text;
}

} // namespace vantrel::watch
