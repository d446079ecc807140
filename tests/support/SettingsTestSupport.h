// SPDX-License-Identifier: Apache-2.0
// Helpers for tests of settings files: a temporary folder, whole-file reads and
// writes, an environment variable set for one test, and captured message boxes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "MessageHook.h"
#include "TempFolder.h"

namespace settings_test {

using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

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
