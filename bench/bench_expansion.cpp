// SPDX-License-Identifier: Apache-2.0
// Speed of the template catalogue and the expansion.
//
// Expansion: every shipped format for tables of 400, 800 and 1,600 fields
// (all of them output fields, 4 where fields). Each run also times the floor,
// appending the same output lines to one reserved string, and reports
// floor_ratio = expansion time / floor time. The goal is a ratio within 10
// and a cost that grows linearly with the number of fields (the BigO rows).
// step_lines counts the format's lines that go step by step.
//
// Loading: 256 templates of 1,024 lines each, against reading the same files'
// bytes into memory (floor_ratio, goal within 4), once with CR LF line ends and
// once with LF line ends, where the whole text is searched for a CR first.
//
// Facts: each shipped format that uses a field's facts (###MAPTYPE#,
// ###SAMPLE#), and two templates that use all of them (a table definition
// with ###TYPE#, ###SIZE#, ###NULL#, ###KEY#; accessors with ###CAMEL#,
// ###PASCAL#, ###MAPTYPE#), at 1,600 fields of mixed types, against the same
// template as it could be written before (each of those placeholders replaced
// by a fixed text, ###SAMPLE# by ###DUMMY#, a name case by ###PARAM#) expanded
// without facts, in the same run: today_ratio, goal within 1.2.
//
// Conditions: templates of 1,600 fields of those types with a condition on
// every field line ("[!AUTO]", "[!NATIVE !AUTO]", "[INTEGER|TEXT|...]"), against
// the same template without the conditions, in the same run: plain_ratio,
// goal within 1.3. "every_field": conditions that every field meets, so both
// write the same text; "mixed": the key, non-key, nullable and first-date
// lines of an entity and an UPSERT, which write fewer lines than the plain
// form; "block": the lines of a "##F[!KEY]{ ... ##}" block with a "##[NULL]"
// line, against the same lines as field lines of their own.
//
// Jinja2: the shipped 01_insert and 03_update at 1,600 fields, against Jinja2
// 3.1 (Debian's python3-jinja2, in /usr/bin/python3 or SORVANE_BENCH_PYTHON)
// rendering two templates that write the same text (the benchmark checks it
// byte for byte), in one Python process started beside it and told over a
// pipe to render a block at a time, timed in Python around the renders only;
// blocks of both alternate. jinja_ratio = Jinja2's time / Sorvane's, goal at
// least 40.
//
// The shipped formats are taken from SORVANE_FORMAT_DIR, else from the format
// folder that the build puts beside the programs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ChildProcess.h"
#include "FieldFacts.h"
#include "NameCollation.h"
#include "NameQuoting.h"
#include "UnitFile.h"
#include "UnitMkSql.h"

