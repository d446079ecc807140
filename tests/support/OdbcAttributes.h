// SPDX-License-Identifier: Apache-2.0
// The attributes of an ODBC connection string as a driver manager reads
// them, for the tests and fuzzers of the connection strings we build.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The attributes of an ODBC connection string: key up to "=", a value in
// braces ends at the "}" that is not doubled ("}}" is one "}"), any other
// value at ";". Empty segments are skipped. Nothing for a text a driver
// manager could read in more than one way: a segment without "=", an open
// brace, text after a closing brace.
inline std::optional<Pairs> ReadOdbc(const std::string& Text) {
  Pairs pairs;
  std::size_t i = 0;
  while (i < Text.size()) {
    if (Text[i] == ';') {
      ++i;
      continue;
    }
    const std::size_t equals = Text.find('=', i);
    const std::size_t semicolon = Text.find(';', i);
    if (equals == std::string::npos || equals > semicolon) return std::nullopt;
    std::string key = Text.substr(i, equals - i);
    std::string value;
    i = equals + 1;
    if (i < Text.size() && Text[i] == '{') {
      for (++i;; ++i) {
        if (i >= Text.size()) return std::nullopt;
        if (Text[i] == '}') {
          if (i + 1 < Text.size() && Text[i + 1] == '}') {
            value += '}';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += Text[i];
      }
      if (i < Text.size() && Text[i] != ';') return std::nullopt;
    } else {
      const std::size_t end = std::min(Text.find(';', i), Text.size());
      value = Text.substr(i, end - i);
      i = end;
    }
    pairs.emplace_back(std::move(key), std::move(value));
  }
  return pairs;
}

}  // namespace test_support
