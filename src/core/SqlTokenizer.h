// SPDX-License-Identifier: Apache-2.0
// Colouring of SQL text for the source viewer, one line at a time: keywords,
// '...' strings, numbers and comments. What a line leaves open (a /* */
// comment or a string) is carried to the next line as its start state, so a
// painted line needs only the state at its start.
//
// Words are runs of letters, digits, "_", "$", "@", "#" and every non-ASCII
// code unit; a keyword is a whole word of the keyword table, any letter case,
// not right after a ".". "...", [...] and `...` quoted names are plain and end
// at the line's end at the latest. A '' in a string is a quote; a word N
// just before a string's quote belongs to the string (N'...'). /* */ comments
// do not nest.
#pragma once

#include <string_view>
#include <vector>

namespace sqltokens {

enum class TokenKind : unsigned char { Keyword, String, Number, Comment };

// A coloured run of a line, in code units of the line given.
struct Token {
  int Start;
  int Length;
  TokenKind Kind;
};

// What an earlier line left open at this line's start.
enum class LineState : unsigned char { Normal, BlockComment, SingleQuoted };

// Appends the coloured tokens of one line (no line end in it), in order and not
// overlapping, to Out; gives the state at the line's end. Text not in a token is plain.
LineState TokenizeLine(std::u16string_view Line, LineState Start, std::vector<Token>& Out);

// The state at the end of a line given as UTF-8 bytes, without making tokens; used to
// walk from the text's start to the first visible line. Agrees with TokenizeLine on
// the same line (every construct that changes the state is ASCII).
LineState StateAfter(std::string_view Utf8Line, LineState Start);

}  // namespace sqltokens
