// SPDX-License-Identifier: Apache-2.0
#include "StringRules.h"

#include <algorithm>

namespace platform {

std::string AsciiUppercase(std::string Text) {
  for (char& c : Text) c = AsciiUpper(c);
  return Text;
}

// The sizes are compared first because std::equal reads as many bytes of B as A has.
bool SameAsciiText(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
           return AsciiLower(a) == AsciiLower(b);
         });
}

// An empty Part is found everywhere. The last test is needed when Text is empty too, because
// search then returns end.
bool ContainsAsciiText(std::string_view Text, std::string_view Part) {
  return std::search(Text.begin(), Text.end(), Part.begin(), Part.end(),
                     [](char a, char b) { return AsciiLower(a) == AsciiLower(b); }) != Text.end() ||
         Part.empty();
}

// Text that is empty or all blanks gives an empty string. For " a b\t", begin is 1 and end is 3,
// so "a b" remains.
std::string Trim(std::string_view Text, std::string_view Blanks) {
  const std::size_t begin = Text.find_first_not_of(Blanks);
  if (begin == std::string_view::npos) return std::string();
  const std::size_t end = Text.find_last_not_of(Blanks);
  return std::string(Text.substr(begin, end - begin + 1));
}

std::string QuotedByDoubling(std::string_view Text, std::string_view Open, std::string_view Close) {
  std::string out(Open);
  for (std::size_t i = 0; i < Text.size();) {
    // An empty Close would match at every position without advancing i, so the loop would never
    // end.
    if (!Close.empty() && Text.compare(i, Close.size(), Close) == 0) {
      out.append(Close).append(Close);
      i += Close.size();
    } else {
      out += Text[i++];
    }
  }
  out.append(Close);
  return out;
}

}  // namespace platform
