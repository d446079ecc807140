/*
 * Loads template files into a global table of formats and expands one of them into source text.
 * LoadFormatTable splits each file into directives, which set a record's title, quote text and
 * separators, and body lines, which are stored as they stand. MakeSource finds a record by its
 * list index, repeats its "##F" and "##W" lines over the field entries, then puts in the table and
 * database names. Both work on the shared FormatTable, and MakeSource writes into its last record,
 * so calls must not overlap between threads.
 */
#include "UnitMkSql.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "NameCollation.h"
#include "TemplateReader.h"
#include "TextEncoding.h"
#include "UnitFile.h"

// Records 0 to 255 hold loaded templates; the one at 256 is where MakeSource builds its expanded
// lines.
TFormatRec FormatTable[257];
// Records below this count are complete, and MakeSource searches no others.
int32_t FormatCount = 0;

namespace {

constexpr int32_t kMaxFormats = 256;
constexpr int32_t kMaxLines = 1024;
constexpr int32_t kWorkRecord = 256;

const char kLimitMessage[] = "フォーマットテキストは256個までです。すんません。";
const char kClosingLine[] = "----------------------------------------------------------\r\n";

// ---- template lines ----

// A blank in template syntax is any byte from 0 to 32.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string_view TrimStart(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

void UpperAscii(std::string& s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void ResetRecord(TFormatRec& r) {
  // No list entry yet; LoadFormatTable sets the index from AddEntry. Line texts of an earlier load
  // stay in place, and LineCount alone tells which are valid.
  r.ListIndex = -1;
  r.Title.clear();
  r.TextQ.clear();
  r.AutoQuo = true;
  r.Dummy.clear();
  r.FieldSep.clear();
  r.WhereSep.clear();
  r.LineCount = 0;
}

// Back to the state of program start, for records a reload no longer uses.
void EmptyRecord(TFormatRec& r) {
  r.ListIndex = 0;
  r.Title.clear();
  r.TextQ.clear();
  r.AutoQuo = false;
  r.Dummy.clear();
  r.FieldSep.clear();
  r.WhereSep.clear();
  for (int32_t k = 0; k < r.LineCount; ++k) r.Lines[k].clear();
  r.LineCount = 0;
}

void ApplyDirective(TFormatRec& r, const std::string& Key, const std::string& Value) {
  if (Key == "#TITLE") {
    r.Title = Value;
  } else if (Key == "#TEXTQ") {
    r.TextQ = Value;
  } else if (Key == "#AUTOQUO") {
    std::string_view v = TrimEnd(TrimStart(Value));
    // The comparison is exact after trimming: "on" or an empty value turns it off.
    r.AutoQuo = v == "ON";
  } else if (Key == "#DUMMY") {
    r.Dummy = Value;
  } else if (Key == "#FIELDSEP") {
    // The value "," becomes ", ". A template without this directive keeps a wholly empty
    // separator.
    r.FieldSep = Value + " ";
  } else if (Key == "#WHERESEP") {
    r.WhereSep = Value + " ";
  }
}

// Reads one template into r; returns how many body lines did not fit.
int64_t ReadTemplate(const std::string& Path, TFormatRec& r) {
  const std::string text = platform::ReadTemplateText(Path);
  platform::TemplateLineReader reader(text);
  std::string line;
  std::string key;
  std::string value;
  int64_t dropped = 0;
  std::string_view view;
  while (reader.Next(view)) {
    // A single "#" marks a directive, and such a line never reaches the body, even when it has no
    // "=". Two of them start a body line, with a prefix such as "##F" or a placeholder such as
    // "###FIELD#".
    if (!view.empty() && view.front() == '#' && !(view.size() >= 2 && view[1] == '#')) {
      line.assign(view.data(), view.size());
      if (ParseFormatLine(line, key, value) == 1) ApplyDirective(r, key, value);
      continue;
    }
    if (r.LineCount < kMaxLines) {
      r.Lines[r.LineCount].assign(view.data(), view.size());
      ++r.LineCount;
    } else {
      ++dropped;
    }
  }
  return dropped;
}

// ---- expansion ----

// Replaces every occurrence of From in Text by To, scanning left to right and
// never rescanning what was put in. Scratch keeps its capacity between calls.
void ReplaceAll(std::string& Text, std::string_view From, std::string_view To,
                std::string& Scratch) {
  // From must not be empty: it would match again at the same position, and the loop would not end.
  std::string::size_type hit = Text.find(From.data(), 0, From.size());
  if (hit == std::string::npos) return;
  Scratch.clear();
  std::string::size_type from = 0;
  do {
    Scratch.append(Text, from, hit - from);
    Scratch.append(To.data(), To.size());
    from = hit + From.size();
    hit = Text.find(From.data(), from, From.size());
  } while (hit != std::string::npos);
  Scratch.append(Text, from, std::string::npos);
  Text.swap(Scratch);
}

// Removes the first "WHERE", in any mix of letter case.
void RemoveFirstWhere(std::string& Text) {
  static const char kUpper[] = "WHERE";
  // Written as a sum because Text.size() - 5 would wrap round for a text shorter than five bytes.
  for (std::size_t i = 0; i + 5 <= Text.size(); ++i) {
    std::size_t k = 0;
    while (k < 5) {
      char c = Text[i + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != kUpper[k]) break;
      ++k;
    }
    if (k == 5) {
      Text.erase(i, 5);
      return;
    }
  }
}

bool StartsWith(std::string_view Text, std::string_view Prefix) {
  return Text.size() >= Prefix.size() &&
         std::memcmp(Text.data(), Prefix.data(), Prefix.size()) == 0;
}

bool Contains(std::string_view Text, std::string_view Part) {
  return Text.find(Part) != std::string_view::npos;
}

enum class Pass { Field, Where };

// Where the automatic separator goes, decided once per body line.
enum class SeparatorOn { Nothing, FieldName, DummyText };

struct Scratch {
  // One set serves a whole MakeSource call, so the strings keep their capacity from one repetition
  // to the next.
  std::string copy, spare, name, dummy;
};

// The repetitions of one field or where line (without its prefix) over
// Entries, joined by CR LF, into Out.
void Expand(const TFormatRec& F, std::string_view Line, Pass ThePass, SeparatorOn On,
            const std::vector<std::string>& Entries, std::string& Out, Scratch& S) {
  Out.clear();
  const std::size_t n = Entries.size();
  const std::string& sep = ThePass == Pass::Field ? F.FieldSep : F.WhereSep;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& entry = Entries[i];
    // The first character of an entry is its marker, not part of the name: "*ID" gives the name
    // "ID" with quotes, " ID" the same name without.
    const bool quoted = !entry.empty() && entry.front() == '*';
    const std::string_view quote = quoted ? std::string_view(F.TextQ) : std::string_view();
    // Starting at 1 in an empty string would throw, hence the 0.
    S.name.assign(entry, entry.empty() ? 0 : 1, std::string::npos);
    S.dummy.assign(quote.data(), quote.size());
    S.dummy += F.Dummy;
    S.dummy.append(quote.data(), quote.size());
    char indexText[24];
    const auto index = std::to_chars(indexText, indexText + sizeof indexText, i + 1);
    const std::string_view indexView(indexText, static_cast<std::size_t>(index.ptr - indexText));

    // Field lines separate every repetition but the last one, where lines
    // every one but the first.
    const bool separated = ThePass == Pass::Field ? i + 1 < n : i > 0;
    // With FieldSep ", ", TextQ "'" and Dummy "x", two quoted entries on a field line that takes
    // the separator on its dummy give "'x', " and "'x'". On a where line with WhereSep "AND " and
    // the separator on the name, a second entry "*ID" gives "AND ID".
    if (F.AutoQuo && separated) {
      std::string& target = On == SeparatorOn::FieldName ? S.name : S.dummy;
      if (On != SeparatorOn::Nothing) {
        if (ThePass == Pass::Field) {
          target += sep;
        } else {
          target.insert(0, sep);
        }
      }
    }

    S.copy.assign(Line.data(), Line.size());
    // Done before any name goes in, so that a field name containing "where" stays whole. The line
    // "WHERE ###FIELD#" keeps its keyword in the first repetition and loses it in the later ones.
    if (ThePass == Pass::Where && i > 0) RemoveFirstWhere(S.copy);
    // The order matters: a Dummy of ":p###INDEX#" goes in before the index does, so its own
    // placeholder is filled too, giving ":p1", then ":p2".
    ReplaceAll(S.copy, "###FIELD#", S.name, S.spare);
    ReplaceAll(S.copy, "###DUMMY#", S.dummy, S.spare);
    ReplaceAll(S.copy, "###INDEX#", indexView, S.spare);
    ReplaceAll(S.copy, "###Q#", quote, S.spare);
    // Unlike the automatic separator, this one does not depend on AutoQuo.
    ReplaceAll(S.copy, "###C#", separated ? std::string_view(sep) : std::string_view(), S.spare);

    Out += S.copy;
    if (i + 1 < n) Out += "\r\n";
  }
}

SeparatorOn SeparatorFor(std::string_view StoredLine, Pass ThePass) {
  const bool hasField = Contains(StoredLine, "###FIELD#");
  const bool hasDummy = Contains(StoredLine, "###DUMMY#");
  // A field repetition should end in its separator and a where repetition begin with it. In
  // "###FIELD# = ###DUMMY#" that means after the dummy or before the name.
  if (hasField && hasDummy) {
    return ThePass == Pass::Field ? SeparatorOn::DummyText : SeparatorOn::FieldName;
  }
  if (hasField) return SeparatorOn::FieldName;
  if (hasDummy) return SeparatorOn::DummyText;
  return SeparatorOn::Nothing;
}

}  // namespace

