// SPDX-License-Identifier: Apache-2.0
// Name collation on any bytes. The input gives up to six names (each ended by
// a backslash and another byte; "\\" stands for one backslash). In the root,
// Japanese and English collations the order must be a strict weak order that
// is total: zero only for equal bytes, never a < b with b < a, transitive;
// letter case alone decides only between names that tie otherwise; the sort
// orders by the same comparison and loses no name.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "NameCollation.h"

namespace {

int Sign(int V) {
  return (V > 0) - (V < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  static const std::vector<std::shared_ptr<platform::NameCollation>> collations = {
      std::make_shared<platform::NameCollation>(""),
      std::make_shared<platform::NameCollation>("ja"),
      std::make_shared<platform::NameCollation>("en_US")};
  FuzzedDataProvider provider(Data, Size);
  std::vector<std::string> names;
  while (names.size() < 6 && provider.remaining_bytes() > 0) {
    names.push_back(provider.ConsumeRandomLengthString(64));
  }
  // Case variants, so that ties broken by the bytes take part.
  const std::size_t given = names.size();
  for (std::size_t i = 0; i < given && i < 2; ++i) names.push_back(fuzz::SwapAsciiCase(names[i]));

  for (const auto& collation : collations) {
    const std::string in = " in \"" + collation->LocaleName() + "\"";
    const std::size_t n = names.size();
    std::vector<int> order(n * n);
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) {
        order[a * n + b] = Sign(collation->Compare(names[a], names[b]));
      }
    }
    auto shown = [&](std::size_t a) { return fuzz::Shown(names[a]); };
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) {
        const int ab = order[a * n + b];
        FUZZ_CHECK((ab == 0) == (names[a] == names[b]),
                   "zero only for equal bytes: " + shown(a) + ", " + shown(b) + in);
        FUZZ_CHECK(ab == -order[b * n + a], "antisymmetric: " + shown(a) + ", " + shown(b) + in);
        for (std::size_t c = 0; c < n; ++c) {
          if (ab < 0 && order[b * n + c] < 0) {
            FUZZ_CHECK(order[a * n + c] < 0,
                       "transitive: " + shown(a) + " < " + shown(b) + " < " + shown(c) + in);
          }
        }
      }
    }
    // A name and its case variant have one sort key, so against a third name
    // they can only come out differently where the bytes break a tie.
    for (std::size_t a = 0; a < given && a < 2; ++a) {
      const std::size_t variant = given + a;
      for (std::size_t c = 0; c < n; ++c) {
        const int plain = order[a * n + c];
        const int swapped = order[variant * n + c];
        if (plain == swapped) continue;
        FUZZ_CHECK(plain == Sign(names[a].compare(names[c])) &&
                       swapped == Sign(names[variant].compare(names[c])),
                   "letter case decides between " + shown(a) + " and " + shown(c) + in);
      }
    }

    std::vector<std::string> sorted = names;
    collation->Sort(sorted);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      FUZZ_CHECK(collation->Compare(sorted[i - 1], sorted[i]) <= 0,
                 "sorted by Compare: " + fuzz::Shown(sorted[i - 1]) + " before " +
                     fuzz::Shown(sorted[i]) + in);
    }
    std::vector<std::string> a = names;
    std::vector<std::string> b = sorted;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    FUZZ_CHECK(a == b, "the sort keeps every name" + in);
  }
  return 0;
}