namespace {

using bench::InterleavedRatio;

// Expansion and load runs are short: blocks of about two milliseconds.
constexpr double kBlockSeconds = 0.002;

std::string FormatFolder() {
  if (const char* dir = std::getenv("SORVANE_FORMAT_DIR")) {
    std::string folder = dir;
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
  }
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  return (exe.parent_path().parent_path() / "format").string() + "/";
}

void LoadOrThrow(const std::string& Folder) {
  int32_t entries = 0;
  LoadFormatTable(
      Folder, [&](const std::string&) { return entries++; },
      [](const std::string& Text) { throw std::runtime_error("unexpected message: " + Text); });
}

std::vector<std::string> Fields(int64_t Count) {
  std::vector<std::string> fields;
  for (int64_t i = 0; i < Count; ++i) {
    // Every third field is quoted, names of realistic length.
    fields.push_back((i % 3 == 0 ? "*" : " ") + std::string("FIELD_NAME_") + std::to_string(i));
  }
  return fields;
}

const std::vector<std::string> kWhere = {"*CUST_CODE", " BRANCH_NO", "*REGION", " SEQ_NO"};

// The inputs of a run over Output and kWhere of CUSTOMER_TABLE in
// SALES_DATABASE, with the standard's name rules.
TRunInputs Inputs(std::vector<std::string> Output, std::vector<TFieldFacts> OutputFacts = {},
                  std::vector<TFieldFacts> WhereFacts = {}) {
  TRunInputs inputs;
  inputs.OutputFields = std::move(Output);
  inputs.WhereFields = kWhere;
  inputs.OutputFacts = std::move(OutputFacts);
  inputs.WhereFacts = std::move(WhereFacts);
  inputs.DatabaseName = "SALES_DATABASE";
  inputs.TableName = "CUSTOMER_TABLE";
  return inputs;
}

std::vector<std::string> SplitCrLf(const std::string& Text) {
  std::vector<std::string> lines;
  std::string::size_type from = 0;
  for (std::string::size_type end; (end = Text.find("\r\n", from)) != std::string::npos;
       from = end + 2) {
    lines.push_back(Text.substr(from, end - from));
  }
  return lines;
}

std::string ShippedFolder;

void BM_Expand(benchmark::State& state, int32_t ListIndex) {
  // The load benchmark replaces the catalogue, so each run loads the shipped
  // formats again.
  LoadOrThrow(ShippedFolder);
  const TRunInputs inputs = Inputs(Fields(state.range(0)));
  // One scratch for every expansion, as a generation run's expansions share
  // one.
  TExpansionScratch scratch;
  std::string source;
  MakeSource(inputs, ListIndex, source, scratch);
  const std::vector<std::string> lines = SplitCrLf(source);

  for (auto _ : state) {
    MakeSource(inputs, ListIndex, source, scratch);
    benchmark::DoNotOptimize(source.data());
    benchmark::ClobberMemory();
  }

  // The floor: the same output lines appended to one reserved string.
  std::string floorText;
  floorText.reserve(source.size());
  const double ratio = InterleavedRatio(
      [&] {
        MakeSource(inputs, ListIndex, source, scratch);
        benchmark::DoNotOptimize(source.data());
        benchmark::ClobberMemory();
      },
      [&] {
        floorText.clear();
        for (const std::string& line : lines) {
          floorText += line;
          floorText += "\r\n";
        }
        benchmark::DoNotOptimize(floorText.data());
        benchmark::ClobberMemory();
      },
      0.2, kBlockSeconds);
  if (floorText.size() != source.size()) state.SkipWithError("floor text differs");

  // Lines that go step by step rather than from their placeholders found
  // once; 0 for every shipped format.
  const TFormatRec& format = FormatTable[ListIndex];
  int32_t stepLines = 0;
  for (int32_t k = 0; k < format.LineCount; ++k) {
    if (ExpandsStepByStep(format, format.Lines[k])) ++stepLines;
  }

  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
  state.SetComplexityN(state.range(0));
  state.counters["step_lines"] = stepLines;
  state.counters["floor_ratio"] = ratio;
  state.counters["out_bytes"] = static_cast<double>(source.size());
}

// 256 templates of 1,024 lines: a few directives, field, where and plain lines,
// each line ended by LineEnd.
class LoadFixture {
public:
  explicit LoadFixture(const std::string& LineEnd) {
    char pattern[] = "/tmp/sorvane-bench.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = std::string(pattern) + "/";
    for (int t = 0; t < 256; ++t) {
      char name[32];
      std::snprintf(name, sizeof name, "format_%03d.txt", t);
      const std::vector<std::string> head = {"# generated template for the load benchmark",
                                             "#TITLE=テンプレート" + std::to_string(t),
                                             "#TEXTQ='",
                                             "#DUMMY=0",
                                             "#AUTOQUO=ON",
                                             "#FIELDSEP=,",
                                             "#WHERESEP=AND"};
      std::string text;
      for (const std::string& line : head) text += line + LineEnd;
      for (int k = 7; k < 1024; ++k) {
        switch (k % 4) {
          case 0:
            text += "##F    ###FIELD# = ###DUMMY#" + LineEnd;
            break;
          case 1:
            text += "##WWHERE ###FIELD# = ###DUMMY#" + LineEnd;
            break;
          case 2:
            text += "SELECT * FROM ###TABLE# -- line " + std::to_string(k) + LineEnd;
            break;
          default:
            text += "    -- 日本語のコメント行です " + std::to_string(k) + LineEnd;
            break;
        }
      }
      std::ofstream(folder_ + name, std::ios::binary) << text;
      paths_.push_back(folder_ + name);
    }
  }
  ~LoadFixture() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  const std::string& Folder() const { return folder_; }
  const std::vector<std::string>& Paths() const { return paths_; }

private:
  std::string folder_;
  std::vector<std::string> paths_;
};

std::string ReadWhole(const std::string& Path) {
  const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + Path);
  struct stat info {};
  ::fstat(fd, &info);
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t used = 0;
  while (used < bytes.size()) {
    const ssize_t got = ::read(fd, &bytes[used], bytes.size() - used);
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(used);
  return bytes;
}

void BM_Load(benchmark::State& state, const LoadFixture* Fixture) {
  // The first load allocates the catalogue's strings; later loads reuse them.
  const double firstSeconds = bench::Seconds([&] { LoadOrThrow(Fixture->Folder()); });
  for (auto _ : state) {
    LoadOrThrow(Fixture->Folder());
    benchmark::ClobberMemory();
  }
  if (FormatCount != 256 || FormatTable[255].LineCount != 1017) {
    state.SkipWithError("the templates did not load");
  }

  // The floor: the same files' bytes read into memory.
  int64_t bytes = 0;
  const double ratio = InterleavedRatio(
      [&] {
        LoadOrThrow(Fixture->Folder());
        benchmark::ClobberMemory();
      },
      [&] {
        bytes = 0;
        for (const std::string& path : Fixture->Paths()) {
          std::string data = ReadWhole(path);
          bytes += static_cast<int64_t>(data.size());
          benchmark::DoNotOptimize(data.data());
        }
      },
      1.0, kBlockSeconds);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["floor_ratio"] = ratio;
  state.counters["first_load_ms"] = firstSeconds * 1000;
}

// ---------------------------------------------------------------------------
// Facts.

const char* const kFactPlaceholders[] = {"###TYPE#",  "###SIZE#",   "###NULL#",    "###KEY#",
                                         "###CAMEL#", "###PASCAL#", "###MAPTYPE#", "###SAMPLE#"};

// The text a template could write before facts: what each placeholder of
// facts becomes.
const std::pair<const char*, const char*> kToday[] = {
    {"###TYPE#", "varchar"},     {"###SIZE#", "40"},
    {"###NULL#", "NULL"},        {"###KEY#", ""},
    {"###CAMEL#", "###PARAM#"},  {"###PASCAL#", "###PARAM#"},
    {"###MAPTYPE#", "QVariant"}, {"###SAMPLE#", "###DUMMY#"},
};

void ReplaceEvery(std::string& Text, const std::string& From, const std::string& To) {
  for (std::size_t at = Text.find(From); at != std::string::npos;
       at = Text.find(From, at + To.size())) {
    Text.replace(at, From.size(), To);
  }
}

// Templates beyond the shipped ones that use every placeholder of facts.
const std::pair<const char*, const char*> kFactTemplates[] = {
    {"90_table_definition.txt",
     "#TITLE=table definition\r\n#AUTOQUO=OFF\r\n#FIELDSEP=,\r\n#NAMEQUOTE=ON\r\n"
     "CREATE TABLE ###TABLE# (\r\n##F    ###FIELD# ###TYPE#(###SIZE#) ###NULL# ###KEY####C#\r\n"
     ");\r\n"},
    {"91_accessors.txt",
     "#TITLE=accessors\r\n#LANGUAGE=JAVA\r\n#TYPE.INTEGER=long\r\n#TYPENULL.INTEGER=Long\r\n"
     "#TYPE.TEXT=String\r\n#TYPE.TIMESTAMP=java.sql.Timestamp\r\n#TYPE.*=Object\r\n"
     "##Fprivate ###MAPTYPE# ###CAMEL#;\r\n"
     "##Fpublic ###MAPTYPE# get###PASCAL#() { return ###CAMEL#; }\r\n"},
};

// A folder of each template that uses facts, as "<name>" and beside it as it
// could be written before, "<name>.today.txt".
class FactsFixture {
public:
  explicit FactsFixture(const std::string& Shipped) {
    char pattern[] = "/tmp/sorvane-bench.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = std::string(pattern) + "/";
    std::vector<std::pair<std::string, std::string>> templates;
    std::vector<std::string> names;
    ListFiles(Shipped + "*.txt", &names);
    platform::SortNames(names);
    for (const std::string& name : names) {
      const std::string text = ReadWhole(Shipped + name);
      if (std::any_of(std::begin(kFactPlaceholders), std::end(kFactPlaceholders),
                      [&](const char* P) { return text.find(P) != std::string::npos; })) {
        templates.emplace_back(name, text);
      }
    }
    for (const auto& [name, text] : kFactTemplates) templates.emplace_back(name, text);
    for (const auto& [name, text] : templates) {
      std::string today = text;
      for (const auto& [from, to] : kToday) ReplaceEvery(today, from, to);
      std::ofstream(folder_ + name, std::ios::binary) << text;
      std::ofstream(folder_ + name + ".today.txt", std::ios::binary) << today;
      names_.push_back(name);
    }
  }
  ~FactsFixture() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  const std::string& Folder() const { return folder_; }
  const std::vector<std::string>& Names() const { return names_; }

private:
  std::string folder_;
  std::vector<std::string> names_;
};

// Facts of Count fields, the types of a real table in turn: a key, text,
// numbers, dates, binary, nullable and not.
std::vector<TFieldFacts> FactsOfFields(int64_t Count) {
  struct Kind {
    const char* Type;
    TFieldClass Class;
    const char* Size;
    const char* Sample;
  };
  const Kind kinds[] = {
      {"int4", TFieldClass::Integer, "", "0"},
      {"varchar", TFieldClass::Text, "40", ""},
      {"numeric", TFieldClass::Decimal, "12,3", "0"},
      {"timestamp", TFieldClass::Timestamp, "", "'2000-01-01 00:00:00'"},
      {"bool", TFieldClass::Boolean, "", "FALSE"},
      {"date", TFieldClass::Date, "", "'2000-01-01'"},
      {"bytea", TFieldClass::Binary, "", "'\\x00'"},
      {"uuid", TFieldClass::Other, "", "'00000000-0000-0000-0000-000000000000'"},
  };
  std::vector<TFieldFacts> facts;
  for (int64_t i = 0; i < Count; ++i) {
    const Kind& kind = kinds[static_cast<std::size_t>(i) % std::size(kinds)];
    TFieldFacts f;
    f.TypeName = kind.Type;
    f.Class = kind.Class;
    f.SizeText = kind.Size;
    f.Sample = kind.Sample;
    f.Nullable = i % 2 == 0;
    f.Key = i == 0;
    facts.push_back(std::move(f));
  }
  return facts;
}

void BM_Facts(benchmark::State& state, const FactsFixture* Fixture, std::string Name) {
  LoadOrThrow(Fixture->Folder());
  const std::vector<std::string> files = FormatFileNames(Fixture->Folder());
  const auto indexOf = [&](const std::string& File) {
    return static_cast<int32_t>(std::find(files.begin(), files.end(), File) - files.begin());
  };
  const int32_t typed = indexOf(Name);
  const int32_t today = indexOf(Name + ".today.txt");
  const TRunInputs typedInputs = Inputs(Fields(state.range(0)), FactsOfFields(state.range(0)),
                                        FactsOfFields(static_cast<int64_t>(kWhere.size())));
  const TRunInputs todayInputs = Inputs(Fields(state.range(0)));
  TExpansionScratch scratch;
  std::string source;
  std::string todaySource;
  const auto expand = [&] {
    MakeSource(typedInputs, typed, source, scratch);
    benchmark::DoNotOptimize(source.data());
    benchmark::ClobberMemory();
  };
  for (auto _ : state) expand();
  const double ratio = InterleavedRatio(
      expand,
      [&] {
        MakeSource(todayInputs, today, todaySource, scratch);
        benchmark::DoNotOptimize(todaySource.data());
        benchmark::ClobberMemory();
      },
      0.2, kBlockSeconds);
  if (source.empty() || todaySource.empty()) state.SkipWithError("nothing expanded");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
  state.counters["today_ratio"] = ratio;
  state.counters["out_bytes"] = static_cast<double>(source.size());
  state.counters["today_bytes"] = static_cast<double>(todaySource.size());
}

// Templates with a condition on every field line, each beside the same
// template without them.
struct ConditionTemplate {
  const char* Name;
  const char* Conditional;
  const char* Plain;
  bool SameText;  // the conditions hold for every field
};

const char* const kConditionHead =
    "#AUTOQUO=OFF\r\n#FIELDSEP=,\r\n#NAMEQUOTE=ON\r\n#LANGUAGE=JAVA\r\n#TYPE.INTEGER=long\r\n"
    "#TYPENULL.INTEGER=Long\r\n#TYPE.TEXT=String\r\n#TYPE.*=Object\r\n";

const ConditionTemplate kConditionTemplates[] = {
    {"every_field",
     "INSERT INTO ###TABLE# (\r\n##F[!AUTO]    ###FIELD####C#\r\n) VALUES (\r\n"
     "##F[ALL]    ###SAMPLE####C#\r\n);\r\n##F[!NATIVE !AUTO]    ###FIELD# = ###DUMMY####C#\r\n"
     "##F[!NATIVE]    private ###MAPTYPE# "
     "###CAMEL#;\r\n##F[INTEGER|TEXT|DECIMAL|TIMESTAMP|BOOLEAN|DATE|BINARY|OTHER]    ###INDEX#\r\n",
     "INSERT INTO ###TABLE# (\r\n##F    ###FIELD####C#\r\n) VALUES (\r\n"
     "##F    ###SAMPLE####C#\r\n);\r\n##F    ###FIELD# = ###DUMMY####C#\r\n"
     "##F    private ###MAPTYPE# ###CAMEL#;\r\n##F    ###INDEX#\r\n",
     true},
    {"mixed",
     "##F[DATE|TIMESTAMP FIRST]import java.time.*;\r\nclass ###TABLEPASCAL# {\r\n"
     "##F[KEY]    @Id long ###CAMEL#;\r\n##F[!KEY NULL]    ###MAPTYPE# ###CAMEL#;\r\n"
     "##F[!KEY !NULL]    @NotNull ###MAPTYPE# ###CAMEL#;\r\n}\r\n"
     "INSERT INTO ###TABLE# (\r\n##F[!AUTO]    ###FIELD####C#\r\n) ON CONFLICT (\r\n"
     "##F[KEY]    ###FIELD####C#\r\n) DO UPDATE SET\r\n##F[!KEY]    ###FIELD# = "
     "excluded.###FIELD####C#\r\n",
     "##Fimport java.time.*;\r\nclass ###TABLEPASCAL# {\r\n"
     "##F    @Id long ###CAMEL#;\r\n##F    ###MAPTYPE# ###CAMEL#;\r\n"
     "##F    @NotNull ###MAPTYPE# ###CAMEL#;\r\n}\r\n"
     "INSERT INTO ###TABLE# (\r\n##F    ###FIELD####C#\r\n) ON CONFLICT (\r\n"
     "##F    ###FIELD####C#\r\n) DO UPDATE SET\r\n##F    ###FIELD# = excluded.###FIELD####C#\r\n",
     false},
    {"block",
     "##F[!KEY]{\r\n##[NULL]    @Nullable\r\n    private ###MAPTYPE# ###CAMEL#;\r\n"
     "    public ###MAPTYPE# get###PASCAL#() { return ###CAMEL#; }\r\n##}\r\n",
     "##F    @Nullable\r\n##F    private ###MAPTYPE# ###CAMEL#;\r\n"
     "##F    public ###MAPTYPE# get###PASCAL#() { return ###CAMEL#; }\r\n",
     false},
};

void BM_Conditions(benchmark::State& state, const ConditionTemplate* Template) {
  const std::string conditionalText = std::string(kConditionHead) + Template->Conditional;
  const std::string plainText = std::string(kConditionHead) + Template->Plain;
  const auto conditional = std::make_unique<TFormatRec>();
  const auto plain = std::make_unique<TFormatRec>();
  ReadFormatText(conditionalText, "conditional.txt", *conditional);
  ReadFormatText(plainText, "plain.txt", *plain);
  const TRunInputs inputs = Inputs(Fields(state.range(0)), FactsOfFields(state.range(0)),
                                   FactsOfFields(static_cast<int64_t>(kWhere.size())));
  TExpansionScratch scratch;
  std::string source;
  std::string plainSource;
  const auto expand = [&] {
    ExpandFormat(*conditional, inputs, source, scratch);
    benchmark::DoNotOptimize(source.data());
    benchmark::ClobberMemory();
  };
  for (auto _ : state) expand();
  const double ratio = InterleavedRatio(
      expand,
      [&] {
        ExpandFormat(*plain, inputs, plainSource, scratch);
        benchmark::DoNotOptimize(plainSource.data());
        benchmark::ClobberMemory();
      },
      0.2, kBlockSeconds);
  if (source.empty() || plainSource.empty()) state.SkipWithError("nothing expanded");
  if (Template->SameText && source != plainSource) state.SkipWithError("the texts differ");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
  state.counters["plain_ratio"] = ratio;
  state.counters["out_bytes"] = static_cast<double>(source.size());
  state.counters["plain_bytes"] = static_cast<double>(plainSource.size());
}

// ---------------------------------------------------------------------------
// Jinja2.

// A Python process beside the benchmark, spoken to through its standard input
// and output.
class PythonChild {
public:
  PythonChild(const std::string& Program, const std::string& Script) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> args = {Program, "-c", Script};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int error = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    if (error != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start " + Program);
    }
  }
  ~PythonChild() {
    ::close(toChild_);
    ::close(fromChild_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  PythonChild(const PythonChild&) = delete;
  PythonChild& operator=(const PythonChild&) = delete;

  void Send(const std::string& Text) {
    for (std::size_t sent = 0; sent < Text.size();) {
      const ssize_t put = ::write(toChild_, Text.data() + sent, Text.size() - sent);
      if (put <= 0) throw std::runtime_error("the Python process ended");
      sent += static_cast<std::size_t>(put);
    }
  }
  // The next Count bytes of its output.
  std::string Read(std::size_t Count) {
    while (buffer_.size() < Count) Fill();
    std::string bytes = buffer_.substr(0, Count);
    buffer_.erase(0, Count);
    return bytes;
  }
  // Its next line, without the LF.
  std::string ReadLine() {
    std::size_t end;
    while ((end = buffer_.find('\n')) == std::string::npos) Fill();
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
  }

private:
  void Fill() {
    char chunk[65536];
    const ssize_t got = ::read(fromChild_, chunk, sizeof chunk);
    if (got <= 0) throw std::runtime_error("the Python process ended");
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffer_;
};

// Reads the inputs (one JSON line), renders the two templates once and
// writes "<version> <bytes>" and the text; then for each line "N" renders
// both N times and writes the seconds that took.
const char kJinjaScript[] = R"(import json, sys, time, jinja2
env = jinja2.Environment(keep_trailing_newline=True, newline_sequence="\r\n")
insert = env.from_string("""-- テーブル：{{ table }}
-- データベース：{{ database }}
INSERT INTO {{ table }} (
{% for f in fields %}    {{ f.name }}{{ "," if not loop.last }}
{% endfor %}) VALUES (
{% for f in fields %}    {{ q if f.text }}{{ dummy }}{{ q if f.text }}{{ "," if not loop.last }}
{% endfor %});
----------------------------------------------------------
""")
update = env.from_string("""UPDATE {{ table }} SET
{% for f in fields %}    {{ f.name }} = {{ q if f.text }}{{ dummy }}{{ q if f.text }}{{ "," if not loop.last }}
{% endfor %}{% for f in where %}{{ "WHERE" if loop.first else " AND" }} {{ f.name }} = {{ q if f.text }}{{ dummy }}{{ q if f.text }}
{% endfor %};
----------------------------------------------------------
""")
data = json.loads(sys.stdin.readline())
text = (insert.render(data) + update.render(data)).encode("utf-8")
out = sys.stdout.buffer
out.write(b"%s %d\n" % (jinja2.__version__.encode(), len(text)) + text)
out.flush()
for line in sys.stdin:
    n = int(line)
    start = time.perf_counter()
    for _ in range(n):
        insert.render(data)
        update.render(data)
    out.write(b"%.9f\n" % (time.perf_counter() - start))
    out.flush()
)";

// The JSON of one list of fields for the script: each name without its mark,
// and whether it is text ("*").
std::string JsonFields(const std::vector<std::string>& Entries) {
  std::string json = "[";
  for (const std::string& entry : Entries) {
    if (json.size() > 1) json += ',';
    json += "{\"name\":\"";
    for (char c : entry.substr(1)) {
      if (c == '"' || c == '\\') json += '\\';
      json += c;
    }
    json += entry.front() == '*' ? "\",\"text\":true}" : "\",\"text\":false}";
  }
  return json + "]";
}

void BM_Jinja(benchmark::State& state) {
  LoadOrThrow(ShippedFolder);
  const std::vector<std::string> files = FormatFileNames(ShippedFolder);
  const auto indexOf = [&](const std::string& File) {
    const auto at = std::find(files.begin(), files.end(), File);
    if (at == files.end()) throw std::runtime_error("no " + File);
    return static_cast<int32_t>(at - files.begin());
  };
  const int32_t insert = indexOf("01_insert.txt");
  const int32_t update = indexOf("03_update.txt");
  const TRunInputs inputs = Inputs(Fields(state.range(0)));
  TExpansionScratch scratch;
  std::string insertText;
  std::string updateText;
  const auto expand = [&] {
    MakeSource(inputs, insert, insertText, scratch);
    MakeSource(inputs, update, updateText, scratch);
    benchmark::DoNotOptimize(insertText.data());
    benchmark::DoNotOptimize(updateText.data());
    benchmark::ClobberMemory();
  };
  expand();

  const char* python = std::getenv("SORVANE_BENCH_PYTHON");
  PythonChild child(python != nullptr ? python : "/usr/bin/python3", kJinjaScript);
  child.Send("{\"table\":\"" + inputs.TableName + "\",\"database\":\"" + inputs.DatabaseName +
             "\",\"q\":\"'\",\"dummy\":\"0\",\"fields\":" + JsonFields(inputs.OutputFields) +
             ",\"where\":" + JsonFields(inputs.WhereFields) + "}\n");
  const std::string head = child.ReadLine();
  const std::size_t blank = head.find(' ');
  const std::string version = head.substr(0, blank);
  const std::string rendered = child.Read(std::stoul(head.substr(blank + 1)));
  if (version.rfind("3.1.", 0) != 0) state.SkipWithError(("Jinja2 " + version).c_str());
  if (rendered != insertText + updateText) state.SkipWithError("Jinja2 writes another text");

  for (auto _ : state) expand();
  // Alternating blocks of about 20 ms each, for about 3 s in all.
  const double once = std::max(bench::Seconds(expand), 1e-7);
  const int sorvaneBlock = std::max(1, static_cast<int>(0.02 / once));
  child.Send("1\n");
  const double jinjaOnce = std::max(std::stod(child.ReadLine()), 1e-7);
  const int jinjaBlock = std::max(1, static_cast<int>(0.02 / jinjaOnce));
  double sorvaneSeconds = 0;
  double jinjaSeconds = 0;
  int64_t sorvaneRuns = 0;
  int64_t jinjaRuns = 0;
  while (sorvaneSeconds + jinjaSeconds < 3.0) {
    sorvaneSeconds += bench::Seconds([&] {
      for (int i = 0; i < sorvaneBlock; ++i) expand();
    });
    sorvaneRuns += sorvaneBlock;
    child.Send(std::to_string(jinjaBlock) + "\n");
    jinjaSeconds += std::stod(child.ReadLine());
    jinjaRuns += jinjaBlock;
  }
  state.counters["jinja_us"] = jinjaSeconds / static_cast<double>(jinjaRuns) * 1e6;
  state.counters["jinja_ratio"] = (jinjaSeconds / static_cast<double>(jinjaRuns)) /
                                  (sorvaneSeconds / static_cast<double>(sorvaneRuns));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(insertText.size() + updateText.size()));
  state.counters["out_bytes"] = static_cast<double>(insertText.size() + updateText.size());
  state.SetLabel("Jinja2 " + version);
}

}  // namespace

