// SPDX-License-Identifier: Apache-2.0
// The expansion step by step, written plainly from the rules: the reference
// that the expansion (which finds the placeholders of a line once) is checked
// against, by the random comparison test and by the expansion fuzzer.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "FieldFacts.h"
#include "RunInputs.h"
#include "UnitMkSql.h"

namespace make_source_reference {

// Goes from left to right and never searches the text it has put in, so a value that contains its
// own placeholder cannot loop. From must not be empty, or the search would stay at one place for
// ever.
inline void ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t hit; (hit = Text.find(From, from)) != std::string::npos;
       from = hit + From.size()) {
    out += Text.substr(from, hit - from) + To;
  }
  Text = out + Text.substr(from);
}

// Drops the first five letters that spell the word in any letter case, even within a longer word,
// and leaves the blanks around them.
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

// The parameter name of the field name at Position of both lists, output
// fields first.
inline std::string ParamOf(const TFormatRec& F, const std::vector<std::string>& Output,
                           const std::vector<std::string>& Where, std::size_t Position) {
  // The names of both lists go to ParameterNames together, without their leading mark character,
  // because the name at one position may depend on the others. Position must be below the sum of
  // both sizes.
  std::vector<std::string> names;
  for (const auto* list : {&Output, &Where}) {
    for (const std::string& e : *list) names.push_back(e.empty() ? "" : e.substr(1));
  }
  return ParameterNames(names, F.Language)[Position];
}

// The camelCase (Pascal false) or PascalCase name of the field name at
// Position of both lists, output fields first, told apart from the others:
// a field whose name is its case keeps it, then the rest in order, each
// taking the first of its case, its case with "_2", "_3", ... that no field
// before has; one field name has one case.
inline std::string CaseOf(const TFormatRec& F, const std::vector<std::string>& Output,
                          const std::vector<std::string>& Where, std::size_t Position,
                          bool Pascal) {
  std::vector<std::string> names;
  for (const auto* list : {&Output, &Where}) {
    for (const std::string& e : *list) names.push_back(e.empty() ? "" : e.substr(1));
  }
  std::vector<std::string> cases;
  for (const std::string& n : names) {
    cases.push_back(Pascal ? PascalCase(n, F.Language) : CamelCase(n, F.Language));
  }
  std::vector<std::string> result(names.size());
  std::vector<bool> done(names.size(), false);
  const auto given = [&](const std::string& Case) {
    for (std::size_t j = 0; j < names.size(); ++j) {
      if (done[j] && result[j] == Case) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != cases[i] || given(cases[i])) continue;
    result[i] = cases[i];
    done[i] = true;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (done[i]) continue;
    for (std::size_t j = 0; j < names.size() && !done[i]; ++j) {
      if (done[j] && names[j] == names[i]) {
        result[i] = result[j];
        done[i] = true;
      }
    }
    if (done[i]) continue;
    std::string name = cases[i];
    for (int k = 2; given(name); ++k) name = cases[i] + "_" + std::to_string(k);
    result[i] = name;
    done[i] = true;
  }
  return result[Position];
}

inline bool StartsWith(const std::string& Text, const std::string& Start) {
  return Text.compare(0, Start.size(), Start) == 0;
}

inline bool HoldsWhere(const std::string& Text) {
  std::string upper = Text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("WHERE") != std::string::npos;
}

// ---- conditions: "[KEY !AUTO TEXT|DATE FIRST]" ----

struct Term {
  std::vector<std::string> Words;
  bool Negated = false;
  bool Place = false;  // FIRST and LAST
};

struct Condition {
  enum { None, Good, Faulty } Is = None;
  std::size_t Length = 0;  // of "[...]"
  std::vector<Term> Terms;
};

inline bool IsFactWord(const std::string& Word) {
  for (const char* w : {"KEY", "AUTO", "NULL", "SIZE", "ALL", "TEXT", "INTEGER", "DECIMAL", "FLOAT",
                        "BOOLEAN", "DATE", "TIME", "TIMESTAMP", "BINARY", "NATIVE", "OTHER"}) {
    if (Word == w) return true;
  }
  return false;
}

