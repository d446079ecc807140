// SPDX-License-Identifier: Apache-2.0
// Helpers of the fuzz targets: a folder for the files they write, made once
// per process; whole-file reads and writes; a failed check that stops the run
// with its reason, so that libFuzzer keeps the input.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "MessageHook.h"

namespace fuzz {

[[noreturn]] inline void Fail(const std::string& What) {
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n", What.c_str());
  std::fflush(stderr);
  std::abort();
}

// Text with the case of its ASCII letters swapped, other bytes unchanged.
inline std::string SwapAsciiCase(std::string S) {
  for (char& c : S) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  return S;
}

// Bytes shown as a C string literal, for the failure messages; a long text
// by its beginning and its size.
inline std::string Shown(const std::string& Bytes) {
  constexpr std::size_t kShown = 160;
  std::string out = "\"";
  for (unsigned char c : Bytes.substr(0, kShown)) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  out += "\"";
  if (Bytes.size() > kShown) out += "... (" + std::to_string(Bytes.size()) + " bytes)";
  return out;
}

// A folder of this process under $TMPDIR, else /dev/shm (memory, so the many
// small writes are fast), else /tmp; removed when the process ends normally.
class ScratchFolder {
public:
  ScratchFolder() {
    std::string base;
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
      base = tmp;
    } else {
      std::error_code error;
      base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
    }
    std::string pattern = base + "/sorvane-fuzz.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) Fail("cannot make a folder under " + base);
    FPath = name.data();
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
  }
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

inline const std::string& Folder() {
  static ScratchFolder folder;
  return folder.Path();
}

inline void WriteFile(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out << Bytes;
  out.close();
  if (!out) Fail("cannot write " + Path);
}

inline std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) Fail("cannot read " + Path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Message boxes of the core, recorded instead of shown.
inline std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

inline void RecordMessages() {
  platform::SetMessageHook([](const std::string& Text) { Messages().push_back(Text); });
}

// Cuts Text at every Separator byte; an empty text gives no parts.
inline std::vector<std::string> Split(const std::string& Text, char Separator) {
  std::vector<std::string> parts;
  if (Text.empty()) return parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = Text.find(Separator, from);
    parts.push_back(Text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

}  // namespace fuzz

// Stops the run with What (built only then) unless Holds.
#define FUZZ_CHECK(Holds, What)       \
  do {                                \
    if (!(Holds)) ::fuzz::Fail(What); \
  } while (0)
