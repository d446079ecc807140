// SPDX-License-Identifier: Apache-2.0
// Field names as parameter and variable names: what a template writes after
// ":" or "@", as a bound parameter's name or as a variable of a code snippet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The programming language of a template's code, whose keywords a variable
// name must not be.
enum class TCodeLanguage { None = 0, Cpp, Java, Python, CSharp, Go, TypeScript, Kotlin, Rust };

// The language a "#LANGUAGE" value names: "CPP", "JAVA", "PYTHON", "CSHARP",
// "GO", "TYPESCRIPT", "KOTLIN" or "RUST" (blanks at the ends aside); None for
// any other.
TCodeLanguage CodeLanguageOf(std::string_view Value);

// Whether Name is a keyword of Language (always false for None).
bool IsLanguageKeyword(TCodeLanguage Language, std::string_view Name);

// The parameter names of Names (the field names of one expansion), in the
// same order; a name that stands more than once (a field that is an output
// and a where field) gets one result. A name keeps its letters and digits
// (a character outside ASCII counts as one when it is a Unicode letter, mark
// or digit) and every other character becomes "_"; a leading digit, or an
// empty name, gets a "_" in front; a keyword of Language gets a "_" after it.
// Two names never get one result, also not when they differ only in letter
// case, folded as Unicode folds it (parameters of some engines ignore case;
// "Ä" and "ä" are one name as "ID" and "id" are): a name that is a
// parameter name as it stands keeps it, and the others, in order, get "_2",
// "_3" and so on after theirs while it is taken.
std::vector<std::string> ParameterNames(const std::vector<std::string>& Names,
                                        TCodeLanguage Language);

// The same, as views: a name that keeps its own points into Names, the others
// into Storage (emptied first), valid while Storage is not changed.
void ParameterNames(const std::vector<std::string_view>& Names, TCodeLanguage Language,
                    std::vector<std::string_view>& Result, std::vector<std::string>& Storage);
