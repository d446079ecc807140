// SPDX-License-Identifier: Apache-2.0
// What the template editor shows of a template as it is typed: the kind of
// each line and its pieces for the colours, and the problems listed under the
// text. Every rule follows the loader and the expansion in UnitMkSql.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "TemplateFile.h"

// One problem of a template, on a line of the editor's text (1-based).
struct TTemplateProblem {
  int Line = 0;
  std::string Text;  // in the user's language, as the program's other messages (short, plain)
};

struct TTemplateCheckInput {
  std::string_view Text;                 // the editor's text, lines cut at "\n" only
  std::string FileName;                  // the file's name, the title when it has no #TITLE
  std::vector<std::string> OtherTitles;  // titles of the other formats in the list
  std::vector<int> LoneLineFeeds;        // lines whose end the loader does not take as a line end
  std::string_view Tail;  // the file's bytes from the byte 26 that ends its text on ("" if none)
  platform::TTemplateEncoding Encoding = platform::TTemplateEncoding::Utf8;  // the file's, to save
};

// The problems, in line order, and within a line in this order: bytes that
// are no text (control codes other than the tab, U+FFFD of bytes no encoding
// reads), settings (unknown names, values the setting does not take, a
// #NULLWRAP without "%", and a note of which of #NULLWRAP and #TYPENULL.
// wins when a template has both), a condition that is none ("[KYE]",
// "[KEY|FIRST]"), blocks ("##F{" without its "##}", a "##}" or "##[...]"
// line outside a block, a block without lines), "###...#" text that the line
// does not replace, a field or where line (or block) without a repetition
// placeholder, the first body line past the 1024 a format holds, a quote
// where #AUTOQUO puts the separator, a ###C# that writes nothing (#AUTOQUO
// off and no #FIELDSEP, on where lines #WHERESEP), a lone LF at the line's
// end, bytes after the byte 26 that ends the text (on the last line), a title
// that another format has, characters that the file's encoding cannot hold.
// The lines are checked as the editor shows them, which is how saving writes
// them. This is the list of the format editor and of "sorvane-gen check".
std::vector<TTemplateProblem> CheckTemplate(const TTemplateCheckInput& Input);

// The input of CheckTemplate for Text shown in the editor of File: its lone
// LFs, the bytes after its text and its encoding.
TTemplateCheckInput CheckInputOf(const platform::TTemplateFile& File, std::string_view Text);

// The problems of a template file's bytes as the editor lists them when it
// opens the file.
std::vector<TTemplateProblem> CheckTemplateFile(const std::string& Bytes,
                                                const std::string& FileName,
                                                const std::vector<std::string>& OtherTitles);

// Where a line stands as to the blocks of repeated lines ("##F{" or
// "##W[KEY]{" up to "##}"): outside every block, or inside one opened by a
// field line or by a where line.
enum class TTemplateBlock { None, Field, Where };

// The block that the line after Line stands in, when Line stands in Block: a
// repeated line whose text after its condition is "{" opens one, "##}" closes
// it, a "##F" or "##W" line ends it (and may open the next); comments and
// settings leave it as it is. Start with None at the first line.
TTemplateBlock BlockAfterTemplateLine(std::string_view Line, TTemplateBlock Block);

// How the loader reads a line: a "#" line (not "##") without "=" is a comment,
// with "=" a setting, known or not; a "##F" line is repeated per output field,
// a "##W" or "##F##W" line per where field; every other line is body text.
// A known setting with a value it does not take is still a Setting. A "#"
// line with "=" whose name has a blank or a byte outside ASCII ("# a = b")
// counts as a Comment: the loader ignores it just the same. Inside a block
// (Block), the "##}" that closes it is a BlockEnd, and its other body lines
// are repeated as its opening line is: FieldLine or WhereLine.
enum class TTemplateLineKind {
  Comment,
  Setting,
  UnknownSetting,
  FieldLine,
  WhereLine,
  Body,
  BlockEnd
};
TTemplateLineKind KindOfTemplateLine(std::string_view Line,
                                     TTemplateBlock Block = TTemplateBlock::None);

// Pieces of a line for the colours: the "##F", "##W" or "##F##W" prefix (and
// the "##" of a block's "##[...]" line); the name of a setting (up to "=",
// without blanks at its end) and its value (from the first byte after the
// blanks that follow "=", to the line's end); a condition ("[!KEY]") and one
// that is none ("[KYE]", written as it stands); the "{" that opens a block,
// the "##}" that closes it, and a "##}" or "##[...]" outside a block
// (Misplaced: written as it stands); placeholders the line replaces, and
// "###NAME#" text (NAME of ASCII letters, digits and "_") that it writes as
// it stands: an unknown name, or a placeholder of field and where lines on a
// line that is not repeated.
enum class TTemplateSpanKind {
  Prefix,
  SettingName,
  SettingValue,
  Placeholder,
  UnknownPlaceholder,
  Condition,
  FaultyCondition,
  BlockOpen,
  BlockClose,
  Misplaced
};
struct TTemplateSpan {
  std::size_t Start;  // byte offsets in the UTF-8 line
  std::size_t Length;
  TTemplateSpanKind Kind;
};
inline bool operator==(const TTemplateSpan& A, const TTemplateSpan& B) {
  return A.Start == B.Start && A.Length == B.Length && A.Kind == B.Kind;
}

// The pieces of Line (standing in Block), by start; a comment has none.
// Linear in the line's size.
std::vector<TTemplateSpan> SpansOfTemplateLine(std::string_view Line,
                                               TTemplateBlock Block = TTemplateBlock::None);
