// SPDX-License-Identifier: Apache-2.0
// Ordering of names as text in the user's language: letter case ignored, digits
// compared as characters (not by numeric value), and ties broken by the raw
// bytes so that the order is always the same.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class NameCollation {
public:
  // The collation of the user's default locale (LC_ALL, LC_MESSAGES, LANG).
  // The C and POSIX locales, which stand for "no language chosen", use the
  // root collation: theirs orders by code point, upper case before lower.
  NameCollation();
  // The collation of an ICU locale name such as "ja" or "en_US".
  explicit NameCollation(const std::string& Locale);
  ~NameCollation();
  NameCollation(const NameCollation&) = delete;
  NameCollation& operator=(const NameCollation&) = delete;

  // Negative, zero or positive; zero only for equal bytes.
  int Compare(const std::string& A, const std::string& B) const;

  // Sorts Names ascending.
  void Sort(std::vector<std::string>& Names) const;

  // The ICU locale the collation was opened for ("" is the root).
  const std::string& LocaleName() const { return locale_; }

private:
  struct Collator;
  std::string SortKey(const std::string& Name) const;

  std::string locale_;
  std::unique_ptr<Collator> collator_;
};

// Sorts Names with the collation of the user's default locale.
void SortNames(std::vector<std::string>& Names);

}  // namespace platform
