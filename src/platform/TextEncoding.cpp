// SPDX-License-Identifier: Apache-2.0
#include "TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace platform {

bool IsValidUtf8(const std::string& Bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
  const auto* const end = p + Bytes.size();
  auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  while (p < end) {
    // Runs of ASCII, the bulk of template and settings text, 32 and then
    // eight bytes at a time.
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    while (end - p >= 32) {
      uint64_t w[4];
      std::memcpy(w, p, sizeof w);
      if (((w[0] | w[1] | w[2] | w[3]) & kHigh) != 0) break;
      p += 32;
    }
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if ((word & kHigh) != 0) break;
      p += 8;
    }
    if (p == end) break;
    // Runs of characters, ASCII ones among them, one at a time; the three-byte
    // forms of Japanese text first.
    while (p < end) {
      const unsigned char c = *p;
      const std::ptrdiff_t left = end - p;
      if (c < 0x80) {
        p += 1;
        if (c == '\n') break;  // back to the ASCII runs now and then
      } else if (c >= 0xE0 && c < 0xF0) {
        if (left < 3 || !continuation(p[1]) || !continuation(p[2])) return false;
        if (c == 0xE0 && p[1] < 0xA0) return false;   // overlong
        if (c == 0xED && p[1] >= 0xA0) return false;  // surrogate
        p += 3;
      } else if (c >= 0xC2 && c < 0xE0) {
        if (left < 2 || !continuation(p[1])) return false;
        p += 2;
      } else if (c >= 0xF0 && c < 0xF5) {
        if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) {
          return false;
        }
        if (c == 0xF0 && p[1] < 0x90) return false;   // overlong
        if (c == 0xF4 && p[1] >= 0x90) return false;  // beyond U+10FFFF
        p += 4;
      } else {
        return false;  // a continuation byte, an overlong lead, or no UTF-8 lead at all
      }
    }
  }
  return true;
}

namespace {
struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
}  // namespace

std::string FileTextToUtf8(std::string Bytes) {
  if (IsValidUtf8(Bytes)) return Bytes;
  iconv_t raw = iconv_open("UTF-8", "CP932");
  if (raw == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("code page 932 conversion is not available");
  }
  std::unique_ptr<void, IconvCloser> cd(raw);
  std::string out;
  out.reserve(Bytes.size() * 3 / 2 + 16);
  char* in = Bytes.data();
  size_t inLeft = Bytes.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = iconv(raw, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An unmappable or truncated sequence: replace one byte and go on.
      out += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
      iconv(raw, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string CutAtCharBoundary(const std::string& Text, std::size_t MaxBytes) {
  if (Text.size() <= MaxBytes) return Text;
  std::size_t cut = MaxBytes;
  // Step back over continuation bytes so the cut lands before a lead byte.
  while (cut > 0 && (static_cast<unsigned char>(Text[cut]) & 0xC0) == 0x80) --cut;
  return Text.substr(0, cut);
}

}  // namespace platform
