// SPDX-License-Identifier: Apache-2.0
#include "ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "StringRules.h"
#include "TextEncoding.h"
#include "WholeFile.h"

namespace platform {
namespace {

// SplitLines takes these three bytes off so that a header on the first line still starts with "[";
// JoinLines puts them back.
const char kBom[] = "\xEF\xBB\xBF";

// Has to agree with kProfileBlanks: a blank that Trim removes but this test misses would be
// written unquoted and lost on the next read.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

// The size test keeps a lone quote character from counting as both ends of a pair.
bool HasSurroundingQuotes(const std::string& Text) {
  return Text.size() >= 2 && IsQuote(Text.front()) && Text.front() == Text.back();
}

// The value as the reader gives it: blanks trimmed, one pair of quotes removed.
std::string DecodeValue(const std::string& Raw) {
  std::string value = Trim(Raw, kProfileBlanks);
  // Trimming comes first, so blanks inside the quotes survive. Only the outer pair goes: ""a""
  // reads as "a" with its quotes.
  if (HasSurroundingQuotes(value)) value = value.substr(1, value.size() - 2);
  return value;
}

// The value as written: quoted when the reader would otherwise change it.
std::string EncodeValue(const std::string& Value) {
  // A value that itself has quotes at both ends gets a second pair, which the reader takes off
  // again. One with a quote at one end only is written bare, since DecodeValue leaves it alone.
  bool needsQuotes = !Value.empty() && (IsBlank(Value.front()) || IsBlank(Value.back()) ||
                                        HasSurroundingQuotes(Value));
  return needsQuotes ? "\"" + Value + "\"" : Value;
}

// Keeping each end with its text lets a file with mixed line ends come out of JoinLines unchanged.
struct Line {
  std::string Text;  // without its line end
  std::string End;   // "\r\n", "\n", "\r", or empty for a last line without one
};

struct ProfileText {
  bool Bom = false;
  std::vector<Line> Lines;
  std::string LineEnd = "\n";  // the style of the file's first line end
};

// A final line break adds no empty line: "a\n" gives one line, while "a\nb" gives two, the second
// with an empty End.
ProfileText SplitLines(const std::string& Utf8) {
  ProfileText result;
  std::size_t pos = 0;
  if (Utf8.compare(0, 3, kBom) == 0) {
    result.Bom = true;
    pos = 3;
  }
  bool styleSeen = false;
  while (pos < Utf8.size()) {
    std::size_t stop = Utf8.find_first_of("\r\n", pos);
    Line line;
    if (stop == std::string::npos) {
      line.Text = Utf8.substr(pos);
      pos = Utf8.size();
    } else {
      line.Text = Utf8.substr(pos, stop - pos);
      // The pair must count as one end, or every "\r\n" would produce an extra empty line. The
      // bounds test covers a file that ends in "\r".
      if (Utf8[stop] == '\r' && stop + 1 < Utf8.size() && Utf8[stop + 1] == '\n') {
        line.End = "\r\n";
      } else {
        line.End = std::string(1, Utf8[stop]);
      }
      pos = stop + line.End.size();
      if (!styleSeen) {
        result.LineEnd = line.End;
        styleSeen = true;
      }
    }
    result.Lines.push_back(std::move(line));
  }
  return result;
}

std::string JoinLines(const ProfileText& Text) {
  std::string out = Text.Bom ? kBom : "";
  for (const Line& line : Text.Lines) out += line.Text + line.End;
  return out;
}

// The section name when Text is a section header.
std::optional<std::string> SectionName(const std::string& Text) {
  std::string trimmed = Trim(Text, kProfileBlanks);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  std::size_t close = trimmed.find(']');
  // With "[" at position 0, "[ab]" closes at 3 and gives length 2. Without a "]" the name runs to
  // the end of the line, so "[ab" also gives "ab".
  std::size_t length = (close == std::string::npos ? trimmed.size() : close) - 1;
  return Trim(trimmed.substr(1, length), kProfileBlanks);
}

// Where the key of a "key=value" line ends, at its "=".
std::optional<std::size_t> KeyEquals(const std::string& Text) {
  std::string trimmed = Trim(Text, kProfileBlanks);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  // Searched in the untrimmed text, so that callers can cut the original line at this position.
  std::size_t equals = Text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return equals;
}

bool KeyMatches(const std::string& Text, const std::string& Key) {
  std::optional<std::size_t> equals = KeyEquals(Text);
  return equals && SameAsciiText(Trim(Text.substr(0, *equals), kProfileBlanks), Key);
}

// Position of the first line holding Key in a section named Section.
std::optional<std::size_t> FindKeyLine(const ProfileText& Text, const std::string& Section,
                                       const std::string& Key) {
  bool inSection = false;
  for (std::size_t i = 0; i < Text.Lines.size(); ++i) {
    const std::string& line = Text.Lines[i].Text;
    if (std::optional<std::string> name = SectionName(line)) {
      // Set anew at each header, so a later section of the same name is searched too when the
      // first lacks the key. Lines above the first header belong to no section.
      inSection = SameAsciiText(*name, Section);
    } else if (inSection && KeyMatches(line, Key)) {
      return i;
    }
  }
  return std::nullopt;
}

bool HasLineBreakOrNul(const std::string& Text) {
  // The explicit length 3 is needed because the NUL in the literal would otherwise end the set
  // early.
  return Text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// A name with blanks at its ends is refused because the reader compares trimmed names and would
// not find it again.
bool StorableName(const std::string& Name, const char* Forbidden) {
  return !Name.empty() && Trim(Name, kProfileBlanks) == Name && !HasLineBreakOrNul(Name) &&
         Name.find_first_of(Forbidden) == std::string::npos && IsValidUtf8(Name);
}

}  // namespace

std::string GetProfileString(const std::string& Section, const std::string& Key,
                             const std::string& Default, const std::string& Path,
                             std::size_t BufferSize) {
  if (BufferSize == 0) return std::string();
  // One byte is reserved as for a C string's terminator: a size of 2048 returns at most 2047
  // bytes.
  const std::size_t limit = BufferSize - 1;
  std::string bytes;
  if (ReadWholeFile(Path, bytes, true) != ReadResult::Read) {
    return CutAtCharBoundary(Default, limit);
  }
  ProfileText text = SplitLines(FileTextToUtf8(std::move(bytes)));
  std::optional<std::size_t> index = FindKeyLine(text, Section, Key);
  if (!index) return CutAtCharBoundary(Default, limit);
  const std::string& line = text.Lines[*index].Text;
  return CutAtCharBoundary(DecodeValue(line.substr(*KeyEquals(line) + 1)), limit);
}

bool WriteProfileString(const std::string& Section, const std::string& Key,
                        const std::string& Value, const std::string& Path) {
  // A key starting with "[" or ";" would be read back as a header or a comment. These checks
  // precede all file access.
  if (!StorableName(Section, "]") || !StorableName(Key, "=") || Key.front() == '[' ||
      Key.front() == ';' || HasLineBreakOrNul(Value) || !IsValidUtf8(Value)) {
    return false;
  }
  const std::string target = WriteTarget(Path);
  std::string bytes;
  struct stat info {};
  const ReadResult read = ReadWholeFile(target, bytes, true, nullptr, &info);
  // Going on with empty bytes after a failed read would replace the whole file with this one key.
  // A missing file does go on and starts empty.
  if (read == ReadResult::Failed) return false;

  ProfileText text = SplitLines(FileTextToUtf8(std::move(bytes)));
  std::vector<Line>& lines = text.Lines;
  const std::string encoded = EncodeValue(Value);

  if (std::optional<std::size_t> index = FindKeyLine(text, Section, Key)) {
    // Keep the line's own spelling of the key and its layout up to "=".
    std::string& line = lines[*index].Text;
    // Blanks after the old "=" go with the old value: "Key = old" becomes "Key =new".
    line = line.substr(0, *KeyEquals(line) + 1) + encoded;
  } else {
    // After the last key of the first such section, else after its header;
    // a missing section goes to the end.
    std::optional<std::size_t> after;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (std::optional<std::string> name = SectionName(lines[i].Text)) {
        // The next header ends the search, so a repeated section further down gets nothing.
        if (after) break;
        inSection = SameAsciiText(*name, Section);
        if (inSection) after = i;
      } else if (inSection && KeyEquals(lines[i].Text)) {
        // Comments and blank lines do not move the position, so those that trail the section stay
        // below the new key.
        after = i;
      }
    }
    std::vector<Line> added;
    if (!after) added.push_back({"[" + Section + "]", text.LineEnd});
    added.push_back({Key + "=" + encoded, text.LineEnd});
    std::size_t insertAt = after ? *after + 1 : lines.size();
    // Without this, adding b=2 after a last line a=1 with no line end would give "a=1b=2". In an
    // empty file insertAt is 0 and there is no line to complete.
    if (insertAt > 0 && lines[insertAt - 1].End.empty()) lines[insertAt - 1].End = text.LineEnd;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
  }
  return ReplaceFile(target, JoinLines(text), read == ReadResult::Read ? &info : nullptr, 0600) ==
         0;
}

}  // namespace platform
