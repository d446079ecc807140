// SPDX-License-Identifier: Apache-2.0
// The expansion step by step, written plainly from the rules: the reference
// that the expansion (which finds the placeholders of a line once) is checked
// against, by the random comparison test and by the expansion fuzzer.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "UnitMkSql.h"

namespace make_source_reference {

inline void ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t hit; (hit = Text.find(From, from)) != std::string::npos;
       from = hit + From.size()) {
    out += Text.substr(from, hit - from) + To;
  }
  Text = out + Text.substr(from);
}

inline void RemoveFirstWhere(std::string& Text) {
  for (std::size_t i = 0; i + 5 <= Text.size(); ++i) {
    std::string word = Text.substr(i, 5);
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word == "WHERE") {
      Text.erase(i, 5);
      return;
    }
  }
}

// The parameter names of the distinct field names of both lists, by name.
// The parameter name of the field name at Position of both lists, output
// fields first.
inline std::string ParamOf(const TFormatRec& F, const std::vector<std::string>& Output,
                           const std::vector<std::string>& Where, std::size_t Position) {
  std::vector<std::string> names;
  for (const auto* list : {&Output, &Where}) {
    for (const std::string& e : *list) names.push_back(e.empty() ? "" : e.substr(1));
  }
  return ParameterNames(names, F.Language)[Position];
}

inline std::string Expand(const TFormatRec& F, const std::string& Stored, std::string L, bool Where,
                          const std::vector<std::string>& Entries,
                          const std::vector<std::string>& Output,
                          const std::vector<std::string>& WhereFields, const TNameRules& Names) {
  const bool hasField = Stored.find("###FIELD#") != std::string::npos;
  const bool hasDummy = Stored.find("###DUMMY#") != std::string::npos;
  const std::string& sep = Where ? F.WhereSep : F.FieldSep;
  std::string out;
  const std::size_t n = Entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& e = Entries[i];
    const std::string raw = e.empty() ? "" : e.substr(1);
    std::string name = WrittenName(F, Names, raw);
    std::string quote = !e.empty() && e[0] == '*' ? F.TextQ : "";
    std::string dummy = quote + F.Dummy + quote;
    const bool separated = Where ? i > 0 : i + 1 < n;
    if (F.AutoQuo && separated) {
      if (hasField && (!hasDummy || Where)) {
        name = Where ? sep + name : name + sep;
      } else if (hasDummy) {
        dummy = Where ? sep + dummy : dummy + sep;
      }
    }
    std::string copy = L;
    if (Where && i > 0) RemoveFirstWhere(copy);
    ReplaceAll(copy, "###FIELD#", name);
    ReplaceAll(copy, "###DUMMY#", dummy);
    ReplaceAll(copy, "###INDEX#", std::to_string(i + 1));
    ReplaceAll(copy, "###Q#", quote);
    ReplaceAll(copy, "###C#", separated ? sep : "");
    ReplaceAll(copy, "###PARAM#", ParamOf(F, Output, WhereFields, Where ? Output.size() + i : i));
    // No facts are given here: the fact placeholders give nothing, the sample
    // is the dummy text. In the order of the steps.
    for (const char* fact : {"###TYPE#", "###SIZE#", "###NULL#", "###KEY#"}) {
      ReplaceAll(copy, fact, "");
    }
    ReplaceAll(copy, "###CAMEL#", CamelCase(raw, F.Language));
    ReplaceAll(copy, "###PASCAL#", PascalCase(raw, F.Language));
    ReplaceAll(copy, "###MAPTYPE#", "");
    ReplaceAll(copy, "###SAMPLE#", quote + F.Dummy + quote);
    ReplaceAll(copy, "###AUTO#", "");
    out += copy;
    if (i + 1 < n) out += "\r\n";
  }
  return out;
}

inline std::string MakeSource(const TFormatRec& F, const std::vector<std::string>& Output,
                              const std::vector<std::string>& Where, const std::string& Database,
                              const std::string& Table,
                              const TNameRules& Names = StandardNameRules()) {
  std::string text;
  for (int32_t k = 0; k < F.LineCount; ++k) {
    std::string line = F.Lines[k];
    std::string L = line;
    if (L.rfind("##F", 0) == 0) {
      L.erase(0, 3);
      line = Expand(F, F.Lines[k], L, false, Output, Output, Where, Names);
    }
    if (L.rfind("##W", 0) == 0) {
      L.erase(0, 3);
      line = Expand(F, F.Lines[k], L, true, Where, Output, Where, Names);
    }
    // The table name as given: no schema, its own name never written as a name.
    ReplaceAll(line, "###SCHEMA#", "");
    ReplaceAll(line, "###TABLENAME#", Table);
    ReplaceAll(line, "###TABLE#", WrittenName(F, Names, Table));
    ReplaceAll(line, "###DATABASE#", Database);
    text += line + "\r\n";
  }
  text += "----------------------------------------------------------\r\n";
  if (!F.TrimEnd) return text;
  std::string trimmed;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2) {
    std::string line = text.substr(from, end - from);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    trimmed += line + "\r\n";
  }
  return trimmed + text.substr(from);
}

}  // namespace make_source_reference
