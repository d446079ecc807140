// SPDX-License-Identifier: Apache-2.0
// The one encoding boundary of the data-access layer: UTF-8 text of the program
// to and from the UTF-16 text of ODBC's Unicode calls. Both directions are
// strict and throw EEncodingError on malformed input.
#pragma once

#include <cstddef>
#include <string>

namespace db {

// UTF-8 to UTF-16. Rejects overlong forms, encoded surrogates, code points
// above U+10FFFF and cut sequences.
std::u16string Utf8ToUtf16(const std::string& Text);

// UTF-16 to UTF-8. Rejects unpaired surrogates.
std::string Utf16ToUtf8(const char16_t* Text, std::size_t Length);
inline std::string Utf16ToUtf8(const std::u16string& Text) {
  return Utf16ToUtf8(Text.data(), Text.size());
}

}  // namespace db
