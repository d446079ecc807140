// SPDX-License-Identifier: Apache-2.0
#include "FieldFacts.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "FieldCatalogue.h"
#include "NameCharacters.h"
#include "StringRules.h"

namespace {

bool IsUpper(char C) {
  return C >= 'A' && C <= 'Z';
}
bool IsLower(char C) {
  return C >= 'a' && C <= 'z';
}
bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

// The words of Name, each a run of letters and digits; a change from lower
// case to upper case, and the last capital of a run of capitals before a
// small letter ("HTTPServer": HTTP, Server), begin a new word.
std::vector<std::string> WordsOf(std::string_view Name) {
  std::vector<std::string> words;
  std::string word;
  // An empty word is not added, so separators in a row, or at either end of the name, leave no
  // empty entries. The clear is needed because a moved-from string has no specified content.
  auto end = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  // U8_NEXT works on unsigned bytes and an int32_t position, hence the cast and the converted
  // length.
  const auto* bytes = reinterpret_cast<const uint8_t*>(Name.data());
  const int32_t length = static_cast<int32_t>(Name.size());
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 code = 0;
    // Moves at past the whole character, so from here on at is the position of the next one and
    // start that of the current one.
    U8_NEXT(bytes, at, length, code);
    const bool ascii = code >= 0 && code < 0x80;
    // Characters outside ASCII become '\0' here and so never take part in the case tests.
    const char c = ascii ? static_cast<char>(code) : '\0';
    const bool wordCharacter = IsNameCharacter(code);
    if (!wordCharacter) {
      end();
      continue;
    }
    if (ascii && IsUpper(c) && !word.empty()) {
      // This may be the last byte of a longer character. Such a byte is no ASCII letter or digit,
      // so a capital after a Japanese letter does not begin a new word.
      const char last = word.back();
      const bool nextLower = at < length && IsLower(Name[static_cast<std::size_t>(at)]);
      if (IsLower(last) || IsDigit(last) || (IsUpper(last) && nextLower)) end();
    }
    // Copies all bytes of the character, so a multi-byte letter is never split.
    word.append(Name.data() + start, static_cast<std::size_t>(at - start));
  }
  // Adds the word still open when the name ends without a separator.
  end();
  return words;
}

std::string Lowered(std::string Word) {
  for (char& c : Word) c = platform::AsciiLower(c);
  return Word;
}

// Lowers the word first, so that a run of capitals is evened out: "HTTP" becomes "Http".
std::string Capitalised(std::string Word) {
  Word = Lowered(std::move(Word));
  if (!Word.empty()) Word[0] = platform::AsciiUpper(Word[0]);
  return Word;
}

// With the words HTTP and Server the result is "httpServer", or "HttpServer" when Pascal is set.
std::string Joined(std::string_view Name, TCodeLanguage Language, bool Pascal) {
  std::string out;
  const std::vector<std::string> words = WordsOf(Name);
  for (std::size_t i = 0; i < words.size(); ++i) {
    out += i == 0 && !Pascal ? Lowered(words[i]) : Capitalised(words[i]);
  }
  // A name without any word character ends up as "_". "2nd_name" becomes "2ndName" and then
  // "_2ndName".
  if (out.empty() || IsDigit(out.front())) out.insert(0, "_");
  // The keyword test needs the final spelling, so it comes after casing and the "_" in front.
  if (IsLanguageKeyword(Language, out)) out += '_';
  return out;
}

}  // namespace

TFieldClass ClassOf(int AdoType, std::string_view TypeName) {
  // The type name is tested before the code, since a driver may report a boolean column under the
  // code of another class.
  const std::string name = platform::AsciiUppercase(std::string(TypeName));
  if (name == "BOOL" || name == "BOOLEAN") return TFieldClass::Boolean;
  switch (AdoType) {
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203:
      return TFieldClass::Text;
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return TFieldClass::Integer;
    case 131:
      return TFieldClass::Decimal;
    case 4:
    case 5:
      return TFieldClass::Float;
    case 11:
      return TFieldClass::Boolean;
    case 133:
      return TFieldClass::Date;
    case 134:
      return TFieldClass::Time;
    case 135:
      return TFieldClass::Timestamp;
    case 128:
    case 204:
    case 205:
      return TFieldClass::Binary;
    // An unlisted code is no error: the field gets no size text, and a sample only if its type
    // name has one.
    default:
      return TFieldClass::Other;
  }
}