// The condition at the start of Text: "[", then capital letters, "!", "|",
// ",", blanks and tabs with a letter among them, then "]".
inline Condition ReadCondition(const std::string& Text) {
  Condition c;
  if (Text.empty() || Text[0] != '[') return c;
  const std::size_t close = Text.find(']');
  if (close == std::string::npos) return c;
  const std::string inside = Text.substr(1, close - 1);
  bool letter = false;
  for (char ch : inside) {
    if (ch >= 'A' && ch <= 'Z') {
      letter = true;
    } else if (ch != '!' && ch != '|' && ch != ',' && ch != ' ' && ch != '\t') {
      return c;
    }
  }
  if (!letter) return c;
  c.Length = close + 1;
  c.Is = Condition::Good;
  // Terms apart at blanks, tabs and commas.
  std::vector<std::string> terms{""};
  for (char ch : inside) {
    if (ch == ' ' || ch == '\t' || ch == ',') {
      terms.emplace_back();
    } else {
      terms.back() += ch;
    }
  }
  for (const std::string& text : terms) {
    if (text.empty()) continue;
    Term t;
    std::string words = text;
    if (words[0] == '!') {
      t.Negated = true;
      words.erase(0, 1);
    }
    words += '|';
    bool places = false;
    bool facts = false;
    for (std::size_t from = 0, bar; (bar = words.find('|', from)) != std::string::npos;
         from = bar + 1) {
      const std::string word = words.substr(from, bar - from);
      if (word == "FIRST" || word == "LAST") {
        places = true;
      } else if (IsFactWord(word)) {
        facts = true;
      } else {
        c.Is = Condition::Faulty;  // unknown or empty word, a "!" in its middle
      }
      t.Words.push_back(word);
    }
    if (places && facts) c.Is = Condition::Faulty;
    t.Place = places;
    c.Terms.push_back(t);
  }
  if (c.Is == Condition::Faulty) c.Terms.clear();
  return c;
}

inline bool Holds(const std::string& Word, const TFieldFacts& Facts) {
  if (Word == "KEY") return Facts.Key;
  if (Word == "AUTO") return Facts.AutoIncrement;
  if (Word == "NULL") return Facts.Nullable;
  if (Word == "SIZE") return !Facts.SizeText.empty();
  if (Word == "ALL") return true;
  std::string name = ClassName(Facts.Class);
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return Word == name;
}

// The positions (in Candidates) of the fields that meet C: every fact term,
// then the place terms by the place among those that meet the fact terms.
inline std::vector<std::size_t> FieldsMeeting(const Condition& C,
                                              const std::vector<std::size_t>& Candidates,
                                              const std::vector<TFieldFacts>& Facts) {
  std::vector<std::size_t> meeting;
  for (std::size_t i : Candidates) {
    bool all = true;
    for (const Term& t : C.Terms) {
      if (t.Place) continue;
      bool any = false;
      for (const std::string& w : t.Words) any = any || Holds(w, Facts[i]);
      all = all && any != t.Negated;
    }
    if (all) meeting.push_back(i);
  }
  std::vector<std::size_t> placed;
  for (std::size_t p = 0; p < meeting.size(); ++p) {
    bool all = true;
    for (const Term& t : C.Terms) {
      if (!t.Place) continue;
      bool any = false;
      for (const std::string& w : t.Words) {
        any = any || (w == "FIRST" ? p == 0 : p + 1 == meeting.size());
      }
      all = all && any != t.Negated;
    }
    if (all) placed.push_back(meeting[p]);
  }
  return placed;
}

// ---- one repetition of one line ----

struct Pass {
  bool Where = false;
  const std::vector<std::string>* Entries = nullptr;
  const std::vector<TFieldFacts>* Facts = nullptr;  // as given, maybe fewer
  std::vector<TFieldFacts> Known;  // one for every entry, the default where none was given
};

struct Inputs {
  const TFormatRec& F;
  const TRunInputs& Run;
  const std::string& NullWrap;  // the #NULLWRAP value, as the template gives it
};

