// SPDX-License-Identifier: Apache-2.0
// One write of the profile functions into any file. The input gives the
// section, the key and the value (each ended by a backslash and another byte;
// "\\" stands for one backslash), and the rest is the file. The write must be
// refused exactly when a name or the value cannot stand on one line; a refused
// write leaves the file byte for byte; a successful one reads back equal,
// every other key keeps its value, the other lines stay in their order, and
// the same write again changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "ProfileFile.h"
#include "TextEncoding.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& S) {
  std::size_t b = 0;
  std::size_t e = S.size();
  while (b < e && IsBlank(S[b])) ++b;
  while (e > b && IsBlank(S[e - 1])) --e;
  return S.substr(b, e - b);
}

bool OneLine(const std::string& S) {
  return S.find_first_of(std::string("\r\n\0", 3)) == std::string::npos && platform::IsValidUtf8(S);
}

bool Storable(const std::string& Section, const std::string& Key, const std::string& Value) {
  const bool section = !Section.empty() && Trim(Section) == Section && OneLine(Section) &&
                       Section.find(']') == std::string::npos;
  const bool key = !Key.empty() && Trim(Key) == Key && OneLine(Key) &&
                   Key.find('=') == std::string::npos && Key[0] != '[' && Key[0] != ';';
  return section && key && OneLine(Value);
}

bool SameIgnoringCase(const std::string& A, const std::string& B) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (upper(A[i]) != upper(B[i])) return false;
  }
  return true;
}

// The lines of a text, without their ends and without a byte-order mark.
std::vector<std::string> LinesOf(const std::string& Text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = Text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' || Text[i] == '\n') {
      if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += Text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Every section and key name the file seems to have, and the ones written,
// for reading before and after.
std::vector<std::pair<std::string, std::string>> Probes(const std::vector<std::string>& Lines,
                                                        const std::string& Section,
                                                        const std::string& Key) {
  std::vector<std::string> sections = {Section};
  std::vector<std::string> keys = {Key};
  for (const std::string& line : Lines) {
    const std::string t = Trim(line);
    if (!t.empty() && t[0] == '[') {
      sections.push_back(Trim(
          t.substr(1, t.find(']') == std::string::npos ? std::string::npos : t.find(']') - 1)));
    } else if (!t.empty() && t[0] != ';' && line.find('=') != std::string::npos) {
      keys.push_back(Trim(line.substr(0, line.find('='))));
    }
  }
  if (sections.size() > 12) sections.resize(12);
  if (keys.size() > 24) keys.resize(24);
  std::vector<std::pair<std::string, std::string>> probes;
  for (const std::string& s : sections) {
    for (const std::string& k : keys) probes.emplace_back(s, k);
  }
  return probes;
}

const char kMissing[] = "\x01missing";

std::string Read(const std::string& Section, const std::string& Key, const std::string& Path) {
  return platform::GetProfileString(Section, Key, kMissing, Path, platform::kWholeValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  FuzzedDataProvider provider(Data, Size);
  const std::string section = provider.ConsumeRandomLengthString(64);
  const std::string key = provider.ConsumeRandomLengthString(64);
  const std::string value = provider.ConsumeRandomLengthString(512);
  const std::string file = provider.ConsumeRemainingBytesAsString();
  static const std::string path = fuzz::Folder() + "/p.ini";
  fuzz::WriteFile(path, file);

  const std::vector<std::string> oldLines = LinesOf(platform::FileTextToUtf8(file));
  const auto probes = Probes(oldLines, section, key);
  std::vector<std::string> before;
  for (const auto& [s, k] : probes) before.push_back(Read(s, k, path));

  const bool written = platform::WriteProfileString(section, key, value, path);
  FUZZ_CHECK(written == Storable(section, key, value),
             std::string(written ? "took " : "refused ") + fuzz::Shown(section) + " " +
                 fuzz::Shown(key) + " " + fuzz::Shown(value));
  const std::string after = fuzz::ReadFile(path);
  if (!written) {
    FUZZ_CHECK(after == file, "a refused write leaves the file byte for byte");
    return 0;
  }

  FUZZ_CHECK(platform::IsValidUtf8(after), "the file is written as UTF-8");
  FUZZ_CHECK(Read(section, key, path) == value,
             "the value reads back equal: " + fuzz::Shown(value) + " reads " +
                 fuzz::Shown(Read(section, key, path)));
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const auto& [s, k] = probes[i];
    if (SameIgnoringCase(s, section) && SameIgnoringCase(k, key)) continue;
    FUZZ_CHECK(Read(s, k, path) == before[i], "the key " + fuzz::Shown(k) + " of " +
                                                  fuzz::Shown(s) + " keeps its value " +
                                                  fuzz::Shown(before[i]));
  }
  const std::size_t cut = value.size() / 2 + 1;
  FUZZ_CHECK(platform::GetProfileString(section, key, "", path, cut) ==
                 platform::CutAtCharBoundary(value, cut - 1),
             "a small buffer cuts at a character boundary");

  // Only the key's own line changed, or the key's line (and its section's
  // header) came in; every other line stays, in its order.
  const std::vector<std::string> newLines = LinesOf(after);
  std::size_t head = 0;
  while (head < oldLines.size() && head < newLines.size() && oldLines[head] == newLines[head]) {
    ++head;
  }
  std::size_t tail = 0;
  while (tail < oldLines.size() - head && tail < newLines.size() - head &&
         oldLines[oldLines.size() - 1 - tail] == newLines[newLines.size() - 1 - tail]) {
    ++tail;
  }
  const std::size_t removed = oldLines.size() - head - tail;
  const std::size_t added = newLines.size() - head - tail;
  FUZZ_CHECK((removed == 1 && added == 1) || (removed == 0 && added >= 1 && added <= 2) ||
                 (removed == 0 && added == 0),
             "other lines stay: " + std::to_string(removed) + " lines went, " +
                 std::to_string(added) + " came");

  platform::WriteProfileString(section, key, value, path);
  FUZZ_CHECK(fuzz::ReadFile(path) == after, "the same write again changes nothing");
  return 0;
}
