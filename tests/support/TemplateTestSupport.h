// SPDX-License-Identifier: Apache-2.0
// Helpers for tests of templates, listing and expansion: a temporary folder,
// whole-file reads and writes, a load that records the check-list entries and
// messages, the shipped formats loaded. Tests empty the catalogue with the
// loader's own reset, FormatCatalogue.Clear().
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "UnitMkSql.h"

namespace template_test {

using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

// Lines joined with CR LF after each, as the template files hold them.
inline std::string CrLf(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  return text;
}

// What one LoadFormatTable call showed: the check-list entries and messages.
struct LoadResult {
  std::vector<std::string> Entries;
  std::vector<std::string> Messages;
};

// Loads Folder, recording into Result as the load goes, so that what came
// before a failing template stays; OnEntry, when given, runs before each
// check-list entry is added.
inline void LoadInto(const std::string& Folder, LoadResult& Result,
                     const std::function<void()>& OnEntry = {}) {
  LoadFormatTable(
      Folder,
      [&](const std::string& Title) {
        if (OnEntry) OnEntry();
        Result.Entries.push_back(Title);
        return static_cast<int32_t>(Result.Entries.size() - 1);
      },
      [&](const std::string& Text) { Result.Messages.push_back(Text); });
}

inline LoadResult Load(const std::string& Folder) {
  LoadResult result;
  LoadInto(Folder, result);
  return result;
}

// The source folder, which ctest gives every test.
inline std::string SourceDir() {
  const char* dir = std::getenv("SORVANE_SOURCE_DIR");
  if (dir == nullptr) {
    ADD_FAILURE() << "SORVANE_SOURCE_DIR is not set";
    return ".";
  }
  return dir;
}

// Loads the shipped formats into the catalogue, any message failing the test;
// their file names, in the order of the format list.
inline std::vector<std::string> LoadShippedFormats() {
  const std::string folder = SourceDir() + "/format/";
  int32_t entries = 0;
  LoadFormatTable(
      folder, [&](const std::string&) { return entries++; },
      [](const std::string& Text) { ADD_FAILURE() << "loading the formats said: " << Text; });
  return FormatFileNames(folder);
}

// The body lines of a loaded record.
inline std::vector<std::string> BodyOf(const TFormatRec& R) {
  return std::vector<std::string>(R.Lines, R.Lines + R.LineCount);
}

}  // namespace template_test
