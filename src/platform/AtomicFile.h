// SPDX-License-Identifier: Apache-2.0
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a new file beside the target, which is renamed over it once complete.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

struct stat;

namespace platform {

// Writes Bytes to a hidden file beside Path and renames it over Path, so that
// a reader sees either the old file or the whole new one. Old is the old
// file's status, whose mode (and, for root, owner) the new file takes; null
// for a new file, made with NewFileMode less the umask. Gives 0 or the errno
// of the step that failed; on failure the hidden file is removed.
int ReplaceFile(const std::string& Path, std::string_view Bytes, const struct stat* Old,
                mode_t NewFileMode);

// The file that a write replaces: the target of a symbolic link, so that the
// link stays.
std::string WriteTarget(const std::string& Path);

// Saves Bytes as the file Path (through a symbolic link to its target), as
// ReplaceFile does; a new file gets mode 0666 less the umask.
int SaveFile(const std::string& Path, std::string_view Bytes);

}  // namespace platform
