// Helpers for tests of templates, listing and expansion: a temporary folder,
// whole-file reads and writes, a format record set up in the catalogue, and a
// load that records the check-list entries and messages.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "UnitMkSql.h"

namespace template_test {

using test_support::TempFolder;
using test_support::WriteBytes;

inline std::string ReadBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Lines joined with CR LF after each, as the template files hold them.
inline std::string CrLf(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  return text;
}

// Empties the whole catalogue, work record included.
inline void ClearCatalogue() {
  for (TFormatRec& r : FormatTable) {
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
  FormatCount = 0;
}

// What one LoadFormatTable call showed: the check-list entries and messages.
struct LoadResult {
  std::vector<std::string> Entries;
  std::vector<std::string> Messages;
};

inline LoadResult Load(const std::string& Folder) {
  LoadResult result;
  LoadFormatTable(
      Folder,
      [&](const std::string& Title) {
        result.Entries.push_back(Title);
        return static_cast<int32_t>(result.Entries.size() - 1);
      },
      [&](const std::string& Text) { result.Messages.push_back(Text); });
  return result;
}

// The body lines of a loaded record.
inline std::vector<std::string> BodyOf(const TFormatRec& R) {
  return std::vector<std::string>(R.Lines, R.Lines + R.LineCount);
}

}  // namespace template_test
