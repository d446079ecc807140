// SPDX-License-Identifier: Apache-2.0
// The text of one generation run, as the window and sorvane-gen make it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "RunInputs.h"

struct TFormatRec;

// The text of one generation run: the expansion of every entry of the format
// list (positions 0 to EntryCount - 1) that Ticked accepts, for Inputs,
// joined in list order. AfterEntry, when set, runs after each entry, ticked
// or not. The run's expansions share one scratch, so what they work out of
// the fields is worked out once.
std::string MakeRunText(const TRunInputs& Inputs, int EntryCount,
                        const std::function<bool(int Entry)>& Ticked,
                        const std::function<void(int Entry)>& AfterEntry = {});

// The same, with no AfterEntry, its expanded lines going into WorkRecord, a
// record of the caller's, instead of the format table's work record: runs on
// several threads at once, each with its own, do not share one.
std::string MakeRunText(const TRunInputs& Inputs, int EntryCount,
                        const std::function<bool(int Entry)>& Ticked, TFormatRec& WorkRecord);

// Text with every CR LF pair made an LF; a lone CR or LF stays. How
// sorvane-gen's --lf and the result pane's save with LF line ends write a
// run's text.
std::string WithLfLineEnds(const std::string& Text);
