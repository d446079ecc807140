// SPDX-License-Identifier: Apache-2.0
// Reading template files: the whole file, the byte 26 that ends its text, the
// conversion to UTF-8, and the cut into lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
// not valid UTF-8, without a UTF-8 byte order mark at its start. The cut is
// made on the raw bytes: in neither encoding can a byte 26 be part of a longer
// character. Throws FileReadError.
std::string ReadTemplateText(const std::string& Path);

// The start of a template file, for its title before its whole text is read.
// When the file's text ends within MaxBytes (its end or a byte 26), Whole is
// set and Text is what ReadTemplateText gives. Otherwise Text holds the bytes
// of the complete lines of the first MaxBytes bytes as they are in the file,
// without a byte order mark: deciding their encoding takes the whole file.
// Throws FileReadError.
struct TemplateStart {
  std::string Text;
  bool Whole = false;
};
TemplateStart ReadTemplateStart(const std::string& Path, std::size_t MaxBytes);

// Cuts a text into lines. In a text that holds a CR, CR LF and a CR not
// followed by LF end a line and a lone LF stays in the line, so Windows files
// read as they always have. A text without any CR is a Linux text file, and LF
// ends its lines. A line end at the very end opens no further line, and an
// empty text has none. The views point into the text given.
class TemplateLineReader {
public:
  explicit TemplateLineReader(std::string_view Text)
      : text_(Text), end_(Text.find('\r') != std::string_view::npos ? '\r' : '\n') {}

  // Sets Line to the next line and returns true, or returns false at the end.
  bool Next(std::string_view& Line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = FindEnd(pos_);
    Line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;  // past the line end, or past the end
    if (end_ == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return true;
  }

private:
  // Position of the first line end byte at or after From, or the text's size.
  // Lines are short, so eight bytes are tested at a time without a call.
  std::size_t FindEnd(std::size_t From) const {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    const uint64_t pattern = kOnes * static_cast<unsigned char>(end_);
    std::size_t i = From;
    for (; i + 8 <= text_.size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, text_.data() + i, sizeof word);
      const uint64_t x = word ^ pattern;
      // The lowest flagged byte is the first match; bytes read as little-endian.
      const uint64_t found = (x - kOnes) & ~x & kHigh;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      if (found != 0) return i + static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
#else
      if (found != 0) break;
#endif
    }
    while (i < text_.size() && text_[i] != end_) ++i;
    return i;
  }

  std::string_view text_;
  char end_;  // the byte that ends a line: CR, or LF in a text without CR
  std::size_t pos_ = 0;
};

}  // namespace platform