namespace {

// PostgreSQL's types (pg_type's typname) that take no text parameter.
const char* const kPostgresNative[] = {
    "uuid",     "json",  "jsonb", "inet",   "cidr",     "macaddr", "macaddr8", "xml",
    "interval", "money", "bit",   "varbit", "tsvector", "tsquery", "pg_lsn",   "point",
    "line",     "lseg",  "box",   "path",   "polygon",  "circle",
};

bool IsPostgresNative(std::string_view Type, bool Enum) {
  if (Enum || (!Type.empty() && Type.front() == '_')) return true;
  for (const char* name : kPostgresNative) {
    if (Type == name) return true;
  }
  const auto endsWith = [&](std::string_view End) {
    return Type.size() >= End.size() && Type.substr(Type.size() - End.size()) == End;
  };
  return endsWith("range");  // ranges and multiranges
}

bool Contains(const std::string& Text, const char* Part) {
  return Text.find(Part) != std::string::npos;
}

}  // namespace

TFieldClass ClassOf(int AdoType, std::string_view TypeName, std::string_view Dbms, bool Enum) {
  const TFieldClass klass = ClassOf(AdoType, TypeName);
  if (Dbms == "PostgreSQL") {
    if (IsPostgresNative(TypeName, Enum)) return TFieldClass::Native;
  } else if (Dbms == "MariaDB" || Dbms == "MySQL") {
    const std::string name = platform::AsciiUppercase(std::string(TypeName));
    if (name == "INET4" || name == "INET6" || name == "UUID") return TFieldClass::Native;
  } else if (Dbms == "SQLite") {
    // SQLite's affinity rules, in their order: INT, then CHAR, CLOB or TEXT,
    // then BLOB, then REAL, FLOA or DOUB, before the numeric affinity.
    const std::string name = platform::AsciiUppercase(
        std::string(TypeName.substr(0, std::min(TypeName.find('('), TypeName.size()))));
    const bool otherAffinity = Contains(name, "INT") || Contains(name, "CHAR") ||
                               Contains(name, "CLOB") || Contains(name, "TEXT") ||
                               Contains(name, "BLOB") || Contains(name, "REAL") ||
                               Contains(name, "FLOA") || Contains(name, "DOUB");
    if (!otherAffinity && (Contains(name, "DEC") || Contains(name, "NUMERIC"))) {
      return TFieldClass::Decimal;
    }
  }
  return klass;
}

const char* ClassName(TFieldClass Class) {
  switch (Class) {
    case TFieldClass::Native:
      return "native";
    case TFieldClass::Text:
      return "text";
    case TFieldClass::Integer:
      return "integer";
    case TFieldClass::Decimal:
      return "decimal";
    case TFieldClass::Float:
      return "float";
    case TFieldClass::Boolean:
      return "boolean";
    case TFieldClass::Date:
      return "date";
    case TFieldClass::Time:
      return "time";
    case TFieldClass::Timestamp:
      return "timestamp";
    case TFieldClass::Binary:
      return "binary";
    case TFieldClass::Other:
      break;
  }
  return "other";
}

