// SPDX-License-Identifier: Apache-2.0
#include "TableNameModel.h"

#include <stdexcept>

void TTableNameModel::SetNames(const std::vector<std::string>& Names) {
  beginResetModel();
  std::size_t size = 0;
  for (const std::string& name : Names) size += name.size();
  if (size > UINT32_MAX) throw std::length_error("too many table names");
  std::string bytes;
  bytes.reserve(size);
  std::vector<uint32_t> ends;
  ends.reserve(Names.size());
  for (const std::string& name : Names) {
    bytes += name;
    // Offsets count bytes, not characters. The names "ab", "" and "cde" give ends 2, 2 and 5, so
    // an empty name still has its own row.
    ends.push_back(static_cast<uint32_t>(bytes.size()));
  }
  FBytes = std::move(bytes);
  FEnds = std::move(ends);
  endResetModel();
}

int TTableNameModel::rowCount(const QModelIndex& Parent) const {
  // The list is flat: a valid parent is itself a row and has no children.
  return Parent.isValid() ? 0 : static_cast<int>(FEnds.size());
}

QVariant TTableNameModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() < 0 ||
      static_cast<std::size_t>(Index.row()) >= FEnds.size()) {
    return QVariant();
  }
  if (Role != Qt::DisplayRole && Role != Qt::EditRole && Role != Qt::ToolTipRole) return QVariant();
  const std::size_t row = static_cast<std::size_t>(Index.row());
  // A name begins where the one before it ends, and row 0 at byte 0; with ends 2, 2 and 5, row 2
  // takes bytes 2 to 4.
  const uint32_t begin = row == 0 ? 0 : FEnds[row - 1];
  return QString::fromUtf8(FBytes.data() + begin, static_cast<qsizetype>(FEnds[row] - begin));
}

Qt::ItemFlags TTableNameModel::flags(const QModelIndex& Index) const {
  // Without the editable flag, views offer no editing, although data() answers the edit role.
  return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
