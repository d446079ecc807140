// SPDX-License-Identifier: Apache-2.0
// Connection strings read by the rules, for the connection fuzzers: the pairs
// of an ADO string, the attributes of an ODBC string as a driver manager reads
// them, and what an ADO value becomes in ODBC.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AdoConnectionString.h"
#include "FuzzSupport.h"
#include "OdbcAttributes.h"

namespace fuzz {

using test_support::Pairs;

inline Pairs PairsOf(const std::vector<db::TConnectionAttribute>& Attributes) {
  Pairs pairs;
  for (const auto& a : Attributes) pairs.emplace_back(a.Key, a.Value);
  return pairs;
}

inline Pairs ParseAdo(const std::string& Text) {
  return PairsOf(db::ParseConnectionString(Text));
}

using test_support::ReadOdbc;

// The text of Value when it is exactly one ODBC braced value ("{", text with
// every "}" doubled, "}" at the very end).
inline std::optional<std::string> InsideOneBracedValue(const std::string& Value) {
  if (Value.empty() || Value[0] != '{') return std::nullopt;
  std::string inside;
  for (std::size_t i = 1; i < Value.size(); ++i) {
    if (Value[i] != '}') {
      inside += Value[i];
    } else if (i + 1 < Value.size() && Value[i + 1] == '}') {
      inside += '}';
      ++i;
    } else {
      if (i + 1 != Value.size()) return std::nullopt;
      return inside;
    }
  }
  return std::nullopt;
}

// What the driver reads for an ADO value: a value typed in ODBC form, one
// braced value, is taken as such; any other value exactly as it is.
inline std::string OdbcReads(const std::string& Value) {
  return InsideOneBracedValue(Value).value_or(Value);
}

inline bool SameIgnoringCase(const std::string& A, const std::string& B) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (lower(A[i]) != lower(B[i])) return false;
  }
  return true;
}

// The value of the last pair named Key, ASCII letter case ignored.
inline std::optional<std::string> Last(const Pairs& P, const std::string& Key) {
  std::optional<std::string> found;
  for (const auto& [key, value] : P) {
    if (SameIgnoringCase(key, Key)) found = value;
  }
  return found;
}

inline std::string ShownPairs(const Pairs& P) {
  std::string out;
  for (const auto& [key, value] : P) out += Shown(key) + "=" + Shown(value) + " ";
  return out;
}

}  // namespace fuzz
