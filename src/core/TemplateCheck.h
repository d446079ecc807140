// What the template editor shows of a template as it is typed: the kind of
// each line and its pieces for the colours, and the problems listed under the
// text. Every rule follows the loader and the expansion in UnitMkSql.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One problem of a template, on a line of the editor's text (1-based).
struct TTemplateProblem {
  int Line = 0;
  std::string Text;  // in Japanese, as the program's other messages (short, plain)
};

struct TTemplateCheckInput {
  std::string_view Text;                 // the editor's text, lines cut at "\n" only
  std::string FileName;                  // the file's name, the title when it has no #TITLE
  std::vector<std::string> OtherTitles;  // titles of the other formats in the list
  std::vector<int> LoneLineFeeds;        // lines whose end the loader does not take as a line end
};

// The problems, in line order, and within a line in this order: settings
// (unknown names, values the setting does not take), "###...#" text that
// the line does not replace, a field or where line without a repetition
// placeholder, the first body line past the 1024 a format holds, a quote
// where #AUTOQUO puts the separator, a lone LF at the line's end, a title
// that another format has. The lines are checked as the editor shows them,
// which is how saving writes them.
std::vector<TTemplateProblem> CheckTemplate(const TTemplateCheckInput& Input);

// How the loader reads a line: a "#" line (not "##") without "=" is a comment,
// with "=" a setting, known or not; a "##F" line is repeated per output field,
// a "##W" or "##F##W" line per where field; every other line is body text.
// A known setting with a value it does not take is still a Setting. A "#"
// line with "=" whose name has a blank or a byte outside ASCII ("# a = b")
// counts as a Comment: the loader ignores it just the same.
enum class TTemplateLineKind { Comment, Setting, UnknownSetting, FieldLine, WhereLine, Body };
TTemplateLineKind KindOfTemplateLine(std::string_view Line);

// Pieces of a line for the colours: the "##F", "##W" or "##F##W" prefix; the
// name of a setting (up to "=", without blanks at its end) and its value
// (from the first byte after the blanks that follow "=", to the line's end);
// placeholders the line replaces, and "###NAME#" text (NAME of ASCII
// letters, digits and "_") that it writes as it stands: an unknown name, or a
// placeholder of field and where lines on a line that is not repeated.
enum class TTemplateSpanKind { Prefix, SettingName, SettingValue, Placeholder, UnknownPlaceholder };
struct TTemplateSpan {
  std::size_t Start;  // byte offsets in the UTF-8 line
  std::size_t Length;
  TTemplateSpanKind Kind;
};
inline bool operator==(const TTemplateSpan& A, const TTemplateSpan& B) {
  return A.Start == B.Start && A.Length == B.Length && A.Kind == B.Kind;
}

// The pieces of Line, by start; a comment has none. Linear in the line's size.
std::vector<TTemplateSpan> SpansOfTemplateLine(std::string_view Line);
