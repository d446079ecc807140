// SPDX-License-Identifier: Apache-2.0
#include "TemplateFile.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "Localized.h"
#include "TextEncoding.h"

namespace platform {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Text with every CR LF, lone CR and lone LF as "\n".
std::string ToLf(const std::string& Text) {
  if (Text.find('\r') == std::string::npos) return Text;
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\r') {
      out += Text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
  }
  return out;
}

// Bytes with each LF as CR LF. Neither UTF-8 nor code page 932 has byte 10
// inside a longer character, so this works on encoded bytes.
std::string LfToCrLf(const std::string& Bytes) {
  std::string out;
  out.reserve(Bytes.size() +
              static_cast<std::size_t>(std::count(Bytes.begin(), Bytes.end(), '\n')));
  for (const char c : Bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Length of the UTF-8 character at Text[At], or 1 when no well-formed one starts there.
std::size_t CharLength(const std::string& Text, std::size_t At) {
  const auto lead = static_cast<unsigned char>(Text[At]);
  const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (length == 1 || At + length > Text.size()) return 1;
  return IsValidUtf8(Text.substr(At, length)) ? length : 1;
}

void AddLine(std::vector<int>& Lines, int Line) {
  if (Lines.empty() || Lines.back() != Line) Lines.push_back(Line);
}

struct TShiftJis {
  std::string Bytes;       // with the characters that could not be converted left out
  std::vector<int> Lines;  // lines that would not read back as they are, ascending
};

// Lf (line ends "\n") in code page 932, and the lines that the loader would not
// read back as they are: a character iconv cannot convert, a character written
// as the code of another one, or a whole text that comes out as valid UTF-8.
TShiftJis ToShiftJis(std::string Lf) {
  TShiftJis result;
  iconv_t raw = iconv_open("CP932", "UTF-8");
  if (raw == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("code page 932 conversion is not available");
  }
  std::unique_ptr<void, IconvCloser> cd(raw);

  std::vector<int> failed;
  int line = 1;
  std::size_t counted = 0;  // Lf[0, counted) has had its line ends counted
  auto lineAt = [&](std::size_t Offset) {
    line += static_cast<int>(std::count(Lf.begin() + static_cast<std::ptrdiff_t>(counted),
                                        Lf.begin() + static_cast<std::ptrdiff_t>(Offset), '\n'));
    counted = Offset;
    return line;
  };

  result.Bytes.reserve(Lf.size());
  char* in = Lf.data();
  std::size_t inLeft = Lf.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t r = iconv(raw, &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;  // read before anything else can change it
    result.Bytes.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (r != static_cast<std::size_t>(-1)) continue;
    if (error == E2BIG) continue;
    const auto at = static_cast<std::size_t>(in - Lf.data());
    if (error == EILSEQ) {
      // A character code page 932 lacks: note its line, leave it out, go on.
      AddLine(failed, lineAt(at));
      const std::size_t skip = CharLength(Lf, at);
      in += skip;
      inLeft -= skip;
      iconv(raw, nullptr, nullptr, nullptr, nullptr);
    } else if (error == EINVAL) {
      AddLine(failed, lineAt(at));  // the text ends inside a character
      break;
    } else {
      throw std::runtime_error("code page 932 conversion failed");
    }
  }

  // Read the bytes back as the loader does; a line that comes back different
  // was written as other characters.
  const std::string back = FileTextToUtf8(result.Bytes);
  std::vector<int> differ;
  std::size_t a = 0;
  std::size_t b = 0;
  for (int n = 1; a <= Lf.size(); ++n) {
    const std::size_t aEnd = std::min(Lf.find('\n', a), Lf.size());
    const std::size_t bEnd = b <= back.size() ? std::min(back.find('\n', b), back.size()) : b;
    if (b > back.size() ||
        std::string_view(Lf).substr(a, aEnd - a) != std::string_view(back).substr(b, bEnd - b)) {
      differ.push_back(n);
    }
    a = aEnd + 1;
    b = bEnd + 1;
  }
  std::merge(failed.begin(), failed.end(), differ.begin(), differ.end(),
             std::back_inserter(result.Lines));
  result.Lines.erase(std::unique(result.Lines.begin(), result.Lines.end()), result.Lines.end());
  return result;
}

std::string LineList(const std::vector<int>& Lines) {
  std::string list;
  for (const int line : Lines) {
    if (!list.empty()) list += ", ";
    list += std::to_string(line);
  }
  return list;
}

}  // namespace

TEncodeError::TEncodeError(std::vector<int> Lines)
    : std::runtime_error(Localized("Shift-JIS で保存できない文字がある行: %1", {LineList(Lines)})),
      lines_(std::move(Lines)) {}

TTemplateFile DecodeTemplateFile(const std::string& Bytes) {
  TTemplateFile file;
  const std::size_t eof = Bytes.find('\x1a');
  std::string text;
  if (eof == std::string::npos) {
    text = Bytes;
  } else {
    text = Bytes.substr(0, eof);
    file.Tail = Bytes.substr(eof);
  }
  if (!IsValidUtf8(text)) {
    file.Encoding = TTemplateEncoding::ShiftJis;
    text = FileTextToUtf8(std::move(text));
  } else if (std::string_view(text).substr(0, kBom.size()) == kBom) {
    file.Encoding = TTemplateEncoding::Utf8Bom;
    text.erase(0, kBom.size());
  }

  // A text without CR is cut at LF and is already as the editor shows it.
  if (text.find('\r') == std::string::npos) {
    file.Text = std::move(text);
    return file;
  }
  file.CrLf = true;
  file.Text.reserve(text.size());
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      } else {
        file.MixedLineEnds = true;
      }
    } else if (c == '\n') {
      file.MixedLineEnds = true;
      file.LoneLineFeeds.push_back(line);
    } else {
      file.Text += c;
      continue;
    }
    file.Text += '\n';
    ++line;
  }
  return file;
}

std::string EncodeTemplateFile(const TTemplateFile& File) {
  std::string body = ToLf(File.Text);
  switch (File.Encoding) {
    case TTemplateEncoding::Utf8:
      break;
    case TTemplateEncoding::Utf8Bom:
      body.insert(0, kBom);
      break;
    case TTemplateEncoding::ShiftJis: {
      TShiftJis sjis = ToShiftJis(std::move(body));
      if (!sjis.Lines.empty()) throw TEncodeError(std::move(sjis.Lines));
      body = std::move(sjis.Bytes);
      break;
    }
  }
  if (File.CrLf) body = LfToCrLf(body);
  return body + File.Tail;
}

std::vector<int> LinesNotEncodable(const std::string& Text, TTemplateEncoding Encoding) {
  if (Encoding != TTemplateEncoding::ShiftJis) return {};
  return ToShiftJis(ToLf(Text)).Lines;
}

}  // namespace platform
