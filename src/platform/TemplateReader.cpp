// SPDX-License-Identifier: Apache-2.0
#include "TemplateReader.h"

#include <cstring>
#include <utility>

#include "Localized.h"
#include "TextEncoding.h"
#include "WholeFile.h"

namespace platform {

FileReadError::FileReadError(const std::string& Path, int Errno)
    : std::system_error(Errno, std::generic_category(),
                        Localized("ファイルを読み込めません: %1", {Path})),
      path_(Path) {}

std::string ReadFileBytes(const std::string& Path) {
  std::string bytes;
  int reason = 0;
  if (ReadWholeFile(Path, bytes, false, &reason) != ReadResult::Read) {
    throw FileReadError(Path, reason);
  }
  return bytes;
}

namespace {

// Cuts Bytes at their first byte 26; true when there was one.
bool CutAtEndOfText(std::string& Bytes) {
  const void* eof = std::memchr(Bytes.data(), 26, Bytes.size());
  if (eof == nullptr) return false;
  Bytes.resize(static_cast<std::size_t>(static_cast<const char*>(eof) - Bytes.data()));
  return true;
}

// The text of a template's bytes (cut at a byte 26 already) as UTF-8.
std::string TemplateTextOf(std::string Bytes) {
  std::string text = FileTextToUtf8(std::move(Bytes));
  // A byte order mark that Windows editors put before UTF-8 text is no text.
  // Code page 932 text never converts to one.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

}  // namespace

std::string ReadTemplateText(const std::string& Path) {
  std::string bytes = ReadFileBytes(Path);
  CutAtEndOfText(bytes);
  return TemplateTextOf(std::move(bytes));
}

TemplateStart ReadTemplateStart(const std::string& Path, std::size_t MaxBytes) {
  std::string bytes;
  bool whole = false;
  int reason = 0;
  if (ReadFileStart(Path, MaxBytes, bytes, whole, &reason) != ReadResult::Read) {
    throw FileReadError(Path, reason);
  }
  TemplateStart start;
  start.Whole = CutAtEndOfText(bytes) || whole;
  if (start.Whole) {
    start.Text = TemplateTextOf(std::move(bytes));
    return start;
  }
  // Only complete lines: a line, or a character, cut short is left out.
  const std::size_t end = bytes.find_last_of("\r\n");
  bytes.resize(end == std::string::npos ? 0 : end + 1);
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  start.Text = std::move(bytes);
  return start;
}

}  // namespace platform