int32_t ParseFormatLine(const std::string& Line, std::string& Key, std::string& Value) {
  Key.clear();
  Value.clear();
  if (Line.size() >= 2 && Line[0] == '#' && Line[1] == '#') return 2;
  if (Line.empty() || Line[0] != '#') return -1;
  // The first "=" splits, so a value may hold more of them. The line "#fieldsep = ," gives the key
  // "#FIELDSEP" and the value ","; blanks at the end of a value are kept.
  const std::string::size_type equals = Line.find('=');
  if (equals == std::string::npos) return -1;
  const std::string_view whole(Line);
  const std::string_view name = TrimEnd(TrimStart(whole.substr(0, equals)));
  Key.assign(name.data(), name.size());
  UpperAscii(Key);
  const std::string_view value = TrimStart(whole.substr(equals + 1));
  Value.assign(value.data(), value.size());
  return 1;
}

void LoadFormatTable(const std::string& FolderPath,
                     const std::function<int32_t(const std::string& Title)>& AddEntry,
                     const std::function<void(const std::string& Text)>& ShowMessage) {
  // Records that an earlier load filled and this one does not reach are
  // emptied, also when a template error ends the load.
  struct EmptyUnused {
    int32_t previousCount;
    // Runs on each way out, when FormatCount holds the number of records this load finished.
    ~EmptyUnused() {
      for (int32_t k = FormatCount; k < previousCount && k < kMaxFormats; ++k) {
        EmptyRecord(FormatTable[k]);
      }
    }
  } emptyUnused{FormatCount};

  std::vector<std::string> names;
  ListFiles(FolderPath + "*.txt", &names);
  // emptyUnused took the old count above, so this reset must stay after it.
  FormatCount = 0;
  if (names.empty()) return;
  platform::SortNames(names);

  for (std::size_t i = 0; i < names.size(); ++i) {
    // Stops at the 257th name, since the next record is the work record of MakeSource.
    if (i >= static_cast<std::size_t>(kMaxFormats)) {
      ShowMessage(kLimitMessage);
      return;
    }
    const std::string& name = names[i];
    TFormatRec& r = FormatTable[FormatCount];
    ResetRecord(r);
    // The record may be half filled when reading fails; it is not counted.
    emptyUnused.previousCount = std::max(emptyUnused.previousCount, FormatCount + 1);
    const int64_t dropped = ReadTemplate(FolderPath + name, r);
    // File names are shown as UTF-8 even when they came from the original
    // platform in code page 932.
    const std::string shownName = platform::FileTextToUtf8(name);
    if (r.Title.empty()) r.Title = shownName;
    // MakeSource later finds the record by this number, so AddEntry must return the position that
    // callers will ask for.
    r.ListIndex = AddEntry(r.Title);
    // Counted last, so a throw from ReadTemplate or AddEntry leaves the record outside the count,
    // for emptyUnused to clear.
    ++FormatCount;
    if (dropped > 0) {
      ShowMessage(shownName + ": 本文が1024行を超えたため、1025行目以降の" +
                  std::to_string(dropped) + "行は読み込みませんでした。");
    }
  }
}

