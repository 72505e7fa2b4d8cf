// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings.h"

namespace vantrel::app {

// The entry's own message boxes, each modal for the whole program and shown with no
// window of its own: the refusal of a second instance, and the error of a settings file
// that could not be written at the end, as the toolkit reports an error nothing caught.
void showAlreadyRunning();
void showSettingsWriteError(const settings::SettingsWriteError& error);

} // namespace vantrel::app
