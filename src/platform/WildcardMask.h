// SPDX-License-Identifier: Apache-2.0
// File-name patterns with "*" and "?", matched the way the directory search of
// the original platform matches them, letter case ignored.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

// The pattern is first rewritten as that search does: "*.*" alone matches
// every name; a "*" before a "." stops at the name's last period; a "." before
// "*" or "?" also matches the end of a name; a "?" matches one character, or
// nothing at a period or at the end of the name; trailing periods are dropped
// (so "*." matches the names without a period). Characters are Unicode code
// points of the UTF-8 text; bytes that are not UTF-8 match only themselves.
class WildcardMask {
public:
  explicit WildcardMask(std::string_view Pattern);

  bool Matches(std::string_view Name) const;

private:
  std::vector<char32_t> tokens_;
};

}  // namespace platform
