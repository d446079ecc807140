// SPDX-License-Identifier: Apache-2.0
#include "WildcardMask.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

// Tokens beyond the Unicode range stand for the wildcards.
constexpr char32_t kStar = 0x110000;     // any run of characters
constexpr char32_t kDosStar = 0x110001;  // any run that stops before the last period
constexpr char32_t kDosQm = 0x110002;    // one character, or none at a period or the end
constexpr char32_t kDosDot = 0x110003;   // a period, or nothing at the end

// Code points of UTF-8 text, upper-cased; a byte that does not start a
// well-formed sequence becomes a lone surrogate of its own, so it matches
// only itself.
std::vector<char32_t> UpperCodePoints(std::string_view Text) {
  std::vector<char32_t> out;
  out.reserve(Text.size());
  const auto* s = reinterpret_cast<const uint8_t*>(Text.data());
  const auto length = static_cast<int32_t>(Text.size());
  int32_t i = 0;
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) {
      out.push_back(0xDC00 + s[start]);
      i = start + 1;
    } else {
      out.push_back(static_cast<char32_t>(u_toupper(c)));
    }
  }
  return out;
}

}  // namespace

WildcardMask::WildcardMask(std::string_view Pattern) {
  bool hadTrailingDot = !Pattern.empty() && Pattern.back() == '.';
  while (!Pattern.empty() && Pattern.back() == '.') Pattern.remove_suffix(1);
  tokens_ = UpperCodePoints(Pattern);
  if (tokens_ == std::vector<char32_t>{'*', '.', '*'}) {
    tokens_ = {kStar};
    return;
  }
  std::vector<char32_t>& p = tokens_;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (i > 0 && p[i] == '.' && p[i - 1] == '*') p[i - 1] = kDosStar;
    if (p[i] == '?') {
      p[i] = kDosQm;
      if (i > 0 && p[i - 1] == '.') p[i - 1] = kDosDot;
    } else if (p[i] == '*') {
      if (i > 0 && p[i - 1] == '.') p[i - 1] = kDosDot;
    }
  }
  for (char32_t& t : p) {
    if (t == '*') t = kStar;
  }
  if (hadTrailingDot && !p.empty() && p.back() == kStar) p.back() = kDosStar;
}

bool WildcardMask::Matches(std::string_view Name) const {
  const std::vector<char32_t> name = UpperCodePoints(Name);
  const std::size_t n = name.size();
  const std::size_t m = tokens_.size();
  std::size_t lastDot = n;  // n: the name has no period
  for (std::size_t j = n; j-- > 0;) {
    if (name[j] == '.') {
      lastDot = j;
      break;
    }
  }

  // reach[j] says that the tokens read so far can consume name[0..j).
  std::vector<char> reach(n + 1, 0);
  std::vector<char> next(n + 1, 0);
  reach[0] = 1;
  for (std::size_t t = 0; t < m; ++t) {
    const char32_t token = tokens_[t];
    std::fill(next.begin(), next.end(), 0);
    for (std::size_t j = 0; j <= n; ++j) {
      if (!reach[j]) continue;
      switch (token) {
        case kStar:
          for (std::size_t k = j; k <= n; ++k) next[k] = 1;
          break;
        case kDosStar: {
          // Stops anywhere up to the last period (never past it); with no
          // period left it may run to the end.
          std::size_t limit = (lastDot < n && j <= lastDot) ? lastDot : n;
          for (std::size_t k = j; k <= limit; ++k) next[k] = 1;
          break;
        }
        case kDosQm:
          if (j < n && name[j] != '.') {
            next[j + 1] = 1;
          } else {
            next[j] = 1;  // at a period or the end it matches nothing
          }
          break;
        case kDosDot:
          if (j < n && name[j] == '.') next[j + 1] = 1;
          if (j == n) next[j] = 1;
          break;
        default:
          if (j < n && name[j] == token) next[j + 1] = 1;
          break;
      }
    }
    reach.swap(next);
  }
  return reach[n] != 0;
}

}  // namespace platform
