// SPDX-License-Identifier: Apache-2.0
// Profile (INI) files: read and write one key of one section.
//
// Section and key names are matched ignoring ASCII letter case. A value is read
// with blanks removed at both ends and one pair of surrounding double or single
// quotes removed. A write changes only its own key and keeps every other line,
// comment and their order; it replaces the file atomically, so the old file stays
// whole when the write fails. Files are read as UTF-8, or as code page 932 when
// they are not valid UTF-8; everything written is UTF-8.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

namespace platform {

// A buffer size for GetProfileString that cuts nothing: the whole value.
inline constexpr std::size_t kWholeValue = std::numeric_limits<std::size_t>::max();

// The value of Key in Section of the file at Path, cut to BufferSize - 1 bytes
// at a character boundary. Default (cut the same way) when the file, the
// section or the key cannot be found or the file cannot be read.
std::string GetProfileString(const std::string& Section, const std::string& Key,
                             const std::string& Default, const std::string& Path,
                             std::size_t BufferSize = 2048);

// Stores Value under Key in Section of the file at Path, creating the file, the
// section or the key when missing. A new file is made readable and writable by
// its owner only; a replaced file keeps its mode. Returns false, leaving the
// file as it was, when the file cannot be read or written, or when a name or
// the value cannot be stored on one line (line breaks, NUL bytes, a key with
// "=" or a section with "]").
bool WriteProfileString(const std::string& Section, const std::string& Key,
                        const std::string& Value, const std::string& Path);

}  // namespace platform
