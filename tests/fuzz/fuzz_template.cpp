// SPDX-License-Identifier: Apache-2.0
// A template file read, loaded and expanded. The input is the whole file; the
// reader stops at its first byte 26, and what follows that byte gives the
// expansion's arguments, each part ended by a further byte 26: the output
// entries and the where entries (each cut at LF), the table name, the
// database name, the facts of the fields (a byte each, output fields first;
// see FactsOf) and the table's schema. The loaded record is checked against the line rules written
// plainly here, and the expansion against the step-by-step reference.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "MakeSourceReference.h"
#include "TextEncoding.h"
#include "UnitMkSql.h"

namespace {

using Lines = std::vector<std::string>;

constexpr std::size_t kMaxEntries = 64;

struct Expected {
  std::string Title, TextQ, Dummy, FieldSep, WhereSep;
  std::string NullWrap;  // as the last "#NULLWRAP" line gives it
  bool AutoQuo = true;
  Lines Body;        // every body line, also those beyond the record
  Lines Directives;  // lines beginning with a single "#"
};

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string Trim(std::string s, bool End) {
  std::size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  s.erase(0, b);
  while (End && !s.empty() && IsBlank(s.back())) s.pop_back();
  return s;
}

// The lines of a text: with a CR anywhere, CR LF and a lone CR end lines;
// without one, LF does.
Lines CutIntoLines(const std::string& Text) {
  Lines lines;
  const bool windows = Text.find('\r') != std::string::npos;
  std::string line;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == (windows ? '\r' : '\n')) {
      lines.push_back(line);
      line.clear();
      if (windows && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

Expected ReadByTheRules(const std::string& File) {
  Expected e;
  std::string text = platform::FileTextToUtf8(File.substr(0, File.find('\x1a')));
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // a byte order mark is no text
  for (const std::string& line : CutIntoLines(text)) {
    if (line.empty() || line[0] != '#' || (line.size() >= 2 && line[1] == '#')) {
      e.Body.push_back(line);
      continue;
    }
    e.Directives.push_back(line);
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string name = Trim(line.substr(0, equals), true);
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const std::string value = Trim(line.substr(equals + 1), false);
    if (name == "#TITLE") e.Title = value;
    if (name == "#TEXTQ") e.TextQ = value;
    if (name == "#AUTOQUO") e.AutoQuo = Trim(value, true) == "ON";
    if (name == "#DUMMY") e.Dummy = value;
    if (name == "#FIELDSEP") e.FieldSep = value + " ";
    if (name == "#WHERESEP") e.WhereSep = value + " ";
    if (name == "#NULLWRAP") e.NullWrap = value;
  }
  return e;
}

Lines Entries(const std::string& Part, const Lines& Otherwise, bool Given) {
  if (!Given) return Otherwise;
  Lines entries = fuzz::Split(Part, '\n');
  if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
  return entries;
}

// The facts of a field from one byte: bit 0 key, 1 auto-increment, 2 takes
// no NULL, 3 a size, 7 a sample; bits 4 to 7 the class, bits 2 and 3 the type
// name.
TFieldFacts FactsOf(unsigned char Byte) {
  static const char* const kTypes[] = {"int4", "varchar", "x#", ""};
  TFieldFacts f;
  f.Key = (Byte & 1) != 0;
  f.AutoIncrement = (Byte & 2) != 0;
  f.Nullable = (Byte & 4) == 0;
  f.SizeText = (Byte & 8) != 0 ? "40" : "";
  f.Class = static_cast<TFieldClass>((Byte >> 4) % 11);
  f.TypeName = kTypes[(Byte >> 2) & 3];
  f.Sample = (Byte & 0x80) != 0 ? "0" : "";
  return f;
}

void CheckParseFormatLine(const std::string& Line) {
  std::string key = "x";
  std::string value = "y";
  const int32_t kind = ParseFormatLine(Line, key, value);
  const std::size_t equals = Line.find('=');
  const int32_t expected = Line.size() >= 2 && Line[1] == '#' ? 2
                           : equals == std::string::npos      ? -1
                                                              : 1;
  FUZZ_CHECK(kind == expected, "ParseFormatLine kind of " + fuzz::Shown(Line));
  if (kind != 1) {
    FUZZ_CHECK(key.empty() && value.empty(), "key and value emptied for " + fuzz::Shown(Line));
    return;
  }
  std::string name = Trim(Line.substr(0, equals), true);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  FUZZ_CHECK(key == name && value == Trim(Line.substr(equals + 1), false),
             "ParseFormatLine key and value of " + fuzz::Shown(Line));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RecordMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  const std::string input(reinterpret_cast<const char*>(Data), Size);
  static const std::string folder = [] {
    const std::string path = fuzz::Folder() + "/format/";
    std::filesystem::create_directory(path);
    return path;
  }();
  fuzz::WriteFile(folder + "t.txt", input);

  fuzz::Messages().clear();
  Lines titles;
  LoadFormatTable(
      folder,
      [&](const std::string& Title) {
        titles.push_back(Title);
        return static_cast<int32_t>(titles.size() - 1);
      },
      [](const std::string& Text) { fuzz::Messages().push_back(Text); });

  const Expected e = ReadByTheRules(input);
  const TFormatRec& f = FormatTable[0];
  FUZZ_CHECK(FormatCount == 1 && titles.size() == 1 && f.ListIndex == 0, "one format loaded");
  FUZZ_CHECK(f.Title == (e.Title.empty() ? "t.txt" : e.Title), "Title " + fuzz::Shown(f.Title));
  FUZZ_CHECK(titles[0] == f.Title, "the entry shows the title");
  FUZZ_CHECK(f.TextQ == e.TextQ && f.Dummy == e.Dummy && f.FieldSep == e.FieldSep &&
                 f.WhereSep == e.WhereSep && f.AutoQuo == e.AutoQuo,
             "directive values");
  // A #NULLWRAP without "%" sets nothing.
  FUZZ_CHECK(f.NullWrap == (e.NullWrap.find('%') == std::string::npos ? "" : e.NullWrap),
             "NullWrap " + fuzz::Shown(f.NullWrap));
  const std::size_t kept = std::min<std::size_t>(e.Body.size(), 1024);
  FUZZ_CHECK(f.LineCount == static_cast<int32_t>(kept),
             "LineCount " + std::to_string(f.LineCount) + ", expected " + std::to_string(kept));
  for (std::size_t k = 0; k < kept; ++k) {
    FUZZ_CHECK(f.Lines[k] == e.Body[k], "body line " + std::to_string(k) + ": " +
                                            fuzz::Shown(f.Lines[k]) + ", expected " +
                                            fuzz::Shown(e.Body[k]));
  }
  FUZZ_CHECK(fuzz::Messages().size() == (e.Body.size() > 1024 ? 1u : 0u),
             "a message only for body lines beyond the record");
  for (const std::string& line : e.Directives) CheckParseFormatLine(line);

  // The arguments after the first byte 26.
  const std::size_t eof = input.find('\x1a');
  const Lines args =
      eof == std::string::npos ? Lines() : fuzz::Split(input.substr(eof + 1), '\x1a');
  const Lines output = Entries(args.size() > 0 ? args[0] : "", {"*NAME", " AGE"}, args.size() > 0);
  const Lines where = Entries(args.size() > 1 ? args[1] : "", {"*CODE", " NO"}, args.size() > 1);
  const std::string table = args.size() > 2 ? args[2] : "T1";
  const std::string database = args.size() > 3 ? args[3] : "DB1";

  // With facts or a schema, the inputs of a run.
  TRunInputs run;
  run.OutputFields = output;
  run.WhereFields = where;
  run.DatabaseName = database;
  run.TableName = table;
  run.BareTableName = table;
  if (args.size() > 4) {
    const std::string& bytes = args[4];
    for (std::size_t i = 0; i < bytes.size() && i < output.size() + where.size(); ++i) {
      (i < output.size() ? run.OutputFacts : run.WhereFacts)
          .push_back(FactsOf(static_cast<unsigned char>(bytes[i])));
    }
  }
  if (args.size() > 5 && !args[5].empty()) {
    run.SchemaName = args[5];
    run.TableName = args[5] + "." + table;
  }

  const Lines before(f.Lines, f.Lines + f.LineCount);
  std::string source = "unchanged";
  MakeSource(output, where, database, table, 1, source);
  FUZZ_CHECK(source == "unchanged", "no format at position 1");
  if (args.size() > 4) {
    MakeSource(run, 0, source);
  } else {
    MakeSource(output, where, database, table, 0, source);
  }
  const std::string expected = make_source_reference::MakeSource(f, run, e.NullWrap);
  if (source != expected) {
    std::string lines;
    for (int32_t k = 0; k < f.LineCount; ++k) {
      lines += "\n  " + fuzz::Shown(f.Lines[k]) +
               (ExpandsStepByStep(f, f.Lines[k]) ? " (step by step)" : " (placeholders once)");
    }
    fuzz::Fail("the expansion differs from the step-by-step rules\nlines:" + lines +
               "\ngot:      " + fuzz::Shown(source) + "\nexpected: " + fuzz::Shown(expected));
  }
  FUZZ_CHECK(FormatTable[256].LineCount == f.LineCount, "work record LineCount");
  FUZZ_CHECK(Lines(f.Lines, f.Lines + f.LineCount) == before, "the loaded format stays untouched");
  return 0;
}
