// SPDX-License-Identifier: Apache-2.0
// Small text rules that several layers share: ASCII letter case, blanks at the
// ends, and quoting by doubling the closing quote. Bytes outside ASCII are
// left as they are, so UTF-8 text passes through whole.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char AsciiUpper(char C) {
  return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}
constexpr char AsciiLower(char C) {
  return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

// Text with its ASCII letters in upper case.
std::string AsciiUppercase(std::string Text);

// Whether A and B are the same text when ASCII letter case is ignored.
bool SameAsciiText(std::string_view A, std::string_view B);

// Whether Part stands in Text when ASCII letter case is ignored.
bool ContainsAsciiText(std::string_view Text, std::string_view Part);

// Blanks of a connection string (space and tab), and of a profile file
// (also vertical tab and form feed).
constexpr std::string_view kSpaceAndTab = " \t";
constexpr std::string_view kProfileBlanks = " \t\v\f";

// Text without the bytes of Blanks at its ends.
std::string Trim(std::string_view Text, std::string_view Blanks);

// Text between Open and Close, with every Close inside it doubled, so that it
// reads back as one quoted value: "a""b", {x}}y}.
std::string QuotedByDoubling(std::string_view Text, std::string_view Open, std::string_view Close);

}  // namespace platform
