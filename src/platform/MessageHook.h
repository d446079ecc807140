// SPDX-License-Identifier: Apache-2.0
// A replaceable message box for code without a window. The window installs a
// Qt message box; tests install a function that records the text.
#pragma once

#include <functional>
#include <string>

namespace platform {

using MessageBoxFunction = std::function<void(const std::string& Text)>;

// Shows Text in a message box with one OK button, through the installed hook.
// Without a hook the text goes to standard error.
void ShowMessage(const std::string& Text);

// Installs Hook and returns the one it replaces.
MessageBoxFunction SetMessageHook(MessageBoxFunction Hook);

}  // namespace platform
