// SPDX-License-Identifier: Apache-2.0
// The pieces of template syntax that the loader, the expansion and the
// editor's checks read alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The body lines a format holds; the loader drops the ones after them.
inline constexpr int32_t kFormatBodyLines = 1024;

// The placeholders of field and where lines, in the order in which the
// expansion replaces them.
inline constexpr std::string_view kRepeatedPlaceholders[] = {
    "###FIELD#", "###DUMMY#",  "###INDEX#",   "###Q#",      "###C#",
    "###PARAM#", "###TYPE#",   "###SIZE#",    "###NULL#",   "###KEY#",
    "###CAMEL#", "###PASCAL#", "###MAPTYPE#", "###SAMPLE#", "###AUTO#"};
inline constexpr int kRepeatedPlaceholderCount =
    sizeof kRepeatedPlaceholders / sizeof kRepeatedPlaceholders[0];

// The placeholders of every body line, replaced after the others, in this
// order.
inline constexpr std::string_view kTableCamelPlaceholder = "###TABLECAMEL#";
inline constexpr std::string_view kTablePascalPlaceholder = "###TABLEPASCAL#";
inline constexpr std::string_view kSchemaPlaceholder = "###SCHEMA#";
inline constexpr std::string_view kTableNamePlaceholder = "###TABLENAME#";
inline constexpr std::string_view kTablePlaceholder = "###TABLE#";
inline constexpr std::string_view kDatabasePlaceholder = "###DATABASE#";

// "#NULLWRAP=": the text that wraps the mapped type of a nullable field,
// with this marker where the type goes ("Optional[%]").
inline constexpr char kNullWrapMarker = '%';

// The length of a body line's repetition prefix: "##F", then "##W" (so
// "##F", "##W" or "##F##W"); 0 for a line that is not repeated. Where is set
// for a line repeated per where field.
inline std::size_t RepeatedLinePrefix(std::string_view Line, bool& Where) {
  const std::size_t field = Line.compare(0, 3, "##F") == 0 ? 3 : 0;
  Where = Line.substr(field).compare(0, 3, "##W") == 0;
  return field + (Where ? 3 : 0);
}

// A blank in template syntax is any byte from 0 to 32.
inline bool IsTemplateBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

inline std::string_view TrimTemplateStart(std::string_view s) {
  while (!s.empty() && IsTemplateBlank(s.front())) s.remove_prefix(1);
  return s;
}

inline std::string_view TrimTemplateEnd(std::string_view s) {
  while (!s.empty() && IsTemplateBlank(s.back())) s.remove_suffix(1);
  return s;
}
