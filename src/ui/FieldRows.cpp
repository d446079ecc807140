// SPDX-License-Identifier: Apache-2.0
#include "FieldRows.h"

#include <QCoreApplication>
#include <QVariant>

#include "StringConvert.h"

namespace field_rows {

namespace {

// Item data of the first column.
enum Role : int { EntryRole = Qt::UserRole, FactsRole, OutputRole, WhereRole };

constexpr int CaptionColumn = 0;

int RoleOf(int Column) {
  return Column == WhereFlagColumn ? WhereRole : OutputRole;
}

// The text a flag shows, in the language of the window; a run reads the
// item data, never this text.
QString FlagText(bool On) {
  return On ? QCoreApplication::translate("FieldRows", "出力") : Q(kFlagOff);
}

// The text of a flag as the catalogue gives it: the window's own text for
// "出力", any other text as it is.
QString ShownFlag(const std::string& Flag) {
  return Flag == kFlagOn ? FlagText(true) : Q(Flag);
}

}  // namespace

std::unique_ptr<QTreeWidgetItem> MakeRow(const TFieldRow& Row, const std::string& Entry,
                                         const TFieldFacts* Facts) {
  auto item = std::make_unique<QTreeWidgetItem>(
      QStringList{Q(Row.Caption), Q(Row.TypeLabel), Q(Row.SizeText), ShownFlag(Row.OutputFlag),
                  ShownFlag(Row.WhereFlag)});
  item->setData(CaptionColumn, EntryRole, QVariant::fromValue(Entry));
  if (Facts != nullptr) item->setData(CaptionColumn, FactsRole, QVariant::fromValue(*Facts));
  item->setData(CaptionColumn, OutputRole, Row.OutputFlag != kFlagOff);
  item->setData(CaptionColumn, WhereRole, Row.WhereFlag != kFlagOff);
  return item;
}

std::unique_ptr<QTreeWidgetItem> MakeRow(const TDescribedField& Field) {
  return MakeRow(Field.Row, Field.Entry, &Field.Facts);
}

bool Flag(const QTreeWidgetItem& Row, int Column) {
  return Row.data(CaptionColumn, RoleOf(Column)).toBool();
}

void SetFlag(QTreeWidgetItem& Row, int Column, bool On) {
  Row.setData(CaptionColumn, RoleOf(Column), On);
  Row.setText(Column, FlagText(On));
}

void ToggleFlag(QTreeWidgetItem& Row, int Column) {
  SetFlag(Row, Column, !Flag(Row, Column));
}

TFieldChoice ChoiceOf(const QTreeWidgetItem& Row) {
  TFieldChoice choice;
  choice.Entry = Row.data(CaptionColumn, EntryRole).value<std::string>();
  const QVariant facts = Row.data(CaptionColumn, FactsRole);
  if (facts.isValid()) choice.Facts = facts.value<TFieldFacts>();
  choice.Flags = {Flag(Row, OutputFlagColumn), Flag(Row, WhereFlagColumn)};
  return choice;
}

}  // namespace field_rows
