// Helpers for tests of settings files: a temporary folder, whole-file reads and
// writes, an environment variable set for one test, and captured message boxes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "MessageHook.h"

namespace settings_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sorvane-test.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = name.data();
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
  }
  const std::filesystem::path& Path() const { return FPath; }
  std::string operator/(const std::string& Name) const { return (FPath / Name).string(); }

private:
  std::filesystem::path FPath;
};

inline std::string ReadBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out << Bytes;
  if (!out) throw std::runtime_error("cannot write " + Path);
}

inline unsigned ModeOf(const std::string& Path) {
  return static_cast<unsigned>(std::filesystem::status(Path).permissions());
}

// Sets (or, with no value, removes) an environment variable until destroyed.
class ScopedEnv {
public:
  ScopedEnv(const char* Name, std::optional<std::string> Value) : FName(Name) {
    if (const char* old = ::getenv(Name)) FOld = old;
    Apply(Value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() { Apply(FOld); }

private:
  void Apply(const std::optional<std::string>& Value) {
    if (Value) {
      ::setenv(FName.c_str(), Value->c_str(), 1);
    } else {
      ::unsetenv(FName.c_str());
    }
  }
  std::string FName;
  std::optional<std::string> FOld;
};

// Records the text of every message box shown while it lives.
class MessageCapture {
public:
  MessageCapture()
      : FOld(platform::SetMessageHook([this](const std::string& Text) { Texts.push_back(Text); })) {
  }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;
  ~MessageCapture() { platform::SetMessageHook(FOld); }

  std::vector<std::string> Texts;

private:
  platform::MessageBoxFunction FOld;
};

}  // namespace settings_test
