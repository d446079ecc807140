// SPDX-License-Identifier: Apache-2.0
// A template file as the template editor shows it, and back: its text as
// UTF-8 with "\n" line ends, and what the editor does not show (the encoding,
// the line end, the bytes from the byte 26 on) kept to write it back.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

enum class TTemplateEncoding { Utf8, Utf8Bom, ShiftJis };

// A template file as the editor shows it, and what it keeps to write it back.
struct TTemplateFile {
  TTemplateEncoding Encoding = TTemplateEncoding::Utf8;
  bool CrLf = false;           // its lines end in CR LF (the file held a CR); else LF
  bool MixedLineEnds = false;  // it held a CR, and also a LF without a CR before it or a CR
                               // without LF after it
  std::string Text;  // UTF-8, without the BOM, the bytes before the first byte 26, every line
                     // end as "\n"
  std::string Tail;  // the bytes from the first byte 26 on, untouched ("" when none)
  // Lines of Text (1-based) whose end the loader does not take as a line end:
  // in a file holding a CR, a lone LF stays inside the loader's line. Empty for other files.
  std::vector<int> LoneLineFeeds;
};

// Text that cannot be written in the file's encoding. Lines() holds the
// 1-based lines of the text, ascending.
class TEncodeError : public std::runtime_error {
public:
  explicit TEncodeError(std::vector<int> Lines);
  const std::vector<int>& Lines() const { return lines_; }

private:
  std::vector<int> lines_;
};

// The file's bytes as the editor shows them. Encoding: UTF-8 with a BOM when
// the bytes before byte 26 start with EF BB BF and are valid UTF-8; UTF-8 when
// they are valid UTF-8; else Shift-JIS, decoded as ReadTemplateText decodes it
// (bytes code page 932 cannot map show as U+FFFD). Text turns CR LF, a lone
// CR and a lone LF each into "\n".
TTemplateFile DecodeTemplateFile(const std::string& Bytes);

// The bytes to write for File: Text with each line end as CR LF when CrLf,
// else LF; encoded in File.Encoding (the BOM first for Utf8Bom); then Tail.
// A CR LF or a lone CR in Text counts as one line end like "\n", so a stray CR
// never changes how the loader cuts the file. Throws TEncodeError with the
// lines LinesNotEncodable gives when there are any.
std::string EncodeTemplateFile(const TTemplateFile& File);

// Lines of Text (1-based, ascending) that Encoding cannot hold, so that the
// loader would not read them back as they are. Only Shift-JIS can fail: for a
// character code page 932 lacks (U+00E9, emoji, U+2000B), for one it writes as
// another (U+301C is written as the code of U+FF5E, U+00A5 as "\"), and for
// every line with non-ASCII text when the whole text would come out as valid
// UTF-8 (half-width katakana pairs like "ﾃｩ"), which the loader reads as UTF-8.
// Lines are counted as EncodeTemplateFile counts them.
std::vector<int> LinesNotEncodable(const std::string& Text, TTemplateEncoding Encoding);

}  // namespace platform