// "###MAPTYPE#" for Facts.
inline std::string MappedTypeByTheRules(const TFormatRec& F, const std::string& NullWrap,
                                        const TFieldFacts& Facts) {
  auto find = [](const std::vector<std::pair<std::string, std::string>>& Map,
                 const std::string& Name, std::string& Found) {
    std::string upper = Name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    bool hit = false;
    for (const auto& [key, text] : Map) {
      std::string k = key;
      for (char& ch : k) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (k == upper && !hit) {
        Found = text;
        hit = true;
      }
    }
    return hit;
  };
  const bool wraps = Facts.Nullable && NullWrap.find('%') != std::string::npos;
  auto wrapped = [&](const std::string& Type) {
    if (!wraps || Type.empty()) return Type;
    std::string out;
    for (char ch : NullWrap) out += ch == '%' ? Type : std::string(1, ch);
    return out;
  };
  const std::string klass = ClassName(Facts.Class);
  std::string found;
  if (Facts.Nullable && find(F.NullTypeMap, Facts.TypeName, found)) return found;
  if (Facts.Nullable && find(F.NullTypeMap, klass, found)) return found;
  if (!Facts.TypeName.empty() && find(F.TypeMap, Facts.TypeName, found)) return wrapped(found);
  if (find(F.TypeMap, klass, found)) return wrapped(found);
  if (Facts.Nullable && find(F.NullTypeMap, "*", found)) return found;
  if (find(F.TypeMap, "*", found)) return wrapped(found);
  return "";
}

// Line (as stored) and Text (what is repeated: the line without its prefix,
// condition or "##[...]") for entry I of the pass, the Place-th of Count
// fields the line or block is written for.
inline std::string Repeat(const Inputs& In, const Pass& P, const std::string& Line,
                          std::string Text, std::size_t I, std::size_t Place, std::size_t Count,
                          bool DropWhere) {
  const TFormatRec& F = In.F;
  const bool hasField = Line.find("###FIELD#") != std::string::npos;
  const bool hasDummy = Line.find("###DUMMY#") != std::string::npos;
  const std::string& sep = P.Where ? F.WhereSep : F.FieldSep;
  const std::string& e = (*P.Entries)[I];
  const TFieldFacts* facts = P.Facts != nullptr && I < P.Facts->size() ? &(*P.Facts)[I] : nullptr;
  const std::string raw = e.empty() ? "" : e.substr(1);
  std::string name = WrittenName(F, In.Run.Names, raw);
  const std::string quote = !e.empty() && e[0] == '*' ? F.TextQ : "";
  std::string dummy = quote + F.Dummy + quote;
  const bool separated = P.Where ? Place > 0 : Place + 1 < Count;
  if (F.AutoQuo && separated) {
    if (hasField && (!hasDummy || P.Where)) {
      name = P.Where ? sep + name : name + sep;
    } else if (hasDummy) {
      dummy = P.Where ? sep + dummy : dummy + sep;
    }
  }
  if (DropWhere) RemoveFirstWhere(Text);
  ReplaceAll(Text, "###FIELD#", name);
  ReplaceAll(Text, "###DUMMY#", dummy);
  ReplaceAll(Text, "###INDEX#", std::to_string(Place + 1));
  ReplaceAll(Text, "###Q#", quote);
  ReplaceAll(Text, "###C#", separated ? sep : "");
  ReplaceAll(Text, "###PARAM#",
             ParamOf(F, In.Run.OutputFields, In.Run.WhereFields,
                     P.Where ? In.Run.OutputFields.size() + I : I));
  // Without facts the fact placeholders give nothing, the sample is the dummy
  // text. In the order of the steps.
  ReplaceAll(Text, "###TYPE#", facts != nullptr ? facts->TypeName : "");
  ReplaceAll(Text, "###SIZE#", facts != nullptr ? facts->SizeText : "");
  ReplaceAll(Text, "###NULL#", facts == nullptr ? "" : facts->Nullable ? "NULL" : "NOT NULL");
  ReplaceAll(Text, "###KEY#", facts != nullptr && facts->Key ? "PRIMARY KEY" : "");
  const std::size_t position = P.Where ? In.Run.OutputFields.size() + I : I;
  ReplaceAll(Text, "###CAMEL#",
             CaseOf(F, In.Run.OutputFields, In.Run.WhereFields, position, false));
  ReplaceAll(Text, "###PASCAL#",
             CaseOf(F, In.Run.OutputFields, In.Run.WhereFields, position, true));
  ReplaceAll(Text, "###MAPTYPE#",
             facts != nullptr ? MappedTypeByTheRules(F, In.NullWrap, *facts) : "");
  std::string sample;
  if (facts != nullptr && !facts->Sample.empty()) {
    sample = facts->Sample;
  } else {
    const std::string& q = facts != nullptr && facts->Class == TFieldClass::Text ? F.TextQ : quote;
    sample = q + F.Dummy + q;
  }
  ReplaceAll(Text, "###SAMPLE#", sample);
  ReplaceAll(Text, "###AUTO#", facts != nullptr && facts->AutoIncrement ? "AUTO" : "");
  return Text;
}

