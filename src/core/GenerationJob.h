// SPDX-License-Identifier: Apache-2.0
// The text of one generation run, as the window and sorvane-gen make it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FieldFacts.h"
#include "NameQuoting.h"

// The text of one generation run: the expansion of every entry of the format
// list (positions 0 to EntryCount - 1) that Ticked accepts, joined in list
// order. AfterEntry, when set, runs after each entry, ticked or not. Names are
// the name rules of the connection the fields come from; OutputFacts and
// WhereFacts, when given, the facts of the fields in the order of their lists.
std::string MakeRunText(const std::vector<std::string>& OutputFields,
                        const std::vector<std::string>& WhereFields,
                        const std::string& DatabaseName, const std::string& TableName,
                        int EntryCount, const std::function<bool(int Entry)>& Ticked,
                        const std::function<void(int Entry)>& AfterEntry = {},
                        const TNameRules& Names = StandardNameRules(),
                        const std::vector<TFieldFacts>& OutputFacts = {},
                        const std::vector<TFieldFacts>& WhereFacts = {});

// Text with every CR LF pair made an LF; a lone CR or LF stays. How
// sorvane-gen's --lf and the result pane's save with LF line ends write a
// run's text.
std::string WithLfLineEnds(const std::string& Text);
