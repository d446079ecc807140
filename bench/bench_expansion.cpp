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
// The shipped formats are taken from SORVANE_FORMAT_DIR, else from the format
// folder that the build puts beside the programs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "NameCollation.h"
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
  const std::vector<std::string> output = Fields(state.range(0));
  std::string source;
  MakeSource(output, kWhere, "SALES_DATABASE", "CUSTOMER_TABLE", ListIndex, source);
  const std::vector<std::string> lines = SplitCrLf(source);

  for (auto _ : state) {
    MakeSource(output, kWhere, "SALES_DATABASE", "CUSTOMER_TABLE", ListIndex, source);
    benchmark::DoNotOptimize(source.data());
    benchmark::ClobberMemory();
  }

  // The floor: the same output lines appended to one reserved string.
  std::string floorText;
  floorText.reserve(source.size());
  const double ratio = InterleavedRatio(
      [&] {
        MakeSource(output, kWhere, "SALES_DATABASE", "CUSTOMER_TABLE", ListIndex, source);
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
