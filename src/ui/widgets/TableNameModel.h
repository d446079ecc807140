// SPDX-License-Identifier: Apache-2.0
// The table list's names as one buffer: a list of 100,000 tables holds their
// bytes and an offset each, where an item per table would hold hundreds of
// bytes.
#pragma once

#include <QAbstractListModel>

#include <cstdint>
#include <string>
#include <vector>

class TTableNameModel : public QAbstractListModel {
public:
  explicit TTableNameModel(QObject* Parent = nullptr) : QAbstractListModel(Parent) {}

  // The names in the order given, UTF-8; the list is replaced as a whole.
  void SetNames(const std::vector<std::string>& Names);
  void Clear() { SetNames({}); }

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
  std::string FBytes;           // every name, one after the other
  std::vector<uint32_t> FEnds;  // where each name ends in FBytes
};
