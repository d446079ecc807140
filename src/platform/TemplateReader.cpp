#include "TemplateReader.h"

#include <cstring>
#include <utility>

#include "TextEncoding.h"
#include "WholeFile.h"

namespace platform {

FileReadError::FileReadError(const std::string& Path, int Errno)
    : std::system_error(Errno, std::generic_category(), "ファイルを読み込めません: " + Path),
      path_(Path) {}

std::string ReadFileBytes(const std::string& Path) {
  std::string bytes;
  int reason = 0;
  if (ReadWholeFile(Path, bytes, false, &reason) != ReadResult::Read) {
    throw FileReadError(Path, reason);
  }
  return bytes;
}

std::string ReadTemplateText(const std::string& Path) {
  std::string bytes = ReadFileBytes(Path);
  if (const void* eof = std::memchr(bytes.data(), 26, bytes.size())) {
    bytes.resize(static_cast<std::size_t>(static_cast<const char*>(eof) - bytes.data()));
  }
  std::string text = FileTextToUtf8(std::move(bytes));
  // A byte order mark that Windows editors put before UTF-8 text is no text.
  // Code page 932 text never converts to one.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

}  // namespace platform
