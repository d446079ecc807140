// SPDX-License-Identifier: Apache-2.0
// When a table or field name must be quoted in the SQL that a template
// writes, and how: from what the connection's driver says of its engine
// (quote character, how unquoted names are folded, its keywords), or by the
// SQL standard when there is no connection.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ADOConnection.h"

// How an engine folds names that are not quoted (SQLGetInfo's
// SQL_IDENTIFIER_CASE, in the same order).
enum class TIdentifierCase { Unknown = 0, Upper = 1, Lower = 2, Sensitive = 3, Mixed = 4 };

class TNameRules {
public:
  // The SQL standard's double quote and reserved words, with no folding rule:
  // for an expansion without a connection.
  TNameRules();
  // The rules of one engine. An empty Quote (the driver has none, or said
  // nothing) takes the standard's double quote. DriverKeywords are added to
  // the SQL and ODBC reserved words; letter case does not matter.
  TNameRules(std::string Quote, TIdentifierCase Case, std::vector<std::string> DriverKeywords);

  // Whether Name needs quotes: it is not a plain identifier (a letter or "_",
  // then letters, digits or "_"; a character outside ASCII counts as a letter
  // when it is a Unicode letter, mark or digit), it is a keyword, or the
  // engine would fold it to another name (an upper-case ASCII letter where
  // unquoted names fold to lower case, a lower-case one where they fold to
  // upper case). The empty name needs quotes.
  bool NeedsQuotes(std::string_view Name) const;
  // Name in the quote characters, every quote character inside it doubled.
  std::string Quoted(std::string_view Name) const;

  const std::string& Quote() const { return FQuote; }
  TIdentifierCase Case() const { return FCase; }
  // Whether both give the same answers: the same quote, folding and
  // keywords. Rules never change once made, and a copy shares its original's
  // keywords, so a copy is told the same at once.
  friend bool operator==(const TNameRules& A, const TNameRules& B);
  friend bool operator!=(const TNameRules& A, const TNameRules& B) { return !(A == B); }

private:
  bool IsKeyword(std::string_view Name) const;

  std::string FQuote;
  TIdentifierCase FCase;
  // The driver's, upper-cased and sorted; shared by the copies.
  std::shared_ptr<const std::vector<std::string>> FKeywords;
  // Bit c of entry n: some keyword of n characters begins with letter c, so
  // that most names are told apart from every keyword at once.
  std::array<uint32_t, 65> FFirstLetters{};
};

// The rules of TNameRules(), made once.
const TNameRules& StandardNameRules();

// The rules of the engine behind an open Connection, as its driver reports them.
TNameRules NameRulesOf(const TADOConnection& Connection);
