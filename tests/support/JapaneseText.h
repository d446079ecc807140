// SPDX-License-Identifier: Apache-2.0
// What the language tests count as Japanese: kana, CJK ideographs and
// symbols (the ideographic space among them), fullwidth and halfwidth forms.
#pragma once

#include <cstddef>
#include <string>

namespace test_support {

inline bool IsJapanese(char32_t C) {
  return (C >= 0x3000 && C <= 0x30FF) ||  // ideographic space, punctuation, kana
         (C >= 0x31F0 && C <= 0x31FF) ||  // small kana
         (C >= 0x3400 && C <= 0x4DBF) ||  // ideographs
         (C >= 0x4E00 && C <= 0x9FFF) || (C >= 0xF900 && C <= 0xFAFF) ||
         (C >= 0xFF00 && C <= 0xFFEF);  // fullwidth and halfwidth forms
}

// The first Japanese character of UTF-8 Text, or "" when it has none.
inline std::string FirstJapanese(const std::string& Text) {
  for (std::size_t i = 0; i < Text.size();) {
    const auto lead = static_cast<unsigned char>(Text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > Text.size()) length = Text.size() - i;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(Text[i + k]) & 0x3F);
    }
    if (IsJapanese(c)) return Text.substr(i, length);
    i += length;
  }
  return std::string();
}

}  // namespace test_support
