// SPDX-License-Identifier: Apache-2.0
// Wildcard masks on any pattern and name. The input gives the pattern (ended
// by a backslash and another byte; "\\" stands for one backslash), and the
// rest is the name. The mask must agree with a matcher that tries every way
// of reading the pattern, written plainly from the rules, and must not tell
// names apart that differ in ASCII letter case only.
#include <fuzzer/FuzzedDataProvider.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "WildcardMask.h"

namespace {

enum Token : char32_t {
  kAny = 0x110000,  // "*": any run
  kUpToLastDot,     // "*" before "." or at the end of "x*.": stops before the last period
  kOneOrNone,       // "?": one character, or nothing at a period or the end
  kDotOrEnd,        // "." before "*" or "?": a period, or nothing at the end
  kEverything,      // "*.*" alone
};

// Upper-cased code points; a byte that starts no well-formed sequence stands
// for itself alone.
std::vector<char32_t> CodePoints(const std::string& Text) {
  std::vector<char32_t> out;
  const auto* s = reinterpret_cast<const uint8_t*>(Text.data());
  const auto n = static_cast<int32_t>(Text.size());
  for (int32_t i = 0; i < n;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) {
      out.push_back(0xDC00 + s[start]);
      i = start + 1;
    } else {
      out.push_back(static_cast<char32_t>(u_toupper(c)));
    }
  }
  return out;
}

std::vector<char32_t> Rewrite(std::string Pattern) {
  const bool trailingDot = !Pattern.empty() && Pattern.back() == '.';
  while (!Pattern.empty() && Pattern.back() == '.') Pattern.pop_back();
  const std::vector<char32_t> p = CodePoints(Pattern);
  if (p == std::vector<char32_t>{'*', '.', '*'}) return {kEverything};
  std::vector<char32_t> t;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const bool beforeDot = i + 1 < p.size() && p[i + 1] == '.';
    const bool beforeWild = i + 1 < p.size() && (p[i + 1] == '*' || p[i + 1] == '?');
    if (p[i] == '*') {
      t.push_back(beforeDot || (trailingDot && i + 1 == p.size()) ? kUpToLastDot : kAny);
    } else if (p[i] == '?') {
      t.push_back(kOneOrNone);
    } else if (p[i] == '.' && beforeWild) {
      t.push_back(kDotOrEnd);
    } else {
      t.push_back(p[i]);
    }
  }
  return t;
}

class Matcher {
public:
  Matcher(std::vector<char32_t> Tokens, std::vector<char32_t> Name)
      : t_(std::move(Tokens)), n_(std::move(Name)), memo_((t_.size() + 1) * (n_.size() + 1), 2) {
    lastDot_ = n_.size();
    for (std::size_t j = 0; j < n_.size(); ++j) {
      if (n_[j] == '.') lastDot_ = j;
    }
  }

  bool Match(std::size_t I = 0, std::size_t J = 0) {
    char& m = memo_[I * (n_.size() + 1) + J];
    if (m == 2) m = Try(I, J) ? 1 : 0;
    return m == 1;
  }

private:
  bool Try(std::size_t I, std::size_t J) {
    const std::size_t n = n_.size();
    if (I == t_.size()) return J == n;
    switch (t_[I]) {
      case kEverything:
        return true;
      case kAny:
        for (std::size_t k = J; k <= n; ++k) {
          if (Match(I + 1, k)) return true;
        }
        return false;
      case kUpToLastDot: {
        // Never past the last period; past it (or with none) to the end.
        const std::size_t stop = lastDot_ < n && J <= lastDot_ ? lastDot_ : n;
        for (std::size_t k = J; k <= stop; ++k) {
          if (Match(I + 1, k)) return true;
        }
        return false;
      }
      case kOneOrNone:
        return J < n && n_[J] != '.' ? Match(I + 1, J + 1) : Match(I + 1, J);
      case kDotOrEnd:
        return J == n ? Match(I + 1, J) : n_[J] == '.' && Match(I + 1, J + 1);
      default:
        return J < n && n_[J] == t_[I] && Match(I + 1, J + 1);
    }
  }

  std::vector<char32_t> t_;
  std::vector<char32_t> n_;
  std::vector<char> memo_;  // 2: not tried yet
  std::size_t lastDot_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  FuzzedDataProvider provider(Data, Size);
  const std::string pattern = provider.ConsumeRandomLengthString(128);
  std::string name = provider.ConsumeRemainingBytesAsString();
  if (name.size() > 512) name.resize(512);

  const platform::WildcardMask mask(pattern);
  const bool matches = mask.Matches(name);
  const bool expected = Matcher(Rewrite(pattern), CodePoints(name)).Match();
  FUZZ_CHECK(matches == expected, fuzz::Shown(pattern) + (expected ? " matches " : " misses ") +
                                      fuzz::Shown(name) + " by the rules");
  FUZZ_CHECK(mask.Matches(fuzz::SwapAsciiCase(name)) == matches, "letter case of the name");
  FUZZ_CHECK(platform::WildcardMask(fuzz::SwapAsciiCase(pattern)).Matches(name) == matches,
             "letter case of the pattern");
  return 0;
}
