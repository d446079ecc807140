// Reading template files: the whole file, the byte 26 that ends its text, the
// conversion to UTF-8, and the cut into lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// A file that could not be opened or read. what() names the file and gives the
// system's reason; code() holds the errno value.
class FileReadError : public std::system_error {
public:
  FileReadError(const std::string& Path, int Errno);
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// Every byte of the file at Path. Throws FileReadError.
std::string ReadFileBytes(const std::string& Path);

// The text of a template file as UTF-8: its bytes before the first byte 26
// (all of them when there is none), converted from code page 932 when they are
// not valid UTF-8. The cut is made on the raw bytes: in neither encoding can a
// byte 26 be part of a longer character. Throws FileReadError.
std::string ReadTemplateText(const std::string& Path);

// Cuts a text into lines: CR LF and a CR not followed by LF end a line; a lone
// LF stays in the line. A line end at the very end opens no further line, and
// an empty text has none. The views point into the text given.
class TemplateLineReader {
public:
  explicit TemplateLineReader(std::string_view Text) : text_(Text) {}

  // Sets Line to the next line and returns true, or returns false at the end.
  bool Next(std::string_view& Line);

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace platform