// The fields of the pass, all of them without a condition.
inline std::vector<std::size_t> FieldsOf(const Pass& P, const Condition& C) {
  std::vector<std::size_t> all;
  for (std::size_t i = 0; i < P.Entries->size(); ++i) all.push_back(i);
  return C.Is == Condition::Good ? FieldsMeeting(C, all, P.Known) : all;
}

// A field or where line: its output lines; none for a condition no field meets.
inline std::vector<std::string> ExpandLine(const Inputs& In, const Pass& P, const std::string& Line,
                                           const Condition& C, const std::string& Text) {
  const std::vector<std::size_t> fields = FieldsOf(P, C);
  std::vector<std::string> out;
  for (std::size_t b = 0; b < fields.size(); ++b) {
    out.push_back(Repeat(In, P, Line, Text, fields[b], b, fields.size(), P.Where && b > 0));
  }
  // A plain line over no fields writes one empty line.
  if (fields.empty() && C.Is != Condition::Good) out.emplace_back();
  return out;
}

// A block: its inner lines for each of its fields in turn.
inline std::vector<std::string> ExpandBlock(const Inputs& In, const Pass& P, const Condition& C,
                                            const std::vector<std::string>& Inner) {
  const std::vector<std::size_t> fields = FieldsOf(P, C);
  // Which of the block's fields each inner line is written for, and its text.
  std::vector<std::vector<bool>> writes;
  std::vector<std::string> texts;
  for (const std::string& line : Inner) {
    std::vector<bool> mine(P.Entries->size(), false);
    std::string text = line;
    const Condition own = StartsWith(line, "##[") ? ReadCondition(line.substr(2)) : Condition();
    if (own.Is == Condition::Good) {
      text = line.substr(2 + own.Length);
      for (std::size_t i : FieldsMeeting(own, fields, P.Known)) mine[i] = true;
    } else {
      for (std::size_t i : fields) mine[i] = true;
    }
    writes.push_back(mine);
    texts.push_back(text);
  }
  std::vector<std::string> out;
  for (std::size_t b = 0; b < fields.size(); ++b) {
    bool dropWhere = P.Where && b > 0;
    for (std::size_t k = 0; k < Inner.size(); ++k) {
      if (!writes[k][fields[b]]) continue;
      const bool drops = dropWhere && HoldsWhere(texts[k]);
      if (drops) dropWhere = false;
      out.push_back(Repeat(In, P, Inner[k], texts[k], fields[b], b, fields.size(), drops));
    }
  }
  return out;
}

