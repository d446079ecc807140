// SPDX-License-Identifier: Apache-2.0
// Per-user protection of secrets kept in settings files.
//
// A secret is sealed with a random 32-byte key that only the user can read: the
// file "secret.key" in $XDG_CONFIG_HOME/sorvane, else ~/.config/sorvane (folder
// mode 0700, file mode 0600), made on first use. The protected text is
// kProtectedMarker followed by base64 of the nonce and the ciphertext.
#pragma once

#include <optional>
#include <string>

namespace platform {

extern const char kProtectedMarker[];

// The folder that holds the user's key file: UserConfigFolder of the
// process's environment, where an installed program keeps its settings too.
std::string SecretKeyFolder();

// True when Text has the form of a protected text (it begins with the marker).
bool IsProtectedSecret(const std::string& Text);

// The protected text of Clear, making the key file when there is none yet.
// Nothing when the key file cannot be made or read.
std::optional<std::string> ProtectSecret(const std::string& Clear);

// The clear text of a protected text. Nothing when it cannot be recovered:
// not protected, altered, sealed with another key, or no key file.
std::optional<std::string> UnprotectSecret(const std::string& Protected);

}  // namespace platform
