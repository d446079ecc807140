// SPDX-License-Identifier: Apache-2.0
// A connection string of ADO syntax. Its pairs, written again (quoted, or as
// typed where the text allows), read back as the same pairs; the ODBC string
// of its provider holds exactly the attributes its pairs stand for, so no
// value adds or changes an attribute, and neither do the user name and the
// password put after them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AdoConnectionString.h"
#include "ConnectionText.h"
#include "DatabaseError.h"
#include "FuzzSupport.h"

namespace {

using fuzz::Pairs;

// A quote mark inside the value is written twice so that it does not end the value: a"b in double
// quotes becomes "a""b".
std::string Quoted(const std::string& Value, char Quote) {
  std::string out(1, Quote);
  for (char c : Value) {
    out += c;
    if (c == Quote) out += Quote;
  }
  return out + Quote;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// As typed when the reader would take the text back unchanged.
std::string AsTypedWherePossible(const std::string& Value) {
  // A semicolon would end a bare value, blanks at either end would be trimmed, and a leading quote
  // or brace would open a quoted form. Only the first character matters for quotes, so a"b stays
  // bare while "ab is quoted. An empty value is written as nothing after the equals sign.
  const bool plain =
      Value.find(';') == std::string::npos &&
      (Value.empty() || (!IsBlank(Value.front()) && !IsBlank(Value.back()) &&
                         Value.front() != '"' && Value.front() != '\'' && Value.front() != '{'));
  return plain ? Value : Quoted(Value, '"');
}

enum class Style { Double, Single, AsTyped };

// Keys are written bare in every style; only the form of the value changes. Each pair, the last
// one too, ends with a semicolon.
std::string Write(const Pairs& P, Style S) {
  std::string out;
  for (const auto& [key, value] : P) {
    out += key + "=";
    out += S == Style::Double   ? Quoted(value, '"')
           : S == Style::Single ? Quoted(value, '\'')
                                : AsTypedWherePossible(value);
    out += ";";
  }
  return out;
}

// Handed to MapToOdbc as the driver list. ExpectedOdbc names three of these drivers literally, so
// a change here has to be made there as well.
const std::vector<std::string> kDrivers = {"SQLite3", "FreeTDS", "MDBTools",
                                           "Oracle 21 ODBC driver"};

// The attributes that the ODBC string of P must hold; nothing for an unknown
// provider, or when Extended Properties is not itself a well-formed ODBC text.
std::optional<Pairs> ExpectedOdbc(const Pairs& P, bool& Unknown) {
  // A missing provider and an empty one are treated alike: both pass the checks below and are
  // handled as MSDASQL.
  const std::string provider = fuzz::Last(P, "Provider").value_or("");
  const std::string source = fuzz::OdbcReads(fuzz::Last(P, "Data Source").value_or(""));
  Unknown = false;
  if (fuzz::SameIgnoringCase(provider, "SQLOLEDB.1") ||
      fuzz::SameIgnoringCase(provider, "SQLOLEDB")) {
    // All three attributes are expected even when the pairs lack a source or a catalog; the other
    // pairs add nothing.
    return Pairs{{"DRIVER", "FreeTDS"},
                 {"SERVER", source},
                 {"DATABASE", fuzz::OdbcReads(fuzz::Last(P, "Initial Catalog").value_or(""))}};
  }
  if (fuzz::SameIgnoringCase(provider, "Microsoft.Jet.OLEDB.3.51") ||
      fuzz::SameIgnoringCase(provider, "Microsoft.Jet.OLEDB.4.0")) {
    return Pairs{{"DRIVER", "MDBTools"}, {"DBQ", source}};
  }
  if (fuzz::SameIgnoringCase(provider, "MSDAORA.1") ||
      fuzz::SameIgnoringCase(provider, "MSDAORA")) {
    return Pairs{{"DRIVER", "Oracle 21 ODBC driver"}, {"DBQ", source}};
  }
  if (!provider.empty() && !fuzz::SameIgnoringCase(provider, "MSDASQL.1") &&
      !fuzz::SameIgnoringCase(provider, "MSDASQL")) {
    // Both failures return nullopt, so this flag tells them apart: an unknown provider must be
    // refused by MapToOdbc, while unreadable Extended Properties only leave nothing to compare.
    Unknown = true;
    return std::nullopt;
  }
  Pairs expected;
  if (std::optional<std::string> extended = fuzz::Last(P, "Extended Properties")) {
    std::optional<Pairs> inside = fuzz::ReadOdbc(*extended);
    if (!inside) return std::nullopt;
    expected = *inside;
  }
  // The remaining pairs follow the attributes of Extended Properties in their own order. With
  // MSDASQL, Data Source=a;X=1 is expected as DSN=a, then X=1. The user name and password are left
  // out here because WithCredentials adds them later.
  for (const auto& [key, value] : P) {
    if (fuzz::SameIgnoringCase(key, "Provider") ||
        fuzz::SameIgnoringCase(key, "Persist Security Info") ||
        fuzz::SameIgnoringCase(key, "Extended Properties") ||
        fuzz::SameIgnoringCase(key, "User ID") || fuzz::SameIgnoringCase(key, "Password")) {
      continue;
    }
    expected.emplace_back(fuzz::SameIgnoringCase(key, "Data Source") ? "DSN" : key,
                          fuzz::OdbcReads(value));
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  // Built with its length, so zero bytes stay part of the text.
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  Pairs pairs;
  try {
    pairs = fuzz::ParseAdo(text);
  } catch (const EDatabaseError&) {
    bool refused = false;
    try {
      db::MapToOdbc(text, [] { return kDrivers; });
    } catch (const EDatabaseError&) {
      refused = true;
    }
    // The parser and MapToOdbc must agree on what is malformed, or a text refused by one would
    // still reach the driver through the other.
    FUZZ_CHECK(refused, "MapToOdbc takes a text that the parser refuses");
    return 0;
  }

  for (Style style : {Style::Double, Style::Single, Style::AsTyped}) {
    const std::string written = Write(pairs, style);
    Pairs again;
    try {
      again = fuzz::ParseAdo(written);
    } catch (const EDatabaseError& e) {
      fuzz::Fail("the pairs written again do not parse: " + fuzz::Shown(written) + ": " + e.what());
    }
    // The comparison covers keys, values, order and repeated keys.
    FUZZ_CHECK(again == pairs, "written " + fuzz::Shown(written) + " reads " +
                                   fuzz::ShownPairs(again) + ", not " + fuzz::ShownPairs(pairs));
  }

  const std::string user = fuzz::Last(pairs, "User ID").value_or("");
  const std::string password = fuzz::Last(pairs, "Password").value_or("");
  const auto credentials = db::CredentialsOf(text);
  FUZZ_CHECK(credentials.first == user && credentials.second == password, "CredentialsOf");
  const std::string provider = fuzz::Last(pairs, "Provider").value_or("");
  const bool jet = fuzz::SameIgnoringCase(provider, "Microsoft.Jet.OLEDB.3.51") ||
                   fuzz::SameIgnoringCase(provider, "Microsoft.Jet.OLEDB.4.0");
  // Only the two Jet providers have a database file; for any other provider the result must be
  // empty.
  FUZZ_CHECK(db::DatabaseFileOf(text) == (jet ? fuzz::Last(pairs, "Data Source").value_or("") : ""),
             "DatabaseFileOf");

  bool unknown = false;
  const std::optional<Pairs> expected = ExpectedOdbc(pairs, unknown);
  std::string odbc;
  try {
    odbc = db::MapToOdbc(text, [] { return kDrivers; });
  } catch (const EDatabaseError&) {
    // Malformed Extended Properties leave the flag false, so a refusal because of them fails here
    // too.
    FUZZ_CHECK(unknown, "MapToOdbc refuses the known provider " + fuzz::Shown(provider));
    return 0;
  }
  FUZZ_CHECK(!unknown, "MapToOdbc takes the unknown provider " + fuzz::Shown(provider));
  // Past this point expected holds a value, which the message and the credentials check below
  // dereference.
  if (!expected) return 0;
  const std::optional<Pairs> got = fuzz::ReadOdbc(odbc);
  FUZZ_CHECK(got == expected, "ODBC string " + fuzz::Shown(odbc) + " holds " +
                                  (got ? fuzz::ShownPairs(*got) : "no clear attributes") +
                                  ", not " + fuzz::ShownPairs(*expected));

  // An empty user name or password must add no attribute at all. The others come last, UID before
  // PWD, and must read back exactly as given.
  Pairs withCredentials = *expected;
  if (!user.empty()) withCredentials.emplace_back("UID", user);
  if (!password.empty()) withCredentials.emplace_back("PWD", password);
  const std::string full = db::WithCredentials(odbc, user, password);
  const std::optional<Pairs> gotFull = fuzz::ReadOdbc(full);
  FUZZ_CHECK(gotFull == withCredentials,
             "with the credentials " + fuzz::Shown(full) + " holds " +
                 (gotFull ? fuzz::ShownPairs(*gotFull) : "no clear attributes"));
  return 0;
}
