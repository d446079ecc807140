// SPDX-License-Identifier: Apache-2.0
#include "NameQuoting.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "NameCharacters.h"
#include "StringRules.h"

namespace {

// The SQL standard's reserved words (SQL:2016) and the ODBC reserved
// keywords, upper-cased and sorted, as the standard and the ODBC reference
// publish them.
constexpr std::string_view kReservedWords[] = {
    "ABS",
    "ABSENT",
    "ABSOLUTE",
    "ACOS",
    "ACTION",
    "ADA",
    "ADD",
    "ALL",
    "ALLOCATE",
    "ALTER",
    "AND",
    "ANY",
    "ARE",
    "ARRAY",
    "ARRAY_AGG",
    "ARRAY_MAX_CARDINALITY",
    "AS",
    "ASC",
    "ASENSITIVE",
    "ASIN",
    "ASSERTION",
    "ASYMMETRIC",
    "AT",
    "ATAN",
    "ATOMIC",
    "AUTHORIZATION",
    "AVG",
    "BEGIN",
    "BEGIN_FRAME",
    "BEGIN_PARTITION",
    "BETWEEN",
    "BIGINT",
    "BINARY",
    "BIT",
    "BIT_LENGTH",
    "BLOB",
    "BOOLEAN",
    "BOTH",
    "BY",
    "CALL",
    "CALLED",
    "CARDINALITY",
    "CASCADE",
    "CASCADED",
    "CASE",
    "CAST",
    "CATALOG",
    "CEIL",
    "CEILING",
    "CHAR",
    "CHARACTER",
    "CHARACTER_LENGTH",
    "CHAR_LENGTH",
    "CHECK",
    "CLASSIFIER",
    "CLOB",
    "CLOSE",
    "COALESCE",
    "COLLATE",
    "COLLATION",
    "COLLECT",
    "COLUMN",
    "COMMIT",
    "CONDITION",
    "CONNECT",
    "CONNECTION",
    "CONSTRAINT",
    "CONSTRAINTS",
    "CONTAINS",
    "CONTINUE",
    "CONVERT",
    "COPY",
    "CORR",
    "CORRESPONDING",
    "COS",
    "COSH",
    "COUNT",
    "COVAR_POP",
    "COVAR_SAMP",
    "CREATE",
    "CROSS",
    "CUBE",
    "CUME_DIST",
    "CURRENT",
    "CURRENT_CATALOG",
    "CURRENT_DATE",
    "CURRENT_DEFAULT_TRANSFORM_GROUP",
    "CURRENT_PATH",
    "CURRENT_ROLE",
    "CURRENT_ROW",
    "CURRENT_SCHEMA",
    "CURRENT_TIME",
    "CURRENT_TIMESTAMP",
    "CURRENT_TRANSFORM_GROUP_FOR_TYPE",
    "CURRENT_USER",
    "CURSOR",
    "CYCLE",
    "DATE",
    "DAY",
    "DEALLOCATE",
    "DEC",
    "DECFLOAT",
    "DECIMAL",
    "DECLARE",
    "DEFAULT",
    "DEFERRABLE",
    "DEFERRED",
    "DEFINE",
    "DELETE",
    "DENSE_RANK",
    "DEREF",
    "DESC",
    "DESCRIBE",
    "DESCRIPTOR",
    "DETERMINISTIC",
    "DIAGNOSTICS",
    "DISCONNECT",
    "DISTINCT",
    "DOMAIN",
    "DOUBLE",
    "DROP",
    "DYNAMIC",
    "EACH",
    "ELEMENT",
    "ELSE",
    "EMPTY",
    "END",
    "END-EXEC",
    "END_FRAME",
    "END_PARTITION",
    "EQUALS",
    "ESCAPE",
    "EVERY",
    "EXCEPT",
    "EXCEPTION",
    "EXEC",
    "EXECUTE",
    "EXISTS",
    "EXP",
    "EXTERNAL",
    "EXTRACT",
    "FALSE",
    "FETCH",
    "FILTER",
    "FIRST",
    "FIRST_VALUE",
    "FLOAT",
    "FLOOR",
    "FOR",
    "FOREIGN",
    "FORTRAN",
    "FOUND",
    "FRAME_ROW",
    "FREE",
    "FROM",
    "FULL",
    "FUNCTION",
    "FUSION",
    "GET",
    "GLOBAL",
    "GO",
    "GOTO",
    "GRANT",
    "GROUP",
    "GROUPING",
    "GROUPS",
    "HAVING",
    "HOLD",
    "HOUR",
    "IDENTITY",
    "IMMEDIATE",
    "IN",
    "INCLUDE",
    "INDEX",
    "INDICATOR",
    "INITIAL",
    "INITIALLY",
    "INNER",
    "INOUT",
    "INPUT",
    "INSENSITIVE",
    "INSERT",
    "INT",
    "INTEGER",
    "INTERSECT",
    "INTERSECTION",
    "INTERVAL",
    "INTO",
    "IS",
    "ISOLATION",
    "JOIN",
    "JSON_ARRAY",
    "JSON_ARRAYAGG",
    "JSON_EXISTS",
    "JSON_OBJECT",
    "JSON_OBJECTAGG",
    "JSON_QUERY",
    "JSON_TABLE",
    "JSON_TABLE_PRIMITIVE",
    "JSON_VALUE",
    "KEY",
    "LAG",
    "LANGUAGE",
    "LARGE",
    "LAST",
    "LAST_VALUE",
    "LATERAL",
    "LEAD",
    "LEADING",
    "LEFT",
    "LEVEL",
    "LIKE",
    "LIKE_REGEX",
    "LISTAGG",
    "LN",
    "LOCAL",
    "LOCALTIME",
    "LOCALTIMESTAMP",
    "LOG",
    "LOG10",
    "LOWER",
    "MATCH",
    "MATCHES",
    "MATCH_NUMBER",
    "MATCH_RECOGNIZE",
    "MAX",
    "MEASURES",
    "MEMBER",
    "MERGE",
    "METHOD",
    "MIN",
    "MINUTE",
    "MOD",
    "MODIFIES",
    "MODULE",
    "MONTH",
    "MULTISET",
    "NAMES",
    "NATIONAL",
    "NATURAL",
    "NCHAR",
    "NCLOB",
    "NEW",
    "NEXT",
    "NO",
    "NONE",
    "NORMALIZE",
    "NOT",
    "NTH_VALUE",
    "NTILE",
    "NULL",
    "NULLIF",
    "NUMERIC",
    "OCCURRENCES_REGEX",
    "OCTET_LENGTH",
    "OF",
    "OFFSET",
    "OLD",
    "OMIT",
    "ON",
    "ONE",
    "ONLY",
    "OPEN",
    "OPTION",
    "OR",
    "ORDER",
    "OUT",
    "OUTER",
    "OUTPUT",
    "OVER",
    "OVERLAPS",
    "OVERLAY",
    "PAD",
    "PARAMETER",
    "PARTIAL",
    "PARTITION",
    "PASCAL",
    "PATTERN",
    "PER",
    "PERCENT",
    "PERCENTILE_CONT",
    "PERCENTILE_DISC",
    "PERCENT_RANK",
    "PERIOD",
    "PERMUTE",
    "PORTION",
    "POSITION",
    "POSITION_REGEX",
    "POWER",
    "PRECEDES",
    "PRECISION",
    "PREPARE",
    "PRESERVE",
    "PRIMARY",
    "PRIOR",
    "PRIVILEGES",
    "PROCEDURE",
    "PTF",
    "PUBLIC",
    "RANGE",
    "RANK",
    "READ",
    "READS",
    "REAL",
    "RECURSIVE",
    "REF",
    "REFERENCES",
    "REFERENCING",
    "REGR_AVGX",
    "REGR_AVGY",
    "REGR_COUNT",
    "REGR_INTERCEPT",
    "REGR_R2",
    "REGR_SLOPE",
    "REGR_SXX",
    "REGR_SXY",
    "REGR_SYY",
    "RELATIVE",
    "RELEASE",
    "RESTRICT",
    "RESULT",
    "RETURN",
    "RETURNS",
    "REVOKE",
    "RIGHT",
    "ROLLBACK",
    "ROLLUP",
    "ROW",
    "ROWS",
    "ROW_NUMBER",
    "RUNNING",
    "SAVEPOINT",
    "SCHEMA",
    "SCOPE",
    "SCROLL",
    "SEARCH",
    "SECOND",
    "SECTION",
    "SEEK",
    "SELECT",
    "SENSITIVE",
    "SESSION",
    "SESSION_USER",
    "SET",
    "SHOW",
    "SIMILAR",
    "SIN",
    "SINH",
    "SIZE",
    "SKIP",
    "SMALLINT",
    "SOME",
    "SPACE",
    "SPECIFIC",
    "SPECIFICTYPE",
    "SQL",
    "SQLCA",
    "SQLCODE",
    "SQLERROR",
    "SQLEXCEPTION",
    "SQLSTATE",
    "SQLWARNING",
    "SQRT",
    "START",
    "STATIC",
    "STDDEV_POP",
    "STDDEV_SAMP",
    "SUBMULTISET",
    "SUBSET",
    "SUBSTRING",
    "SUBSTRING_REGEX",
    "SUCCEEDS",
    "SUM",
    "SYMMETRIC",
    "SYSTEM",
    "SYSTEM_TIME",
    "SYSTEM_USER",
    "TABLE",
    "TABLESAMPLE",
    "TAN",
    "TANH",
    "TEMPORARY",
    "THEN",
    "TIME",
    "TIMESTAMP",
    "TIMEZONE_HOUR",
    "TIMEZONE_MINUTE",
    "TO",
    "TRAILING",
    "TRANSACTION",
    "TRANSLATE",
    "TRANSLATE_REGEX",
    "TRANSLATION",
    "TREAT",
    "TRIGGER",
    "TRIM",
    "TRIM_ARRAY",
    "TRUE",
    "TRUNCATE",
    "UESCAPE",
    "UNION",
    "UNIQUE",
    "UNKNOWN",
    "UNMATCHED",
    "UNNEST",
    "UPDATE",
    "UPPER",
    "USAGE",
    "USER",
    "USING",
    "VALUE",
    "VALUES",
    "VALUE_OF",
    "VARBINARY",
    "VARCHAR",
    "VARYING",
    "VAR_POP",
    "VAR_SAMP",
    "VERSIONING",
    "VIEW",
    "WHEN",
    "WHENEVER",
    "WHERE",
    "WIDTH_BUCKET",
    "WINDOW",
    "WITH",
    "WITHIN",
    "WITHOUT",
    "WORK",
    "WRITE",
    "YEAR",
    "ZONE",
};

// What each byte can be in a name, as bits, for one pass over the name.
enum : uint8_t { kUpper = 1, kLower = 2, kDigit = 4, kUnderscore = 8, kHigh = 16, kOther = 32 };

struct ByteClasses {
  uint8_t Of[256];
  constexpr ByteClasses() : Of() {
    for (int c = 0; c < 256; ++c) {
      Of[c] = c >= 0x80              ? kHigh
              : c >= 'A' && c <= 'Z' ? kUpper
              : c >= 'a' && c <= 'z' ? kLower
              : c >= '0' && c <= '9' ? kDigit
              : c == '_'             ? kUnderscore
                                     : kOther;
    }
  }
};
constexpr ByteClasses kClasses;

// The characters outside ASCII of a name that holds some: letters, marks and
// digits of Unicode are plain, and a name does not begin with a digit or mark.
bool NonAsciiPartsArePlain(std::string_view Name) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(Name.data());
  const int32_t length = static_cast<int32_t>(Name.size());
  for (int32_t at = 0; at < length;) {
    const bool first = at == 0;
    if (bytes[at] < 0x80) {
      ++at;
      continue;
    }
    UChar32 code = 0;
    U8_NEXT(bytes, at, length, code);
    if (!IsNameCharacter(code)) return false;
    if (first && CannotBeginAName(code)) return false;
  }
  return true;
}

