#include "watch/run_texts.h"

#include "platform/file_system.h"
#include "platform/system_error.h"

namespace vantrel::watch {

namespace {

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string reasonText(int systemError, const std::string& detail) {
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
    if (failure != nullptr) {
        text.append("\r\r").append(failure->path).append(": ");
        text.append(reasonText(failure->systemError, failure->detail));
    }
    if (!kept.empty()) {
        text.append("\r\rLeft as they are:");
        for (std::size_t i = 0; i < kept.size() && i < kKeptNamesShown; ++i) {
            text.append("\r").append(nameOf(kept[i].path)).append(": ");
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
