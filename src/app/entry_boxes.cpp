// SPDX-License-Identifier: MIT
#include "app/entry_boxes.h"

#include "window/options_window_view.h"
#include "window/qt/message_box.h"

#include <string>

namespace vantrel::app {

void showAlreadyRunning() {
    window::qt::messageBox(nullptr, window::kAlreadyRunningText, window::kAlreadyRunningCaption,
                           window::kMbOk | window::kMbIconInformation);
}

void showSettingsWriteError(const settings::SettingsWriteError& error) {
    // The caption is the application's title; the error's text gets a full stop.
    window::qt::messageBox(nullptr, std::string(error.what()) + ".", "Vantrel",
                           window::kMbOk | window::kMbIconError);
}

} // namespace vantrel::app
