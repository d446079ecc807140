// SPDX-License-Identifier: Apache-2.0
// Text decoding on any bytes: the UTF-8 check against a plain decoder by the
// Unicode table of well-formed sequences; UTF-8 to UTF-16 and back; the same
// bytes as UTF-16 to UTF-8 and back; code page 932 text converted in one go
// as the reference of the converter that works in pieces, and a text that
// came from code page 932 written back to it reads again as the same text;
// cuts at character boundaries.
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "DatabaseError.h"
#include "FuzzSupport.h"
#include "OdbcText.h"
#include "TextEncoding.h"

namespace {

// Length of the well-formed UTF-8 sequence at I, or 0.
std::size_t SequenceLength(const std::string& S, std::size_t I) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(S[k]); };
  // The bounds test comes first, so a sequence cut off by the end of the text counts as malformed
  // instead of being read past its end. The lead byte itself has no such test: callers pass an
  // index inside the text.
  auto in = [&](std::size_t k, unsigned lo, unsigned hi) {
    return k < S.size() && at(k) >= lo && at(k) <= hi;
  };
  const unsigned c = at(I);
  if (c <= 0x7F) return 1;
  if (c >= 0xC2 && c <= 0xDF) return in(I + 1, 0x80, 0xBF) ? 2 : 0;
  // After E0 the second byte starts at A0, since a lower one would spell a code point that fits in
  // two bytes.
  if (c == 0xE0) return in(I + 1, 0xA0, 0xBF) && in(I + 2, 0x80, 0xBF) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
    return in(I + 1, 0x80, 0xBF) && in(I + 2, 0x80, 0xBF) ? 3 : 0;
  }
  // ED stops at 9F because ED A0 80 would already be the surrogate U+D800.
  if (c == 0xED) return in(I + 1, 0x80, 0x9F) && in(I + 2, 0x80, 0xBF) ? 3 : 0;
  if (c == 0xF0) {
    return in(I + 1, 0x90, 0xBF) && in(I + 2, 0x80, 0xBF) && in(I + 3, 0x80, 0xBF) ? 4 : 0;
  }
  if (c >= 0xF1 && c <= 0xF3) {
    return in(I + 1, 0x80, 0xBF) && in(I + 2, 0x80, 0xBF) && in(I + 3, 0x80, 0xBF) ? 4 : 0;
  }
  // F4 8F BF BF is U+10FFFF, the last code point, so a second byte above 8F is refused.
  if (c == 0xF4) {
    return in(I + 1, 0x80, 0x8F) && in(I + 2, 0x80, 0xBF) && in(I + 3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

bool WellFormed(const std::string& S) {
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t n = SequenceLength(S, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// A high surrogate must be followed at once by a low one: D83D DE00 passes, while DE00 D83D or a
// final D83D fails. Empty text passes.
bool PairedSurrogates(const std::u16string& S) {
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] >= 0xD800 && S[i] <= 0xDBFF) {
      if (i + 1 >= S.size() || S[i + 1] < 0xDC00 || S[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (S[i] >= 0xDC00 && S[i] <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// Code page 932 to UTF-8 in a single call with room for everything; a byte
// that does not convert becomes U+FFFD.
std::string FromCp932InOneGo(std::string Bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) fuzz::Fail("no CP932 in iconv");
  // A replaced byte takes three bytes of output, so four per input byte leave room to spare; E2BIG
  // below therefore counts as a failure.
  std::string out(Bytes.size() * 4 + 16, '\0');
  char* in = Bytes.data();
  std::size_t inLeft = Bytes.size();
  char* o = out.data();
  std::size_t oLeft = out.size();
  while (inLeft > 0) {
    // On an error iconv has already moved the pointers past what it converted, so in stands at the
    // offending byte and the output so far is kept.
    if (iconv(cd, &in, &inLeft, &o, &oLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) fuzz::Fail("room for everything");
    std::memcpy(o, "\xEF\xBF\xBD", 3);
    o += 3;
    oLeft -= 3;
    // Just one byte is given up, so the byte after a bad lead byte gets its own try as the start
    // of a character.
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  out.resize(out.size() - oLeft);
  return out;
}

// UTF-8 text in code page 932; nothing when a character has no such form.
std::optional<std::string> ToCp932(std::string Text) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) fuzz::Fail("no CP932 in iconv");
  std::string out(Text.size() * 2 + 16, '\0');
  char* in = Text.data();
  std::size_t inLeft = Text.size();
  char* o = out.data();
  std::size_t oLeft = out.size();
  // The second call, without input, writes out whatever the converter still holds. Both must
  // succeed, and the descriptor is closed before either return.
  const bool ok = iconv(cd, &in, &inLeft, &o, &oLeft) != static_cast<std::size_t>(-1) &&
                  iconv(cd, nullptr, nullptr, &o, &oLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - oLeft);
  return out;
}

void CheckCut(const std::string& S, std::size_t Max, bool Valid) {
  const std::string cut = platform::CutAtCharBoundary(S, Max);
  FUZZ_CHECK(cut.size() <= Max, "cut within the limit");
  FUZZ_CHECK(S.compare(0, cut.size(), cut) == 0, "a cut is a beginning of the text");
  // For malformed text only the length and the prefix are checked, as it has no reliable character
  // boundaries.
  if (!Valid) return;
  FUZZ_CHECK(WellFormed(cut), "a cut of UTF-8 at " + std::to_string(Max) + " is UTF-8");
  if (cut.size() < S.size()) {
    // The next character must be too long for the room left: a two-byte character cut at 1 gives
    // an empty cut, and 0 + 2 > 1.
    FUZZ_CHECK(cut.size() + SequenceLength(S, cut.size()) > Max,
               "the cut at " + std::to_string(Max) + " keeps every character that fits");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  const std::string bytes(reinterpret_cast<const char*>(Data), Size);
  const bool valid = WellFormed(bytes);
  FUZZ_CHECK(
      platform::IsValidUtf8(bytes) == valid,
      std::string("IsValidUtf8 says ") + (valid ? "no" : "yes") + " to " + fuzz::Shown(bytes));

  std::optional<std::u16string> wide;
  try {
    wide = db::Utf8ToUtf16(bytes);
  } catch (const EEncodingError&) {
  }
  FUZZ_CHECK(wide.has_value() == valid, "Utf8ToUtf16 takes exactly the well-formed texts");
  if (wide) {
    FUZZ_CHECK(db::Utf16ToUtf8(*wide) == bytes, "UTF-8 to UTF-16 and back");
  }

  // An odd last byte is dropped. The copy puts the bytes into properly aligned units, in the
  // machine's own byte order.
  std::u16string units(Size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), Data, units.size() * 2);
  std::optional<std::string> narrow;
  try {
    narrow = db::Utf16ToUtf8(units);
  } catch (const EEncodingError&) {
  }
  FUZZ_CHECK(narrow.has_value() == PairedSurrogates(units),
             "Utf16ToUtf8 takes exactly the texts without unpaired surrogates");
  if (narrow) {
    FUZZ_CHECK(WellFormed(*narrow), "UTF-16 gives well-formed UTF-8");
    FUZZ_CHECK(db::Utf8ToUtf16(*narrow) == units, "UTF-16 to UTF-8 and back");
  }

  const std::string text = platform::FileTextToUtf8(bytes);
  if (valid) {
    FUZZ_CHECK(text == bytes, "UTF-8 stays as it is");
  } else {
    FUZZ_CHECK(text == FromCp932InOneGo(bytes),
               "code page 932 conversion of " + fuzz::Shown(bytes) + " gives " + fuzz::Shown(text));
    FUZZ_CHECK(WellFormed(text), "the conversion gives UTF-8");
    // A replacement character no longer tells which byte it stood for, so such text is not
    // converted back.
    if (text.find("\xEF\xBF\xBD") == std::string::npos) {
      const std::optional<std::string> back = ToCp932(text);
      FUZZ_CHECK(back.has_value(),
                 "what came from code page 932 goes back to it: " + fuzz::Shown(text));
      // Code page 932 bytes can also be well-formed UTF-8: C2 A1 is two half-width katakana in one
      // and a single character in the other. FileTextToUtf8 would keep such bytes as they are, so
      // the comparison is left out.
      if (!WellFormed(*back)) {
        FUZZ_CHECK(platform::FileTextToUtf8(*back) == text,
                   "written back to code page 932, " + fuzz::Shown(text) + " reads as " +
                       fuzz::Shown(platform::FileTextToUtf8(*back)));
      }
    }
  }

  // For ten bytes the limits are 0, 1, 3, 5, 8, 9, 10 and 11. The test on Size keeps empty input
  // from wrapping around to a huge limit.
  for (std::size_t max : {std::size_t{0}, std::size_t{1}, Size / 3, Size / 2, Size - Size / 4,
                          Size > 0 ? Size - 1 : 0, Size, Size + 1}) {
    CheckCut(bytes, max, valid);
    // The converted text must be well-formed whatever the input was, so it gets the full check; it
    // may be longer than Size, and then even the largest limits can cut it.
    CheckCut(text, max, true);
  }
  return 0;
}
