// SPDX-License-Identifier: Apache-2.0
// Helpers of the benchmarks that drive the real main window on the offscreen
// platform: a program folder with the shipped formats, the resident memory
// of the benchmark process and the heap that it holds.
#pragma once

#include <malloc.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bench {

// The shipped formats: SORVANE_FORMAT_DIR, else the format folder that the
// build puts beside the programs.
inline std::string FormatFolder() {
  if (const char* dir = std::getenv("SORVANE_FORMAT_DIR")) return dir;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  return (exe.parent_path().parent_path() / "format").string();
}

// A program folder in /tmp holding a copy of the shipped formats; the window
// is given a program path inside it, so its settings file lands there too.
class ProgramFolder {
public:
  ProgramFolder() {
    char pattern[] = "/tmp/sorvane-bench-ui.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    std::filesystem::create_directory(folder_ / "format");
    for (const auto& file : std::filesystem::directory_iterator(FormatFolder())) {
      if (file.path().extension() == ".txt") {
        std::filesystem::copy_file(file.path(), folder_ / "format" / file.path().filename());
      }
    }
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  }
  ~ProgramFolder() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  std::string ExePath() const { return (folder_ / "sorvane").string(); }

private:
  std::filesystem::path folder_;
};

// A size line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
inline double StatusBytes(const std::string& Key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, Key.size(), Key) == 0) return std::stod(line.substr(Key.size())) * 1024;
  }
  throw std::runtime_error("no " + Key + " in /proc/self/status");
}

// The memory of the process that is resident now, and the most that was
// resident since the start or since the last ResetPeak.
inline double ResidentBytes() {
  return StatusBytes("VmRSS:");
}
inline double PeakResidentBytes() {
  return StatusBytes("VmHWM:");
}

// Sets the peak back to what is resident now, so that a later peak belongs
// to the work that follows. False where the kernel does not allow it.
inline bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// The heap that the process holds now (glibc): the bytes of the chunks in use
// in the allocator's arenas and of the large blocks it maps on their own (a
// text of some hundred kilobytes is one of those), after the allocator gave
// back what it could.
inline double HeapBytesInUse() {
  ::malloc_trim(0);
  const struct mallinfo2 heap = ::mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd);
}

constexpr double kMiB = 1024.0 * 1024.0;

}  // namespace bench