void MakeSource(const std::vector<std::string>& OutputFields,
                const std::vector<std::string>& WhereFields, const std::string& DatabaseName,
                const std::string& TableName, int32_t ListIndex, std::string& SourceText) {
  const TFormatRec* found = nullptr;
  for (int32_t p = 0; p < FormatCount; ++p) {
    // The search runs on after a hit: if two records share an index, the later one is used.
    if (FormatTable[p].ListIndex == ListIndex) found = &FormatTable[p];
  }
  // SourceText keeps its content when nothing matches.
  if (found == nullptr) return;
  const TFormatRec& F = *found;
  TFormatRec& W = FormatTable[kWorkRecord];

  Scratch scratch;
  W.LineCount = F.LineCount;
  for (int32_t k = 0; k < F.LineCount; ++k) {
    const std::string& stored = F.Lines[k];
    std::string_view rest(stored);
    // A line may carry both prefixes: with "##F##W" both are removed and the where expansion is
    // used.
    bool fieldLine = StartsWith(rest, "##F");
    if (fieldLine) rest.remove_prefix(3);
    const bool whereLine = StartsWith(rest, "##W");
    if (whereLine) {
      // A where expansion replaces a field expansion of the same line, so
      // only the where expansion is built.
      rest.remove_prefix(3);
      // SeparatorFor gets the stored line and Expand the one without prefixes. With no entries the
      // expansion is empty, but the line still gets its CR LF below, which leaves a blank line.
      Expand(F, rest, Pass::Where, SeparatorFor(stored, Pass::Where), WhereFields, W.Lines[k],
             scratch);
    } else if (fieldLine) {
      Expand(F, rest, Pass::Field, SeparatorFor(stored, Pass::Field), OutputFields, W.Lines[k],
             scratch);
    } else {
      W.Lines[k] = stored;
    }
  }

  std::string text;
  std::size_t size = sizeof kClosingLine;
  for (int32_t k = 0; k < W.LineCount; ++k) size += W.Lines[k].size() + 2;
  // The extra eighth leaves room for names longer than their placeholders; if it is too little,
  // the string just grows.
  text.reserve(size + size / 8);
  std::string line;
  for (int32_t k = 0; k < W.LineCount; ++k) {
    const std::string& expanded = W.Lines[k];
    // Without "###TABLE#" no replacement can bring in "###DATABASE#".
    if (!Contains(expanded, "###TABLE#") && !Contains(expanded, "###DATABASE#")) {
      text += expanded;
    } else {
      line = expanded;
      ReplaceAll(line, "###TABLE#", TableName, scratch.spare);
      ReplaceAll(line, "###DATABASE#", DatabaseName, scratch.spare);
      text += line;
    }
    text += "\r\n";
  }
  // Added even when the template has no body lines, so a format that was found never gives an
  // empty text.
  text += kClosingLine;
  SourceText = std::move(text);
}