// The bit of a keyword's or name's first letter; 0 for anything else.
uint32_t LetterBit(char C) {
  const char upper = platform::AsciiUpper(C);
  return upper >= 'A' && upper <= 'Z' ? 1u << (upper - 'A') : 0;
}

std::array<uint32_t, 65> FirstLettersOf(const std::vector<std::string>& Words) {
  std::array<uint32_t, 65> letters{};
  auto add = [&](std::string_view Word) {
    if (!Word.empty() && Word.size() < letters.size()) letters[Word.size()] |= LetterBit(Word[0]);
  };
  for (std::string_view word : kReservedWords) add(word);
  for (const std::string& word : Words) add(word);
  return letters;
}

}  // namespace

TNameRules::TNameRules()
    : FQuote("\""),
      FCase(TIdentifierCase::Unknown),
      FKeywords(std::make_shared<const std::vector<std::string>>()),
      FFirstLetters(FirstLettersOf({})) {}

TNameRules::TNameRules(std::string Quote, TIdentifierCase Case,
                       std::vector<std::string> DriverKeywords)
    : FQuote(Quote.empty() ? std::string("\"") : std::move(Quote)), FCase(Case) {
  for (std::string& word : DriverKeywords) word = platform::AsciiUppercase(std::move(word));
  std::sort(DriverKeywords.begin(), DriverKeywords.end());
  FFirstLetters = FirstLettersOf(DriverKeywords);
  FKeywords = std::make_shared<const std::vector<std::string>>(std::move(DriverKeywords));
}

