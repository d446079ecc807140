// SPDX-License-Identifier: Apache-2.0
#include "GenerationJob.h"

#include "UnitMkSql.h"

namespace {

// Joins the expansions of the ticked entries into one text, in list order. Both public forms end
// in one loop and differ in the scratch they give it and in whether a callback runs after each
// entry. A separate helper rewrites line ends.
std::string RunTextWith(TExpansionScratch& scratch, const TRunInputs& Inputs, int EntryCount,
                        const std::function<bool(int Entry)>& Ticked,
                        const std::function<void(int Entry)>& AfterEntry) {
  std::string result;
  for (int i = 0; i < EntryCount; ++i) {
    if (Ticked(i)) {
      std::string source;
      MakeSource(Inputs, i, source, scratch);
      result += source;
    }
    if (AfterEntry) AfterEntry(i);
  }
  return result;
}

}  // namespace

std::string MakeRunText(const TRunInputs& Inputs, int EntryCount,
                        const std::function<bool(int Entry)>& Ticked,
                        const std::function<void(int Entry)>& AfterEntry) {
  TExpansionScratch scratch;
  return RunTextWith(scratch, Inputs, EntryCount, Ticked, AfterEntry);
}

std::string MakeRunText(const TRunInputs& Inputs, int EntryCount,
                        const std::function<bool(int Entry)>& Ticked, TFormatRec& WorkRecord) {
  TExpansionScratch scratch(WorkRecord);
  return RunTextWith(scratch, Inputs, EntryCount, Ticked, {});
}

std::string WithLfLineEnds(const std::string& Text) {
  std::string lf;
  lf.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // A CR is dropped only when an LF follows directly, so "a\r\r\nb" becomes "a\r\nb": the first
    // CR precedes another CR and stays. The length test keeps a CR at the very end.
    if (!(Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')) lf += Text[i];
  }
  return lf;
}
