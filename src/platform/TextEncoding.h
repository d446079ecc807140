// SPDX-License-Identifier: Apache-2.0
// Text files from the original platform are code page 932; everything the
// program holds and writes is UTF-8.
#pragma once

#include <string>

namespace platform {

// True when Bytes is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const std::string& Bytes);

// Bytes of a text file as UTF-8: valid UTF-8 stays as it is, anything else is
// taken as code page 932 and converted. Bytes that code page 932 cannot map
// become U+FFFD, so reading never fails on odd content.
std::string FileTextToUtf8(std::string Bytes);

// Cuts Text to at most MaxBytes bytes without splitting a UTF-8 character.
std::string CutAtCharBoundary(const std::string& Text, std::size_t MaxBytes);

}  // namespace platform