bool operator==(const TNameRules& A, const TNameRules& B) {
  return A.FQuote == B.FQuote && A.FCase == B.FCase &&
         (A.FKeywords == B.FKeywords ||
          (A.FKeywords != nullptr && B.FKeywords != nullptr && *A.FKeywords == *B.FKeywords));
}

bool TNameRules::IsKeyword(std::string_view Name) const {
  // Only a name whose length and first letter some keyword has is compared,
  // upper-cased in a buffer of its own.
  char buffer[64];
  if (Name.empty() || Name.size() >= FFirstLetters.size() ||
      (FFirstLetters[Name.size()] & LetterBit(Name[0])) == 0) {
    return false;
  }
  for (std::size_t i = 0; i < Name.size(); ++i) buffer[i] = platform::AsciiUpper(Name[i]);
  const std::string_view upper(buffer, Name.size());
  return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), upper) ||
         (FKeywords != nullptr &&
          std::binary_search(FKeywords->begin(), FKeywords->end(), upper,
                             [](std::string_view A, std::string_view B) { return A < B; }));
}

bool TNameRules::NeedsQuotes(std::string_view Name) const {
  if (Name.empty()) return true;
  unsigned seen = 0;
  for (char c : Name) seen |= kClasses.Of[static_cast<unsigned char>(c)];
  const unsigned first = kClasses.Of[static_cast<unsigned char>(Name.front())];
  if ((seen & kOther) != 0 || (first & kDigit) != 0) return true;
  if ((seen & kHigh) != 0 && !NonAsciiPartsArePlain(Name)) return true;
  // The engine would fold the name to another one.
  if (FCase == TIdentifierCase::Lower && (seen & kUpper) != 0) return true;
  if (FCase == TIdentifierCase::Upper && (seen & kLower) != 0) return true;
  return IsKeyword(Name);
}

