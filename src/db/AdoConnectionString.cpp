// SPDX-License-Identifier: Apache-2.0
#include "AdoConnectionString.h"

#include <algorithm>

#include "DatabaseError.h"
#include "Localized.h"
#include "StringRules.h"

namespace db {

using platform::ContainsAsciiText;
using platform::kSpaceAndTab;
using platform::QuotedByDoubling;
using platform::SameAsciiText;
using platform::Trim;

namespace {

// Rewrites an ADO connection string as an ODBC one. The text is first split into ordered pairs;
// lookups on those pairs ignore ASCII case, and the provider found there selects a branch that
// picks a driver and appends translated attributes. The "User ID" and "Password" pairs stay out of
// that result: CredentialsOf reads them separately and WithCredentials appends them to the
// finished ODBC string. Nothing is shared between calls: each reader of an ADO string parses it
// again, so malformed text throws from each of them.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// At is a zero-based index into the text; the message counts from one, so index 0 is reported as
// 1.
[[noreturn]] void Malformed(std::size_t At) {
  throw EDatabaseError(
      Localized("接続文字列の %1 文字目が正しくありません", {std::to_string(At + 1)}));
}

// After a quoted or braced value only blanks may come before the next ";".
void EndClosedValue(const std::string& Text, std::size_t& i) {
  while (i < Text.size() && IsBlank(Text[i])) ++i;
  // The end of the text is accepted as well. On success i stays on the ";", which the parser's
  // separator loop then skips.
  if (i < Text.size() && Text[i] != ';') Malformed(i);
}

// Last value of Key, or nothing.
const std::string* Find(const std::vector<TConnectionAttribute>& Pairs, const char* Key) {
  // Points into Pairs, so the result is valid only while that vector lives unchanged.
  const std::string* found = nullptr;
  for (const auto& pair : Pairs) {
    // No early exit: with "Data Source=a;Data Source=b" the second match replaces the first and b
    // is found.
    if (SameAsciiText(pair.Key, Key)) found = &pair.Value;
  }
  return found;
}

// An absent key and an empty value both give an empty string; callers that must tell them apart
// use Find.
std::string ValueOf(const std::vector<TConnectionAttribute>& Pairs, const char* Key) {
  const std::string* found = Find(Pairs, Key);
  return found ? *found : std::string();
}

// By the ODBC rules a value goes in raw when it cannot be taken for more than
// one value, and in braces otherwise.
std::string BracedWhenNeeded(const std::string& Value) {
  bool plain = Value.find_first_of(";{}=") == std::string::npos &&
               (Value.empty() || (!IsBlank(Value.front()) && !IsBlank(Value.back())));
  return plain ? Value : BraceOdbcValue(Value);
}

// Whether Value is exactly one ODBC braced value: "{", text with every "}"
// doubled, the closing "}" and nothing after it.
bool IsOneBracedValue(const std::string& Value) {
  if (Value.empty() || Value.front() != '{') return false;
  for (std::size_t i = 1; i < Value.size(); ++i) {
    if (Value[i] != '}') continue;
    if (i + 1 < Value.size() && Value[i + 1] == '}') {
      ++i;  // "}}" stands for one "}"
      continue;
    }
    // The first "}" that is not doubled decides. In "{a};UID=x;{b}" it is at index 2, and 3 is not
    // the length 13, so the text is not one value.
    return i + 1 == Value.size();
  }
  // No closing brace was found, as in "{a" or "{a}}", where the pair counts as text.
  return false;
}

// A value typed in ODBC form, as one braced value, stays as it is; any other
// goes in braces when it needs them, also one that only begins and ends with
// braces ("{a};UID=x;{b}").
std::string OdbcValue(const std::string& Value) {
  return IsOneBracedValue(Value) ? Value : BracedWhenNeeded(Value);
}

// Value must already be in its final ODBC form, since nothing is escaped here. The check of the
// last character keeps an Extended Properties text that ends in ";" from getting a second one.
void Append(std::string& Odbc, const std::string& Key, const std::string& Value) {
  if (!Odbc.empty() && Odbc.back() != ';') Odbc += ';';
  Odbc += Key + "=" + Value;
}

// Wanted is the outer loop, so its order of preference beats the order of registration. The
// registered spelling is returned; empty means that none matched.
std::string FirstRegistered(const std::vector<std::string>& Wanted,
                            const std::vector<std::string>& Registered) {
  for (const auto& name : Wanted) {
    for (const auto& have : Registered) {
      if (SameAsciiText(name, have)) return have;
    }
  }
  return std::string();
}

bool IsJet(const std::string& Provider) {
  return SameAsciiText(Provider, "Microsoft.Jet.OLEDB.3.51") ||
         SameAsciiText(Provider, "Microsoft.Jet.OLEDB.4.0");
}

}  // namespace

std::vector<TConnectionAttribute> ParseConnectionString(const std::string& Text) {
  std::vector<TConnectionAttribute> pairs;
  const std::size_t n = Text.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && (IsBlank(Text[i]) || Text[i] == ';')) ++i;
    if (i >= n) break;
    const std::size_t keyStart = i;
    while (i < n && Text[i] != '=' && Text[i] != ';') ++i;
    // A key that meets ";" or the end before "=" is reported at its first character.
    if (i >= n || Text[i] != '=') Malformed(keyStart);
    TConnectionAttribute pair;
    pair.Key = Trim(Text.substr(keyStart, i - keyStart), kSpaceAndTab);
    if (pair.Key.empty()) Malformed(keyStart);
    ++i;  // "="
    while (i < n && IsBlank(Text[i])) ++i;
    if (i < n && (Text[i] == '"' || Text[i] == '\'')) {
      const char quote = Text[i];
      // Kept so that a missing closing quote is reported where the value began, not at the end of
      // the text.
      const std::size_t open = i++;
      for (;;) {
        if (i >= n) Malformed(open);
        if (Text[i] == quote) {
          // 'it''s' gives it's; the other kind of quote is ordinary text here.
          if (i + 1 < n && Text[i + 1] == quote) {
            pair.Value += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        pair.Value += Text[i++];
      }
      EndClosedValue(Text, i);
    } else if (i < n && Text[i] == '{') {
      const std::size_t open = i;
      pair.Value += Text[i++];
      for (;;) {
        if (i >= n) Malformed(open);
        if (Text[i] == '}') {
          pair.Value += '}';
          // Both braces are kept, unlike a doubled quote, so the value stays in ODBC form and
          // OdbcValue can pass it on unchanged.
          if (i + 1 < n && Text[i + 1] == '}') {
            pair.Value += '}';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        pair.Value += Text[i++];
      }
      EndClosedValue(Text, i);
    } else {
      // Only ";" ends a raw value, so "a=b=c" gives key a with value "b=c", and "a=;" gives an
      // empty value.
      const std::size_t start = i;
      while (i < n && Text[i] != ';') ++i;
      pair.Value = Trim(Text.substr(start, i - start), kSpaceAndTab);
    }
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

std::string BraceOdbcValue(const std::string& Value) {
  return QuotedByDoubling(Value, "{", "}");
}

std::string MapToOdbc(const std::string& ConnectionString, const TDriverLister& Drivers) {
  const std::vector<TConnectionAttribute> pairs = ParseConnectionString(ConnectionString);
  const std::string provider = ValueOf(pairs, "Provider");
  std::string odbc;

  if (SameAsciiText(provider, "SQLOLEDB.1") || SameAsciiText(provider, "SQLOLEDB")) {
    const std::vector<std::string> wanted = {"ODBC Driver 18 for SQL Server",
                                             "ODBC Driver 17 for SQL Server", "FreeTDS"};
    const std::string driver = FirstRegistered(wanted, Drivers());
    if (driver.empty()) {
      throw EDatabaseError(Localized(
          "プロバイダ %1 には SQL Server の ODBC ドライバ (\"ODBC Driver 18 for SQL Server\", "
          "\"ODBC Driver 17 for SQL Server\" または \"FreeTDS\") "
          "が必要ですが、どれも登録されていません",
          {provider}));
    }
    Append(odbc, "DRIVER", BraceOdbcValue(driver));
    Append(odbc, "SERVER", OdbcValue(ValueOf(pairs, "Data Source")));
    Append(odbc, "DATABASE", OdbcValue(ValueOf(pairs, "Initial Catalog")));
    return odbc;
  }
  if (IsJet(provider)) {
    const std::string driver = FirstRegistered({"MDBTools"}, Drivers());
    if (driver.empty()) {
      throw EDatabaseError(Localized(
          "プロバイダ %1 には ODBC ドライバ \"MDBTools\" が必要ですが、登録されていません",
          {provider}));
    }
    Append(odbc, "DRIVER", BraceOdbcValue(driver));
    Append(odbc, "DBQ", OdbcValue(ValueOf(pairs, "Data Source")));
    return odbc;
  }
  if (SameAsciiText(provider, "MSDAORA.1") || SameAsciiText(provider, "MSDAORA")) {
    std::string driver;
    // The list is a temporary that lives until the loop ends, so the name is copied out of it.
    for (const auto& have : Drivers()) {
      if (ContainsAsciiText(have, "Oracle")) {
        driver = have;
        break;
      }
    }
    if (driver.empty()) {
      throw EDatabaseError(
          Localized("プロバイダ %1 には Oracle の ODBC ドライバが必要ですが、登録されていません",
                    {provider}));
    }
    Append(odbc, "DRIVER", BraceOdbcValue(driver));
    Append(odbc, "DBQ", OdbcValue(ValueOf(pairs, "Data Source")));
    return odbc;
  }
  if (provider.empty() || SameAsciiText(provider, "MSDASQL.1") ||
      SameAsciiText(provider, "MSDASQL")) {
    // Must come before the loop: this assigns the whole string, and the other pairs are appended
    // after it.
    if (const std::string* extended = Find(pairs, "Extended Properties")) odbc = *extended;
    for (const auto& pair : pairs) {
      if (SameAsciiText(pair.Key, "Provider") || SameAsciiText(pair.Key, "Persist Security Info") ||
          SameAsciiText(pair.Key, "Extended Properties") || SameAsciiText(pair.Key, "User ID") ||
          SameAsciiText(pair.Key, "Password")) {
        continue;
      }
      if (SameAsciiText(pair.Key, "Data Source")) {
        Append(odbc, "DSN", OdbcValue(pair.Value));
      } else {
        // Repeated keys are each passed on in order, unlike the lookups, where the last one wins.
        Append(odbc, pair.Key, OdbcValue(pair.Value));
      }
    }
    return odbc;
  }
  throw EDatabaseError(Localized("プロバイダ %1 には対応していません", {provider}));
}

std::string DatabaseFileOf(const std::string& ConnectionString) {
  const std::vector<TConnectionAttribute> pairs = ParseConnectionString(ConnectionString);
  const std::string provider = ValueOf(pairs, "Provider");
  if (!IsJet(provider)) return std::string();
  return ValueOf(pairs, "Data Source");
}

std::pair<std::string, std::string> CredentialsOf(const std::string& ConnectionString) {
  const std::vector<TConnectionAttribute> pairs = ParseConnectionString(ConnectionString);
  return {ValueOf(pairs, "User ID"), ValueOf(pairs, "Password")};
}

std::string WithCredentials(const std::string& OdbcString, const std::string& UserName,
                            const std::string& Password) {
  std::string out = OdbcString;
  // BracedWhenNeeded, not OdbcValue: a name or password is literal text, so "{x}" becomes "{{x}}}"
  // and its own braces survive.
  if (!UserName.empty()) Append(out, "UID", BracedWhenNeeded(UserName));
  if (!Password.empty()) Append(out, "PWD", BracedWhenNeeded(Password));
  return out;
}

}  // namespace db
