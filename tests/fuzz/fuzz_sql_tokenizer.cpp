// SPDX-License-Identifier: Apache-2.0
// SQL colouring on any text: the input's lines (cut at LF) are tokenized one
// after another, each from the state the one before left, as the source viewer
// paints them. Tokens must be non-empty, in order, inside the line and apart;
// each kind must start and end the way its construct does; a line that ends
// inside a comment or a string ends inside that token; and the state walk over
// the UTF-8 bytes must end each line in the same state. The input's bytes read
// as UTF-16 code units (lone surrogates and all) are tokenized as well.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DatabaseError.h"
#include "FuzzSupport.h"
#include "OdbcText.h"
#include "SqlTokenizer.h"

namespace {

using sqltokens::LineState;
using sqltokens::Token;
using sqltokens::TokenKind;

bool IsWordUnit(char16_t C) {
  return C >= 0x80 || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') ||
         C == '_' || C == '$' || C == '@' || C == '#';
}

bool IsLetter(char16_t C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

bool StartsWith(const std::u16string& Line, std::size_t At, const char* Ascii) {
  for (std::size_t k = 0; Ascii[k] != '\0'; ++k) {
    if (At + k >= Line.size() || Line[At + k] != static_cast<char16_t>(Ascii[k])) return false;
  }
  return true;
}

const char* Name(TokenKind Kind) {
  switch (Kind) {
    case TokenKind::Keyword:
      return "keyword";
    case TokenKind::String:
      return "string";
    case TokenKind::Number:
      return "number";
    case TokenKind::Comment:
      return "comment";
  }
  return "?";
}

// Plain text from From to To starts no string or comment outside its quoted
// names ("...", [...] and `...`, a doubled closing mark standing for itself),
// which end at their closing mark or the line's end.
void CheckPlain(const std::u16string& Line, std::size_t From, std::size_t To,
                const std::string& Bytes) {
  for (std::size_t i = From; i < To; ++i) {
    const char16_t c = Line[i];
    if (c == '"' || c == '[' || c == '`') {
      const char16_t close = c == '[' ? u']' : c;
      for (++i; i < Line.size(); ++i) {
        if (Line[i] != close) continue;
        if (i + 1 < Line.size() && Line[i + 1] == close) {
          ++i;
        } else {
          break;
        }
      }
      FUZZ_CHECK(
          i < Line.size() ? i < To : To == Line.size(),
          "a quoted name runs into a token at " + std::to_string(i) + " in " + fuzz::Shown(Bytes));
      continue;
    }
    FUZZ_CHECK(c != '\'' && !StartsWith(Line, i, "--") && !StartsWith(Line, i, "/*"),
               "plain text at " + std::to_string(i) +
                   " starts a string or a comment: " + fuzz::Shown(Bytes));
  }
}

// Tokenizes Line from Start, checks the tokens and gives the state at its end.
// Bytes is what the line came from, for the messages.
LineState CheckLine(const std::u16string& Line, LineState Start, const std::string& Bytes) {
  // The messages are made only when a check fails.
  const Token before{-5, 9, TokenKind::Comment};
  std::vector<Token> out = {before};
  const LineState end = sqltokens::TokenizeLine(Line, Start, out);
  FUZZ_CHECK(!out.empty() && out[0].Start == before.Start && out[0].Length == before.Length &&
                 out[0].Kind == before.Kind,
             "the tokens already in Out stay, line " + fuzz::Shown(Bytes));
  const auto n = static_cast<long>(Line.size());
  long at = 0;
  for (std::size_t k = 1; k < out.size(); ++k) {
    const Token& t = out[k];
    auto what = [&] {
      return std::string(Name(t.Kind)) + " at " + std::to_string(t.Start) + "+" +
             std::to_string(t.Length) + " in " + fuzz::Shown(Bytes);
    };
    FUZZ_CHECK(t.Length > 0, "an empty " + what());
    FUZZ_CHECK(t.Start >= at, "out of order or overlapping: " + what());
    FUZZ_CHECK(static_cast<long>(t.Start) + t.Length <= n, "past the line's end: " + what());
    CheckPlain(Line, static_cast<std::size_t>(at), static_cast<std::size_t>(t.Start), Bytes);
    at = static_cast<long>(t.Start) + t.Length;
    const auto s = static_cast<std::size_t>(t.Start);
    const auto e = static_cast<std::size_t>(at);
    const bool first = k == 1 && t.Start == 0;
    const bool apart =
        (s == 0 || !IsWordUnit(Line[s - 1])) && (e == Line.size() || !IsWordUnit(Line[e]));
    switch (t.Kind) {
      case TokenKind::Keyword:
        FUZZ_CHECK(apart, "a keyword is a whole word: " + what());
        for (std::size_t i = s; i < e; ++i) {
          FUZZ_CHECK(IsLetter(Line[i]), "a keyword of letters: " + what());
        }
        FUZZ_CHECK(s == 0 || Line[s - 1] != '.', "a keyword after a point: " + what());
        break;
      case TokenKind::Number:
        FUZZ_CHECK(apart, "a number is a whole word: " + what());
        FUZZ_CHECK((Line[s] >= '0' && Line[s] <= '9') || Line[s] == '.',
                   "a number's start: " + what());
        FUZZ_CHECK(Line[e - 1] != '+' && Line[e - 1] != '-', "a number's end: " + what());
        break;
      case TokenKind::String: {
        // From its opening quote (or the line's start, going on) to a closing
        // quote that is no doubled one, or to the line's end when it stays open.
        const bool goingOn = first && Start == LineState::SingleQuoted;
        std::size_t from = s;
        if (!goingOn) {
          if (Line[s] == 'N' || Line[s] == 'n') ++from;
          FUZZ_CHECK(from < e && Line[from] == '\'', "a string's start: " + what());
          ++from;
        }
        const bool open = k + 1 == out.size() && end == LineState::SingleQuoted;
        const std::size_t textEnd = open ? e : e - 1;
        FUZZ_CHECK(
            open || (e > from && Line[e - 1] == '\'' && (e == Line.size() || Line[e] != '\'')),
            "a string's closing quote: " + what());
        for (std::size_t i = from; i < textEnd; ++i) {
          if (Line[i] != '\'') continue;
          FUZZ_CHECK(i + 1 < textEnd && Line[i + 1] == '\'', "a lone quote inside " + what());
          ++i;
        }
        break;
      }
      case TokenKind::Comment: {
        if (StartsWith(Line, s, "--") && !(first && Start == LineState::BlockComment)) {
          FUZZ_CHECK(e == Line.size(), "a line comment ends with the line: " + what());
          break;
        }
        // From "/*" (or the line's start, going on) to the first "*/" after it.
        std::size_t from = s;
        if (!(first && Start == LineState::BlockComment)) {
          FUZZ_CHECK(StartsWith(Line, s, "/*"), "a comment's start: " + what());
          from += 2;
        }
        const bool open = k + 1 == out.size() && end == LineState::BlockComment;
        FUZZ_CHECK(open || (e >= from + 2 && StartsWith(Line, e - 2, "*/")),
                   "a comment's end: " + what());
        for (std::size_t i = from; i + 1 < (open ? e : e - 1); ++i) {
          FUZZ_CHECK(!StartsWith(Line, i, "*/"), "a \"*/\" inside " + what());
        }
        break;
      }
    }
  }
  CheckPlain(Line, static_cast<std::size_t>(at), Line.size(), Bytes);
  if (end != LineState::Normal) {
    const Token* last = out.size() > 1 ? &out.back() : nullptr;
    const TokenKind open = end == LineState::BlockComment ? TokenKind::Comment : TokenKind::String;
    const bool reachesEnd =
        last != nullptr && last->Kind == open && static_cast<long>(last->Start) + last->Length == n;
    FUZZ_CHECK(reachesEnd || (Line.empty() && end == Start),
               "a line left open ends in its open token: " + fuzz::Shown(Bytes));
  }
  return end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  const std::string bytes(reinterpret_cast<const char*>(Data), Size);
  LineState state = LineState::Normal;
  for (const std::string& line : fuzz::Split(bytes, '\n')) {
    const LineState walked = sqltokens::StateAfter(line, state);
    std::u16string wide;
    try {
      wide = db::Utf8ToUtf16(line);
    } catch (const EEncodingError&) {
      state = walked;  // not UTF-8: the viewer never holds such a line
      continue;
    }
    const LineState end = CheckLine(wide, state, line);
    FUZZ_CHECK(walked == end, "StateAfter disagrees with TokenizeLine on " + fuzz::Shown(line));
    state = end;
  }

  std::u16string units(Size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), Data, units.size() * 2);
  CheckLine(units, LineState::Normal, bytes);
  return 0;
}
