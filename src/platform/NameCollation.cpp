// SPDX-License-Identifier: Apache-2.0
#include "NameCollation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace platform {

// Owns the ICU collator. As a separate member it is destroyed even when the NameCollation
// constructor throws after ucol_open, so the handle is closed then too.
struct NameCollation::Collator {
  UCollator* handle = nullptr;
  ~Collator() {
    if (handle != nullptr) ucol_close(handle);
  }
};

namespace {

std::string DefaultLocale() {
  std::string name = uloc_getDefault();
  // ICU maps the C and POSIX locales to en_US_POSIX.
  if (name == "en_US_POSIX" || name == "c" || name == "posix") return "";
  return name;
}

// UTF-8 to UTF-16 with ill-formed bytes as U+FFFD.
std::u16string ToUtf16(const std::string& Text) {
  // UTF-16 never needs more units than UTF-8 has bytes, so this is enough with one more for the
  // terminator.
  std::u16string out(Text.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(&out[0]), static_cast<int32_t>(out.size()), &length,
                       Text.data(), static_cast<int32_t>(Text.size()), 0xFFFD, nullptr, &status);
  // A name that cannot be converted gets an empty text; the byte tie-break still gives it a fixed
  // place among its equals.
  if (U_FAILURE(status)) return std::u16string();
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// Full case folding, so that letter case alone never tells two names apart;
// the tertiary strength that follows still tells full-width from half-width
// forms and kana kinds apart.
std::u16string FoldCase(const std::u16string& Text) {
  // Full folding can lengthen text, as when "ß" becomes "ss"; one character grows to three at
  // most.
  std::u16string out(Text.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length =
      u_strFoldCase(reinterpret_cast<UChar*>(&out[0]), static_cast<int32_t>(out.size()),
                    reinterpret_cast<const UChar*>(Text.data()), static_cast<int32_t>(Text.size()),
                    U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return Text;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

NameCollation::NameCollation() : NameCollation(DefaultLocale()) {}

NameCollation::NameCollation(const std::string& Locale)
    : locale_(Locale), collator_(std::make_unique<Collator>()) {
  UErrorCode status = U_ZERO_ERROR;
  collator_->handle = ucol_open(locale_.c_str(), &status);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("collation not available: ") + u_errorName(status));
  }
  ucol_setStrength(collator_->handle, UCOL_TERTIARY);
  // With numeric collation off, "a10" sorts before "a2", because 1 comes before 2.
  ucol_setAttribute(collator_->handle, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("collation not available: ") + u_errorName(status));
  }
}

NameCollation::~NameCollation() = default;

std::string NameCollation::SortKey(const std::string& Name) const {
  std::u16string folded = FoldCase(ToUtf16(Name));
  const auto* text = reinterpret_cast<const UChar*>(folded.data());
  const auto length = static_cast<int32_t>(folded.size());
  // A first guess that saves a second call for short names. ICU returns the full size needed even
  // when the buffer is too small, so one retry with that size is enough.
  std::string key(64, '\0');
  int32_t needed =
      ucol_getSortKey(collator_->handle, text, length, reinterpret_cast<uint8_t*>(&key[0]),
                      static_cast<int32_t>(key.size()));
  if (needed > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(needed));
    needed = ucol_getSortKey(collator_->handle, text, length, reinterpret_cast<uint8_t*>(&key[0]),
                             needed);
  }
  // The key ends in a zero byte that belongs to no level.
  key.resize(needed > 0 ? static_cast<std::size_t>(needed) - 1 : 0);
  return key;
}

int NameCollation::Compare(const std::string& A, const std::string& B) const {
  // std::string compares its characters as unsigned bytes, which is the order that ICU sort keys
  // are made for.
  int byKey = SortKey(A).compare(SortKey(B));
  if (byKey != 0) return byKey;
  return A.compare(B);
}

void NameCollation::Sort(std::vector<std::string>& Names) const {
  // Each key is built once here rather than at every comparison of the sort.
  std::vector<std::string> keys;
  keys.reserve(Names.size());
  for (const std::string& name : Names) keys.push_back(SortKey(name));
  // Indexes are sorted instead of names, so that keys and names stay paired. The names must not
  // move until the sort is over, since the comparison reads them.
  std::vector<std::size_t> order(Names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    int byKey = keys[a].compare(keys[b]);
    if (byKey != 0) return byKey < 0;
    return Names[a] < Names[b];
  });
  std::vector<std::string> sorted;
  sorted.reserve(Names.size());
  for (std::size_t i : order) sorted.push_back(std::move(Names[i]));
  Names.swap(sorted);
}

void SortNames(std::vector<std::string>& Names) {
  // Opens a collator on each call; for repeated sorting, keep a NameCollation and use its Sort.
  NameCollation().Sort(Names);
}

}  // namespace platform
