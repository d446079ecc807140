// SPDX-License-Identifier: Apache-2.0
#include "SqlTokenizer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace sqltokens {
namespace {

// What an ASCII code unit can start. The three word classes come first, so
// that one comparison tells a word's code unit; up to kPlain nothing changes
// the line's state.
enum Class : unsigned char {
  kLetter,     // A-Z a-z: a word that may be a keyword
  kDigit,      // a number, or a word that is not one
  kWordMark,   // _ $ @ # and every non-ASCII code unit
  kDot,        // a number's point, or a name's qualifier
  kPlain,      // blanks, operators, punctuation
  kQuote,      // ' opens a string
  kDash,       // -- opens a comment to the line's end
  kSlash,      // /* opens a block comment
  kNameQuote,  // " [ ` open a quoted name
};

constexpr std::array<unsigned char, 128> MakeClasses() {
  std::array<unsigned char, 128> classes{};
  for (std::size_t c = 0; c < classes.size(); ++c) classes[c] = kPlain;
  for (std::size_t c = 'A'; c <= 'Z'; ++c) classes[c] = kLetter;
  for (std::size_t c = 'a'; c <= 'z'; ++c) classes[c] = kLetter;
  for (std::size_t c = '0'; c <= '9'; ++c) classes[c] = kDigit;
  classes['_'] = classes['$'] = classes['@'] = classes['#'] = kWordMark;
  classes['\''] = kQuote;
  classes['-'] = kDash;
  classes['/'] = kSlash;
  classes['"'] = classes['['] = classes['`'] = kNameQuote;
  classes['.'] = kDot;
  return classes;
}

constexpr std::array<unsigned char, 128> kClasses = MakeClasses();

template <typename Unit>
inline unsigned ClassOf(Unit C) {
  const auto u = static_cast<std::make_unsigned_t<Unit>>(C);
  return u < 128 ? kClasses[u] : unsigned{kWordMark};
}

template <typename Unit>
inline bool IsWord(Unit C) {
  return ClassOf(C) <= kWordMark;
}

template <typename Unit>
inline bool IsDigit(Unit C) {
  return C >= '0' && C <= '9';
}

template <typename Unit>
inline bool IsHexDigit(Unit C) {
  return IsDigit(C) || ((C | 0x20) >= 'a' && (C | 0x20) <= 'f');
}

// Upper case, sorted alphabetically only for the reader.
constexpr std::string_view kKeywords[] = {
    "ADD",       "ALL",      "ALTER",      "AND",         "ANY",        "AS",        "ASC",
    "AVG",       "BEGIN",    "BETWEEN",    "BIGINT",      "BINARY",     "BIT",       "BOOLEAN",
    "BY",        "CASE",     "CAST",       "CHAR",        "CHARACTER",  "CHECK",     "COALESCE",
    "COLUMN",    "COMMIT",   "CONSTRAINT", "CONVERT",     "COUNT",      "CREATE",    "CROSS",
    "DATABASE",  "DATE",     "DATETIME",   "DECIMAL",     "DECLARE",    "DEFAULT",   "DELETE",
    "DESC",      "DISTINCT", "DOUBLE",     "DROP",        "ELSE",       "END",       "EXCEPT",
    "EXEC",      "EXECUTE",  "EXISTS",     "FALSE",       "FETCH",      "FLOAT",     "FOREIGN",
    "FROM",      "FULL",     "FUNCTION",   "GRANT",       "GROUP",      "HAVING",    "IDENTITY",
    "IF",        "IN",       "INDEX",      "INNER",       "INSERT",     "INT",       "INTEGER",
    "INTERSECT", "INTO",     "IS",         "JOIN",        "KEY",        "LEFT",      "LIKE",
    "LIMIT",     "MAX",      "MERGE",      "MIN",         "MONEY",      "NCHAR",     "NEXT",
    "NOT",       "NTEXT",    "NULL",       "NULLIF",      "NUMERIC",    "NVARCHAR",  "OFFSET",
    "ON",        "ONLY",     "OR",         "ORDER",       "OUTER",      "OVER",      "PARTITION",
    "PRECISION", "PRIMARY",  "PROCEDURE",  "REAL",        "REFERENCES", "RETURN",    "RETURNS",
    "REVOKE",    "RIGHT",    "ROLLBACK",   "ROWS",        "SCHEMA",     "SELECT",    "SET",
    "SMALLINT",  "SOME",     "SUM",        "TABLE",       "TEXT",       "THEN",      "TIME",
    "TIMESTAMP", "TINYINT",  "TOP",        "TRANSACTION", "TRIGGER",    "TRUE",      "TRUNCATE",
    "UNION",     "UNIQUE",   "UPDATE",     "USING",       "VALUES",     "VARBINARY", "VARCHAR",
    "VIEW",      "WHEN",     "WHERE",      "WHILE",       "WITH",
};

// A word of letters only packs into 64 bits, five bits a letter (1 to 26,
// either case), so a keyword is found by one binary search of integers.
constexpr int kLetterBits = 5;
constexpr int kMaxKeyword = 64 / kLetterBits;

template <typename Unit>
constexpr std::uint64_t LetterValue(Unit C) {
  return static_cast<std::uint64_t>((C | 0x20) - ('a' - 1));
}

constexpr std::uint64_t KeyOf(std::string_view Word) {
  std::uint64_t key = 0;
  for (char c : Word) key = key << kLetterBits | LetterValue(c);
  return key;
}

constexpr std::size_t kKeywordCount = std::size(kKeywords);

constexpr std::array<std::uint64_t, kKeywordCount> MakeKeys() {
  std::array<std::uint64_t, kKeywordCount> keys{};
  for (std::size_t i = 0; i < kKeywordCount; ++i) {
    const std::uint64_t key = KeyOf(kKeywords[i]);
    std::size_t j = i;
    for (; j > 0 && keys[j - 1] > key; --j) keys[j] = keys[j - 1];
    keys[j] = key;
  }
  return keys;
}

constexpr std::array<std::uint64_t, kKeywordCount> kKeys = MakeKeys();

constexpr bool KeywordsFit() {
  for (std::string_view word : kKeywords) {
    if (word.empty() || word.size() > kMaxKeyword) return false;
    for (char c : word) {
      if (c < 'A' || c > 'Z') return false;
    }
  }
  for (std::size_t i = 1; i < kKeywordCount; ++i) {
    if (kKeys[i - 1] == kKeys[i]) return false;
  }
  return true;
}
static_assert(KeywordsFit(), "keywords are distinct words of at most 12 letters A-Z");

// A longer word has a larger key, so the sorted keys run by length and then
// by first letter; kRuns[b] is where the keys of bucket b (length * 27 + first
// letter) start, and a word is compared with the few of its bucket only.
constexpr int Bucket(int Length, std::uint64_t FirstLetter) {
  return Length * 27 + static_cast<int>(FirstLetter);
}

constexpr int BucketOfKey(std::uint64_t Key) {
  int length = 0;
  std::uint64_t first = 0;
  for (; Key != 0; Key >>= kLetterBits) {
    first = Key & ((1u << kLetterBits) - 1);
    ++length;
  }
  return Bucket(length, first);
}

constexpr int kBuckets = Bucket(kMaxKeyword + 1, 0);
static_assert(kKeywordCount < 256, "the runs hold table positions in a byte");

constexpr std::array<unsigned char, kBuckets + 1> MakeRuns() {
  std::array<unsigned char, kBuckets + 1> runs{};
  std::size_t k = 0;
  for (int b = 0; b <= kBuckets; ++b) {
    while (k < kKeywordCount && BucketOfKey(kKeys[k]) < b) ++k;
    runs[static_cast<std::size_t>(b)] = static_cast<unsigned char>(k);
  }
  return runs;
}

constexpr std::array<unsigned char, kBuckets + 1> kRuns = MakeRuns();

// Length is at most kMaxKeyword; FirstLetter is the first letter's value.
inline bool IsKeyword(std::uint64_t Key, int Length, std::uint64_t FirstLetter) {
  const auto b = static_cast<std::size_t>(Bucket(Length, FirstLetter));
  for (std::size_t k = kRuns[b]; k < kRuns[b + 1]; ++k) {
    if (kKeys[k] == Key) return true;
  }
  return false;
}

// The end of the '...' string whose text starts at From: after its closing
// quote, or -1 when it runs past the line's end. '' is a quote in the text.
template <typename Unit>
int StringEnd(const Unit* S, int N, int From) {
  for (int i = From; i < N; ++i) {
    if (S[i] == '\'') {
      if (i + 1 < N && S[i + 1] == '\'') {
        ++i;
      } else {
        return i + 1;
      }
    }
  }
  return -1;
}

// The end of the block comment whose text starts at From: after its "*/",
// or -1 when it runs past the line's end.
template <typename Unit>
int CommentEnd(const Unit* S, int N, int From) {
  for (int i = From; i + 1 < N; ++i) {
    if (S[i] == '*' && S[i + 1] == '/') return i + 2;
  }
  return -1;
}

// The end of the number at From, or From when the word there is no number
// (a number runs on into letters or digits: 12abc, 1e, 0x).
template <typename Unit>
int NumberEnd(const Unit* S, int N, int From) {
  int i = From;
  if (S[i] == '0' && i + 2 < N && (S[i + 1] | 0x20) == 'x' && IsHexDigit(S[i + 2])) {
    for (i += 2; i < N && IsHexDigit(S[i]);) ++i;
  } else {
    while (i < N && IsDigit(S[i])) ++i;
    if (i < N && S[i] == '.') {
      for (++i; i < N && IsDigit(S[i]);) ++i;
    }
    if (i < N && (S[i] | 0x20) == 'e') {
      int k = i + 1;
      if (k < N && (S[k] == '+' || S[k] == '-')) ++k;
      if (k < N && IsDigit(S[k])) {
        for (i = k; i < N && IsDigit(S[i]);) ++i;
      }
    }
  }
  return i < N && IsWord(S[i]) ? From : i;
}

// One line from Start; with kTokens the tokens go to Out, without it only the
// state is followed (words and numbers are then skipped as they come).
template <bool kTokens, typename Unit>
LineState Scan(const Unit* S, int N, LineState Start, std::vector<Token>* Out) {
  auto emit = [Out](int From, int To, TokenKind Kind) {
    if (kTokens && To > From) Out->push_back(Token{From, To - From, Kind});
  };
  int i = 0;
  if (Start == LineState::BlockComment) {
    const int end = CommentEnd(S, N, 0);
    emit(0, end < 0 ? N : end, TokenKind::Comment);
    if (end < 0) return LineState::BlockComment;
    i = end;
  } else if (Start == LineState::SingleQuoted) {
    const int end = StringEnd(S, N, 0);
    emit(0, end < 0 ? N : end, TokenKind::String);
    if (end < 0) return LineState::SingleQuoted;
    i = end;
  }
  while (i < N) {
    if constexpr (!kTokens) {
      while (i < N && ClassOf(S[i]) <= kPlain) ++i;
      if (i == N) break;
    }
    const Unit c = S[i];
    switch (ClassOf(c)) {
      case kLetter:
        if constexpr (kTokens) {
          const int from = i;
          std::uint64_t key = 0;
          bool lettersOnly = true;
          for (; i < N; ++i) {
            const unsigned cls = ClassOf(S[i]);
            if (cls == kLetter) {
              key = key << kLetterBits | LetterValue(S[i]);
            } else if (cls <= kWordMark) {
              lettersOnly = false;
            } else {
              break;
            }
          }
          const int length = i - from;
          if (length == 1 && (c | 0x20) == 'n' && i < N && S[i] == '\'') {
            // N'...': the prefix of a national string belongs to it.
            const int end = StringEnd(S, N, i + 1);
            emit(from, end < 0 ? N : end, TokenKind::String);
            if (end < 0) return LineState::SingleQuoted;
            i = end;
          } else if (lettersOnly && length <= kMaxKeyword && (from == 0 || S[from - 1] != '.') &&
                     IsKeyword(key, length, LetterValue(c))) {
            emit(from, i, TokenKind::Keyword);
          }
          break;
        }
        [[fallthrough]];
      case kWordMark:
        for (++i; i < N && IsWord(S[i]);) ++i;
        break;
      case kDot:
        if (kTokens && i + 1 < N && IsDigit(S[i + 1]) && (i == 0 || !IsWord(S[i - 1]))) {
          // A number, or a point before a word that is none (.5x).
          const int end = NumberEnd(S, N, i);
          emit(i, end, TokenKind::Number);
          i = end > i ? end : i + 1;
        } else {
          ++i;
        }
        break;
      case kDigit:
        if constexpr (kTokens) {
          const int end = NumberEnd(S, N, i);
          if (end > i) {
            emit(i, end, TokenKind::Number);
            i = end;
            break;
          }
        }
        for (++i; i < N && IsWord(S[i]);) ++i;
        break;
      case kQuote: {
        const int end = StringEnd(S, N, i + 1);
        emit(i, end < 0 ? N : end, TokenKind::String);
        if (end < 0) return LineState::SingleQuoted;
        i = end;
        break;
      }
      case kDash:
        if (i + 1 < N && S[i + 1] == '-') {
          emit(i, N, TokenKind::Comment);
          return LineState::Normal;
        }
        ++i;
        break;
      case kSlash:
        if (i + 1 < N && S[i + 1] == '*') {
          const int end = CommentEnd(S, N, i + 2);
          emit(i, end < 0 ? N : end, TokenKind::Comment);
          if (end < 0) return LineState::BlockComment;
          i = end;
        } else {
          ++i;
        }
        break;
      case kNameQuote: {
        // Skipped to its closing mark (doubled, it stands for itself) or the line's end.
        const Unit close = c == '[' ? Unit{']'} : c;
        for (++i; i < N; ++i) {
          if (S[i] == close) {
            if (i + 1 < N && S[i + 1] == close) {
              ++i;
            } else {
              ++i;
              break;
            }
          }
        }
        break;
      }
      default:
        ++i;
        break;
    }
  }
  return LineState::Normal;
}

}  // namespace

LineState TokenizeLine(std::u16string_view Line, LineState Start, std::vector<Token>& Out) {
  return Scan<true>(Line.data(), static_cast<int>(Line.size()), Start, &Out);
}

LineState StateAfter(std::string_view Utf8Line, LineState Start) {
  return Scan<false>(Utf8Line.data(), static_cast<int>(Utf8Line.size()), Start, nullptr);
}

}  // namespace sqltokens