// What the text after a condition is when it opens a block: "{" with blanks
// around it.
inline bool OpensBlock(const std::string& Text) {
  std::size_t b = 0;
  std::size_t e = Text.size();
  while (b < e && static_cast<unsigned char>(Text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(Text[e - 1]) <= 32) --e;
  return Text.substr(b, e - b) == "{";
}

inline bool ClosesBlock(const std::string& Line) {
  if (!StartsWith(Line, "##}")) return false;
  for (std::size_t i = 3; i < Line.size(); ++i) {
    if (static_cast<unsigned char>(Line[i]) > 32) return false;
  }
  return true;
}

inline bool Repeats(const std::string& Line) {
  return StartsWith(Line, "##F") || StartsWith(Line, "##W");
}

// The expansion of F for Run, with NullWrap the value of its "#NULLWRAP" line
// (empty without one).
inline std::string MakeSource(const TFormatRec& F, const TRunInputs& Run,
                              const std::string& NullWrap = "") {
  const Inputs in{F, Run, NullWrap};
  Pass passes[2];
  for (int w = 0; w < 2; ++w) {
    Pass& p = passes[w];
    p.Where = w == 1;
    p.Entries = w == 1 ? &Run.WhereFields : &Run.OutputFields;
    const std::vector<TFieldFacts>& given = w == 1 ? Run.WhereFacts : Run.OutputFacts;
    p.Facts = given.empty() ? nullptr : &given;
    for (std::size_t i = 0; i < p.Entries->size(); ++i) {
      p.Known.push_back(i < given.size() ? given[i] : TFieldFacts());
    }
  }

  // The table's names: as listed, written as a name (each part of
  // "schema.table" where the format quotes names), its schema written as a
  // name, its own name as it stands.
  const bool writesNames = F.NameQuote != TNameQuote::Off || F.NameEscape != TNameEscape::Off;
  const bool qualified = !Run.SchemaName.empty();
  const std::string& bare = qualified ? Run.BareTableName : Run.TableName;
  const std::string schema =
      writesNames && qualified ? WrittenName(F, Run.Names, Run.SchemaName) : Run.SchemaName;
  std::string table = WrittenName(F, Run.Names, Run.TableName);
  if (qualified && F.NameQuote != TNameQuote::Off) {
    table = schema + "." + WrittenName(F, Run.Names, Run.BareTableName);
  }

  std::vector<std::string> lines;
  for (int32_t k = 0; k < F.LineCount;) {
    const std::string stored = F.Lines[k++];
    std::string rest = stored;
    const Pass* pass = nullptr;
    if (StartsWith(rest, "##F")) {
      rest.erase(0, 3);
      pass = &passes[0];
    }
    if (StartsWith(rest, "##W")) {
      rest.erase(0, 3);
      pass = &passes[1];
    }
    if (pass == nullptr) {
      lines.push_back(stored);
      continue;
    }
    const Condition c = ReadCondition(rest);
    const std::string text = c.Is == Condition::Good ? rest.substr(c.Length) : rest;
    if (c.Is == Condition::Faulty || !OpensBlock(text)) {
      for (const std::string& l : ExpandLine(in, *pass, stored, c, text)) lines.push_back(l);
      continue;
    }
    std::vector<std::string> inner;
    while (k < F.LineCount && !Repeats(F.Lines[k])) {
      const std::string line = F.Lines[k++];
      if (ClosesBlock(line)) break;
      inner.push_back(line);
    }
    for (const std::string& l : ExpandBlock(in, *pass, c, inner)) lines.push_back(l);
  }

  std::string text;
  for (std::string line : lines) {
    ReplaceAll(line, "###TABLECAMEL#", CamelCase(bare, F.Language));
    ReplaceAll(line, "###TABLEPASCAL#", PascalCase(bare, F.Language));
    ReplaceAll(line, "###SCHEMA#", schema);
    ReplaceAll(line, "###TABLENAME#", bare);
    ReplaceAll(line, "###TABLE#", table);
    ReplaceAll(line, "###DATABASE#", Run.DatabaseName);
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

// For the entries alone, without facts: the table name as given, no schema.
inline std::string MakeSource(const TFormatRec& F, const std::vector<std::string>& Output,
                              const std::vector<std::string>& Where, const std::string& Database,
                              const std::string& Table,
                              const TNameRules& Names = StandardNameRules()) {
  TRunInputs run;
  run.OutputFields = Output;
  run.WhereFields = Where;
  run.DatabaseName = Database;
  run.TableName = Table;
  run.BareTableName = Table;
  run.Names = Names;
  return MakeSource(F, run);
}

}  // namespace make_source_reference
