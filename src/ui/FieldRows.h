// SPDX-License-Identifier: Apache-2.0
// The rows of the field list lvField: the texts the list shows (caption with
// its key mark, type label, size, the flags "出力" and "-") and, beside them
// as item data of the first column, what a run reads: the field's entry, its
// facts and its two flags. A run never reads the shown texts.
#pragma once

#include <QTreeWidgetItem>

#include <memory>
#include <string>

#include "GenerationSession.h"

namespace field_rows {

// The columns of the flags.
constexpr int OutputFlagColumn = 3;
constexpr int WhereFlagColumn = 4;

// A row that shows Row, whose entry is Entry and whose facts are Facts (none
// when null), with the flags Row shows.
std::unique_ptr<QTreeWidgetItem> MakeRow(const TFieldRow& Row, const std::string& Entry,
                                         const TFieldFacts* Facts);
// A row of a described field.
std::unique_ptr<QTreeWidgetItem> MakeRow(const TDescribedField& Field);

// Whether flag Column (OutputFlagColumn or WhereFlagColumn) of Row is on.
bool Flag(const QTreeWidgetItem& Row, int Column);
// Sets flag Column of Row: its data and its text.
void SetFlag(QTreeWidgetItem& Row, int Column, bool On);
void ToggleFlag(QTreeWidgetItem& Row, int Column);

// The field of Row as a run takes it.
TFieldChoice ChoiceOf(const QTreeWidgetItem& Row);

}  // namespace field_rows
