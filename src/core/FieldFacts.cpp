#include "FieldFacts.h"

#include <unicode/utf8.h>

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
  auto end = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  const auto* bytes = reinterpret_cast<const uint8_t*>(Name.data());
  const int32_t length = static_cast<int32_t>(Name.size());
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 code = 0;
    U8_NEXT(bytes, at, length, code);
    const bool ascii = code >= 0 && code < 0x80;
    const char c = ascii ? static_cast<char>(code) : '\0';
    const bool wordCharacter = IsNameCharacter(code);
    if (!wordCharacter) {
      end();
      continue;
    }
    if (ascii && IsUpper(c) && !word.empty()) {
      const char last = word.back();
      const bool nextLower = at < length && IsLower(Name[static_cast<std::size_t>(at)]);
      if (IsLower(last) || IsDigit(last) || (IsUpper(last) && nextLower)) end();
    }
    word.append(Name.data() + start, static_cast<std::size_t>(at - start));
  }
  end();
  return words;
}

std::string Lowered(std::string Word) {
  for (char& c : Word) c = platform::AsciiLower(c);
  return Word;
}

std::string Capitalised(std::string Word) {
  Word = Lowered(std::move(Word));
  if (!Word.empty()) Word[0] = platform::AsciiUpper(Word[0]);
  return Word;
}

std::string Joined(std::string_view Name, TCodeLanguage Language, bool Pascal) {
  std::string out;
  const std::vector<std::string> words = WordsOf(Name);
  for (std::size_t i = 0; i < words.size(); ++i) {
    out += i == 0 && !Pascal ? Lowered(words[i]) : Capitalised(words[i]);
  }
  if (out.empty() || IsDigit(out.front())) out.insert(0, "_");
  if (IsLanguageKeyword(Language, out)) out += '_';
  return out;
}

}  // namespace

TFieldClass ClassOf(int AdoType, std::string_view TypeName) {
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
    default:
      return TFieldClass::Other;
  }
}

const char* ClassName(TFieldClass Class) {
  switch (Class) {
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

std::string SampleOf(TFieldClass Class, std::string_view TypeName, std::string_view Dbms) {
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
      return Dbms == "PostgreSQL" ? "'\\x00'" : "X'00'";
    case TFieldClass::Text:
      return std::string();
    case TFieldClass::Other:
      break;
  }
  const std::string type = platform::AsciiUppercase(std::string(TypeName));
  if (type == "UUID" || type == "UNIQUEIDENTIFIER") return "'00000000-0000-0000-0000-000000000000'";
  if (type == "JSON" || type == "JSONB") return "'{}'";
  if (type == "INET") return "'127.0.0.1'";
  if (type == "CIDR") return "'127.0.0.0/8'";
  if (type == "MACADDR" || type == "MACADDR8") return "'00:00:00:00:00:00'";
  if (type == "XML") return "'<x/>'";
  if (type == "INTERVAL") return "'0'";
  return std::string();
}

TFieldFacts FactsOf(const TField& Field, const std::vector<std::string>& Keys,
                    const std::string& Dbms) {
  TFieldFacts facts;
  facts.TypeName = Field.TypeName;
  facts.Class = ClassOf(Field.AdoType, Field.TypeName);
  if (facts.Class == TFieldClass::Decimal) {
    facts.SizeText = std::to_string(Field.ColumnSize);
    if (Field.DecimalDigits >= 0) facts.SizeText += "," + std::to_string(Field.DecimalDigits);
  } else if ((facts.Class == TFieldClass::Text || facts.Class == TFieldClass::Binary) &&
             Field.ColumnSize > 0) {
    facts.SizeText = std::to_string(Field.ColumnSize);
  }
  facts.Nullable = Field.Nullable != TNullable::No;
  facts.Key = KeyMark(Field.FieldName, Keys) == "* ";
  facts.AutoIncrement = Field.AutoIncrement;
  facts.Sample = SampleOf(facts.Class, facts.TypeName, Dbms);
  return facts;
}

std::string CamelCase(std::string_view Name, TCodeLanguage Language) {
  return Joined(Name, Language, false);
}

std::string PascalCase(std::string_view Name, TCodeLanguage Language) {
  return Joined(Name, Language, true);
}