std::string TNameRules::Quoted(std::string_view Name) const {
  return platform::QuotedByDoubling(Name, FQuote, FQuote);
}

const TNameRules& StandardNameRules() {
  static const TNameRules standard;
  return standard;
}

TNameRules NameRulesOf(const TADOConnection& Connection) {
  const int reported = Connection.IdentifierCase();
  const TIdentifierCase folding = reported >= 1 && reported <= 4
                                      ? static_cast<TIdentifierCase>(reported)
                                      : TIdentifierCase::Unknown;
  std::vector<std::string> keywords = Connection.Keywords();
  // Reserved words that some drivers leave out of their list: PostgreSQL's
  // driver reports none, SQLite's only a few. From each engine's own list,
  // the ones beyond the standard's that cannot stand as a name unquoted.
  if (Connection.DbmsName() == "PostgreSQL") {
    keywords.insert(keywords.end(),
                    {"ANALYSE", "ANALYZE", "CONCURRENTLY", "DO", "FREEZE", "ILIKE", "ISNULL",
                     "LIMIT", "NOTNULL", "PLACING", "RETURNING", "VARIADIC", "VERBOSE"});
  } else if (Connection.DbmsName() == "SQLite") {
    keywords.insert(keywords.end(), {"AUTOINCREMENT", "GLOB", "INDEXED", "ISNULL", "LIMIT",
                                     "NOTHING", "NOTNULL", "RAISE", "REGEXP", "RETURNING"});
  }
  return TNameRules(Connection.IdentifierQuote(), folding, std::move(keywords));
}
