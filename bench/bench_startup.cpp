// SPDX-License-Identifier: Apache-2.0
// Start-up time of sorvane: from starting the program to its window being
// mapped on the X server, with the shipped templates, with none and with 256
// templates of 1,024 body lines in format/, each with a settings file, against
// two floors: a bare Qt program that only shows an empty QMainWindow, and one
// whose window shows a Japanese label in the fonts of sorvane's window (and so
// loads fontconfig and a Japanese font as that window does). All run under the
// benchmark's own Xvfb, in rounds that start every program once (so all five
// are started even when a filter picks one); the peak memory of each child
// (ru_maxrss) is reported as a counter.
#include <benchmark/benchmark.h>

#ifndef SORVANE_EXE

int main() {
  std::fprintf(stderr, "bench_startup needs the UI build and the xcb library\n");
  return 0;
}

#else

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A private X server for the benchmark, on the first free display number.
class Xvfb {
public:
  Xvfb() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    const std::string fd = std::to_string(pipeFds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd",   fd,          "-screen",
                                     "0",    "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const int error = posix_spawnp(&FPid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (error != 0) {
      ::close(pipeFds[0]);
      throw std::runtime_error("cannot start Xvfb (package xvfb)");
    }
    std::string number;
    char ch;
    while (::read(pipeFds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    ::close(pipeFds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not report its display");
    FDisplay = ":" + number;
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
  const std::string& Display() const { return FDisplay; }

private:
  pid_t FPid = -1;
  std::string FDisplay;
};

// Watches the X server for top-level windows being mapped.
class MapWatcher {
public:
  explicit MapWatcher(const std::string& Display)
      : FConnection(xcb_connect(Display.c_str(), nullptr)) {
    if (xcb_connection_has_error(FConnection)) throw std::runtime_error("cannot reach Xvfb");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(FConnection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(FConnection);
  }
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;
  ~MapWatcher() { xcb_disconnect(FConnection); }

  // Blocks until a top-level window is mapped; false when the server went away.
  bool WaitForMap() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(FConnection)) {
      const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
      std::free(event);
      if (mapped) return true;
    }
    return false;
  }

private:
  xcb_connection_t* FConnection;
};

struct Run {
  double Seconds;
  long PeakKiB;
};

// Starts Program with DISPLAY set, waits for its window, then ends it.
Run StartAndWait(const std::string& Program, const std::string& Display, MapWatcher& Watcher) {
  // The window's own language by default; SORVANE_BENCH_LOCALE=C.UTF-8 times
  // the English start.
  const char* locale = ::getenv("SORVANE_BENCH_LOCALE");
  std::vector<std::string> env = {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb",
                                  std::string("LC_ALL=") + (locale ? locale : "ja_JP.UTF-8"),
                                  "HOME=" + fs::temp_directory_path().string(),
                                  "XDG_RUNTIME_DIR=" + fs::temp_directory_path().string()};
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = Program;
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const Clock::time_point start = Clock::now();
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + Program);
  const bool mapped = Watcher.WaitForMap();
  const Clock::time_point shown = Clock::now();
  ::kill(pid, SIGKILL);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  if (!mapped) throw std::runtime_error("the X server went away");
  return {std::chrono::duration<double>(shown - start).count(), usage.ru_maxrss};
}

// A program folder with a copy of sorvane, its templates and a settings file.
class SorvaneFolder {
public:
  // Templates made-up templates of 1,024 body lines each.
  explicit SorvaneFolder(int Templates) {
    Create();
    for (int t = 0; t < Templates; ++t) {
      char name[32];
      std::snprintf(name, sizeof name, "format%03d.txt", t);
      std::ofstream out(FPath / "format" / name, std::ios::binary);
      out << "#TITLE=出力形式 " << t << "\r\n#FIELDSEP=,\r\n";
      for (int line = 0; line < 1024; ++line) {
        out << (line % 4 == 1 ? "##F    ###Q####FIELD####Q###C#\r\n"
                              : "SELECT ###FIELD# FROM ###TABLE# -- ###DATABASE# 行\r\n");
      }
    }
  }
  // A copy of the templates in Formats.
  explicit SorvaneFolder(const fs::path& Formats) {
    Create();
    for (const fs::directory_entry& entry : fs::directory_iterator(Formats)) {
      if (entry.is_regular_file()) {
        fs::copy_file(entry.path(), FPath / "format" / entry.path().filename());
      }
    }
  }
  SorvaneFolder(const SorvaneFolder&) = delete;
  SorvaneFolder& operator=(const SorvaneFolder&) = delete;
  ~SorvaneFolder() {
    std::error_code error;
    fs::remove_all(FPath, error);
  }
  std::string Exe() const { return (FPath / "sorvane").string(); }

private:
  // The folder with the program, an empty format/ and the settings file.
  void Create() {
    std::string pattern = (fs::temp_directory_path() / "sorvane-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
    fs::copy_file(SORVANE_EXE, FPath / "sorvane");
    fs::permissions(FPath / "sorvane", fs::perms::owner_all);
    fs::create_directory(FPath / "format");
    std::string ticks;
    for (int t = 0; t < 256; ++t) ticks += t % 3 == 0 ? '1' : '0';
    std::ofstream ini(FPath / "sorvane.ini", std::ios::binary);
    ini << "[Form]\nleft=40\ntop=30\nwidth=900\nheight=700\nstate=0\n[setting]\nLogin=FALSE\n"
           "Sw1=TRUE\nSw2=FALSE\nSelDB=1\nFormat="
        << ticks << "\nFileName=/data/sales.mdb\nUser=admin\n";
  }

  fs::path FPath;
};

struct Environment {
  Xvfb Server;
  MapWatcher Watcher{Server.Display()};
  SorvaneFolder Folder{256};
  SorvaneFolder Empty{0};
  SorvaneFolder Shipped{fs::path(SORVANE_FORMATS_DIR)};
};

Environment& Env() {
  static Environment env;
  return env;
}

// The programs measured, by the names the results use.
struct Program {
  const char* Name;
  std::string (*Path)();
};
const Program kPrograms[] = {
    {"bare", [] { return std::string(BARE_WINDOW_EXE); }},
    {"label", [] { return std::string(JAPANESE_LABEL_WINDOW_EXE); }},
    {"shipped", [] { return Env().Shipped.Exe(); }},
    {"sorvane", [] { return Env().Folder.Exe(); }},
    {"empty", [] { return Env().Empty.Exe(); }},
};
constexpr int kRounds = 15;

// Every program's starts, made in rounds that start each program once, the
// order turned by one each round: a machine that gets busier or quieter
// during the run weighs on the floors and on sorvane alike.
using RunList = std::vector<Run>;

const std::map<std::string, RunList>& Starts() {
  static const std::map<std::string, RunList> starts = [] {
    std::map<std::string, RunList> runs;
    Environment& env = Env();
    const int count = static_cast<int>(std::size(kPrograms));
    for (int round = 0; round < kRounds; ++round) {
      for (int k = 0; k < count; ++k) {
        const Program& program = kPrograms[(round + k) % count];
        runs[program.Name].push_back(
            StartAndWait(program.Path(), env.Server.Display(), env.Watcher));
      }
    }
    return runs;
  }();
  return starts;
}

std::map<std::string, double>& Medians() {
  static std::map<std::string, double> medians;
  return medians;
}

void Measure(benchmark::State& State, const std::string& Name) {
  std::vector<double> times;
  long peak = 0;
  try {
    const RunList& runs = Starts().at(Name);
    std::size_t next = 0;
    for (auto _ : State) {
      const Run& run = runs[next++ % runs.size()];
      State.SetIterationTime(run.Seconds);
      times.push_back(run.Seconds);
      peak = std::max(peak, run.PeakKiB);
    }
  } catch (const std::exception& error) {
    State.SkipWithError(error.what());
    return;
  }
  std::sort(times.begin(), times.end());
  Medians()[Name] = times[times.size() / 2];
  State.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  State.counters["median_ms"] = times[times.size() / 2] * 1000.0;
}

void BM_StartBareWindow(benchmark::State& State) {
  Measure(State, "bare");
}
void BM_StartJapaneseLabelWindow(benchmark::State& State) {
  Measure(State, "label");
}
void BM_StartSorvaneWithShippedTemplates(benchmark::State& State) {
  Measure(State, "shipped");
}
void BM_StartSorvane(benchmark::State& State) {
  Measure(State, "sorvane");
}
// The same without templates: what the format loading costs.
void BM_StartSorvaneWithoutTemplates(benchmark::State& State) {
  Measure(State, "empty");
}

BENCHMARK(BM_StartBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_StartJapaneseLabelWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds);
BENCHMARK(BM_StartSorvaneWithShippedTemplates)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds);
BENCHMARK(BM_StartSorvane)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_StartSorvaneWithoutTemplates)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Each start of sorvane against each floor, from the medians.
  const auto& medians = Medians();
  const std::pair<const char*, const char*> starts[] = {{"shipped", "sorvane, shipped templates"},
                                                        {"empty", "sorvane, no templates"},
                                                        {"sorvane", "sorvane, 256 x 1,024 lines"}};
  const std::pair<const char*, const char*> floors[] = {{"bare", "bare window"},
                                                        {"label", "Japanese label window"}};
  for (const auto& [start, startName] : starts) {
    if (medians.count(start) == 0) continue;
    for (const auto& [floor, floorName] : floors) {
      if (medians.count(floor) == 0) continue;
      std::printf("start-up median: %s %.1f ms, %s %.1f ms, ratio %.2f\n", startName,
                  medians.at(start) * 1000, floorName, medians.at(floor) * 1000,
                  medians.at(start) / medians.at(floor));
    }
  }
  return 0;
}

#endif
