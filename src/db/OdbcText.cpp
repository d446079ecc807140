// SPDX-License-Identifier: Apache-2.0
#include "OdbcText.h"

#include "DatabaseError.h"
#include "Localized.h"

namespace db {

namespace {

// Converts between UTF-8 and UTF-16 one code point at a time, sharing no state between calls. Each
// direction decodes and validates a whole sequence before it writes any of it, and Malformed
// throws with the zero-based index where the bad sequence starts, in bytes for UTF-8 and in 16-bit
// units for UTF-16. Empty input gives an empty string.
[[noreturn]] void Malformed(const char* What, std::size_t Offset) {
  throw EEncodingError(
      Localized("%1 の文字が正しくありません (位置 %2)", {What, std::to_string(Offset)}));
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& Text) {
  std::u16string out;
  // UTF-16 never needs more units than UTF-8 has bytes, so this one reservation is enough.
  out.reserve(Text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
  const std::size_t n = Text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t code = 0;
    // The smallest code point that needs this sequence length; a smaller result is an overlong
    // form. C0 80 decodes to 0, below 0x80, and is rejected.
    char32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
      min = 0x10000;
    } else {
      Malformed("UTF-8", i);
    }
    // Checked before the continuation bytes are read, so the loop stays inside the text: a
    // three-byte lead needs at least 3 bytes from i.
    if (n - i <= static_cast<std::size_t>(extra)) Malformed("UTF-8", i);
    for (int k = 1; k <= extra; ++k) {
      const unsigned char t = s[i + k];
      if ((t & 0xC0) != 0x80) Malformed("UTF-8", i);
      // Each continuation byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
      code = (code << 6) | (t & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      Malformed("UTF-8", i);
    }
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += extra + 1;
  }
  return out;
}

std::string Utf16ToUtf8(const char16_t* Text, std::size_t Length) {
  std::string out;
  out.reserve(Length);
  for (std::size_t i = 0; i < Length; ++i) {
    char32_t code = Text[i];
    if (code >= 0xD800 && code <= 0xDBFF) {
      // The length test comes first so that a high surrogate at the end is rejected without
      // reading past Text.
      if (i + 1 >= Length || Text[i + 1] < 0xDC00 || Text[i + 1] > 0xDFFF) {
        Malformed("UTF-16", i);
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
      // Skips the low surrogate just used; the loop's own step would otherwise meet it alone and
      // reject it.
      ++i;
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      Malformed("UTF-16", i);
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

}  // namespace db