namespace {

struct TNamedSample {
  const char* Type;  // upper case
  const char* Sample;
};

// Types of their own, by the name each engine gives them: they come before
// the class, which for these is often text or binary.
const TNamedSample kSamplesByType[] = {
    {"UUID", "'00000000-0000-0000-0000-000000000000'"},
    {"UNIQUEIDENTIFIER", "'00000000-0000-0000-0000-000000000000'"},
    {"JSON", "'{}'"},
    {"JSONB", "'{}'"},
    {"INET", "'127.0.0.1'"},
    {"INET4", "'127.0.0.1'"},
    {"INET6", "'::1'"},
    {"CIDR", "'127.0.0.0/8'"},
    {"MACADDR", "'00:00:00:00:00:00'"},
    {"MACADDR8", "'00:00:00:00:00:00'"},
    {"XML", "'<x/>'"},
    {"INTERVAL", "'0'"},
    {"TIMETZ", "'00:00:00+00'"},
    {"VARBIT", "'0'"},
    {"TSVECTOR", "''"},
    {"TSQUERY", "'x'"},
    {"PG_LSN", "'0/0'"},
    {"SET", "''"},  // MariaDB's empty set
};

// PostgreSQL's geometric types, written as its input functions read them.
const TNamedSample kPostgresGeometry[] = {
    {"POINT", "'(0,0)'"},       {"LINE", "'{1,-1,0}'"},      {"LSEG", "'[(0,0),(1,1)]'"},
    {"BOX", "'((0,0),(1,1))'"}, {"PATH", "'((0,0),(1,1))'"}, {"POLYGON", "'((0,0),(1,1),(1,0))'"},
    {"CIRCLE", "'<(0,0),1>'"},
};

// MariaDB's and MySQL's spatial types take a geometry made from its text.
const TNamedSample kSpatial[] = {
    {"GEOMETRY", "ST_GeomFromText('POINT(0 0)')"},
    {"POINT", "ST_GeomFromText('POINT(0 0)')"},
    {"LINESTRING", "ST_GeomFromText('LINESTRING(0 0,1 1)')"},
    {"POLYGON", "ST_GeomFromText('POLYGON((0 0,1 0,1 1,0 0))')"},
    {"MULTIPOINT", "ST_GeomFromText('MULTIPOINT(0 0)')"},
    {"MULTILINESTRING", "ST_GeomFromText('MULTILINESTRING((0 0,1 1))')"},
    {"MULTIPOLYGON", "ST_GeomFromText('MULTIPOLYGON(((0 0,1 0,1 1,0 0)))')"},
    {"GEOMETRYCOLLECTION", "ST_GeomFromText('GEOMETRYCOLLECTION(POINT(0 0))')"},
};

// The match is exact, so Type must already be in upper case, as SampleOf makes it. N is deduced,
// so a table can grow without a count to keep; nullptr means no entry.
template <std::size_t N>
const char* Find(const TNamedSample (&Table)[N], const std::string& Type) {
  for (const TNamedSample& entry : Table) {
    if (Type == entry.Type) return entry.Sample;
  }
  return nullptr;
}

// The size test must come first: the unsigned subtraction would wrap when Text is shorter than
// End.
bool EndsWith(const std::string& Text, std::string_view End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// Value in SQL single quotes, each quote doubled.
std::string SqlQuoted(std::string_view Value) {
  // O'Neil becomes 'O''Neil'.
  std::string out = "'";
  for (char c : Value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace

std::string SampleOf(TFieldClass Class, std::string_view TypeName, std::string_view Dbms,
                     unsigned long long Size) {
  const std::string type = platform::AsciiUppercase(std::string(TypeName));
  const bool postgres = Dbms == "PostgreSQL";
  if (const char* sample = Find(kSamplesByType, type)) return sample;
  if (postgres) {
    if (const char* sample = Find(kPostgresGeometry, type)) return sample;
    // Arrays are named after their element with "_" before it; ranges and
    // multiranges end in their kind.
    if (!type.empty() && type.front() == '_') return "'{}'";
    if (EndsWith(type, "MULTIRANGE")) return "'{}'";
    if (EndsWith(type, "RANGE")) return "'empty'";
    // bit(n) takes exactly n bits.
    if (type == "BIT") return "'" + std::string(Size > 0 && Size <= 64 ? Size : 1, '0') + "'";
  } else if (Dbms == "MariaDB" || Dbms == "MySQL") {
    if (const char* sample = Find(kSpatial, type)) return sample;
  }
  switch (Class) {
    case TFieldClass::Integer:
    case TFieldClass::Decimal:
    case TFieldClass::Float:
      return "0";
    case TFieldClass::Boolean:
      return "FALSE";
    case TFieldClass::Date:
      return "'2000-01-01'";
    case TFieldClass::Time:
      return "'00:00:00'";
    case TFieldClass::Timestamp:
      return "'2000-01-01 00:00:00'";
    case TFieldClass::Binary:
      // PostgreSQL reads bytea from its hex text; the others take X'..'.
      return postgres ? "'\\x00'" : "X'00'";
    case TFieldClass::Text:
    case TFieldClass::Native:
    case TFieldClass::Other:
      break;
  }
  return std::string();
}

TFieldFacts FactsOf(const TField& Field, const std::vector<std::string>& Keys,
                    const std::string& Dbms) {
  TFieldFacts facts;
  facts.Class = ClassOf(Field.AdoType, Field.TypeName, Dbms,
                        Dbms == "PostgreSQL" && !Field.FirstValue.empty());
  // The declared type and size are the data-access layer's, per engine; a
  // field made without a driver (no ODBC type: the format editor's example)
  // gives its type name and the size of its class.
  if (Field.SqlType == 0) {
    facts.TypeName = Field.TypeName.substr(0, Field.TypeName.find('('));
    if (facts.Class == TFieldClass::Decimal) {
      facts.SizeText = std::to_string(Field.ColumnSize);
      if (Field.DecimalDigits >= 0) facts.SizeText += "," + std::to_string(Field.DecimalDigits);
    } else if ((facts.Class == TFieldClass::Text || facts.Class == TFieldClass::Binary) &&
               Field.ColumnSize > 0) {
      facts.SizeText = std::to_string(Field.ColumnSize);
    }
  } else {
    facts.TypeName = Field.DeclaredType;
    facts.SizeText = Field.DeclaredSize;
  }
  facts.Nullable = Field.Nullable != TNullable::No;
  facts.Key = KeyMark(Field.FieldName, Keys) == "* ";
  facts.AutoIncrement = Field.AutoIncrement;
  // An enum takes one of its own values.
  facts.Sample = Field.FirstValue.empty()
                     ? SampleOf(facts.Class, Field.TypeName, Dbms, Field.ColumnSize)
                     : SqlQuoted(Field.FirstValue);
  return facts;
}

// "reply_to" gives "replyTo" here and "ReplyTo" from PascalCase.
std::string CamelCase(std::string_view Name, TCodeLanguage Language) {
  return Joined(Name, Language, false);
}

std::string PascalCase(std::string_view Name, TCodeLanguage Language) {
  return Joined(Name, Language, true);
}