int main(int argc, char** argv) {
  ShippedFolder = FormatFolder();
  const std::string& folder = ShippedFolder;
  std::vector<std::string> names;
  ListFiles(folder + "*.txt", &names);
  platform::SortNames(names);
  LoadOrThrow(folder);
  if (FormatCount == 0) {
    std::fprintf(stderr, "no formats in %s\n", folder.c_str());
    return 1;
  }
  for (int32_t k = 0; k < FormatCount; ++k) {
    benchmark::RegisterBenchmark(("BM_Expand/" + names[k]).c_str(), BM_Expand, k)
        ->Arg(400)
        ->Arg(800)
        ->Arg(1600)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMicrosecond);
  }

  const FactsFixture facts(folder);
  for (const std::string& name : facts.Names()) {
    benchmark::RegisterBenchmark(("BM_Facts/" + name).c_str(), BM_Facts, &facts, name)
        ->Arg(1600)
        ->Unit(benchmark::kMicrosecond);
  }

  for (const ConditionTemplate& t : kConditionTemplates) {
    benchmark::RegisterBenchmark((std::string("BM_Conditions/") + t.Name).c_str(), BM_Conditions,
                                 &t)
        ->Arg(1600)
        ->Unit(benchmark::kMicrosecond);
  }

  benchmark::RegisterBenchmark("BM_Jinja/insert_update", BM_Jinja)
      ->Arg(1600)
      ->Unit(benchmark::kMicrosecond);

  const LoadFixture crLf("\r\n");
  benchmark::RegisterBenchmark("BM_Load/256x1024", BM_Load, &crLf)->Unit(benchmark::kMillisecond);
  const LoadFixture lf("\n");
  benchmark::RegisterBenchmark("BM_Load/256x1024/LF", BM_Load, &lf)->Unit(benchmark::kMillisecond);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
