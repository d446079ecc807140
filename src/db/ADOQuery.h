// SPDX-License-Identifier: Apache-2.0
// The query object: runs one statement with text parameters bound in order
// (for example the catalog call "{call sp_pkeys(?)}") and walks its rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ADODataSet.h"

class TADOQuery : public TADODataSet {
public:
  explicit TADOQuery(TADOConnection& Connection) : TADODataSet(Connection) {}

  const std::string& SQL() const { return FSQL; }
  void SetSQL(const std::string& Text) { FSQL = Text; }
  // Values of the "?" markers, bound as text parameters, never put in the text.
  void SetParameters(std::vector<std::string> Values) { FParameters = std::move(Values); }

  // Runs the statement and moves to the first row. Throws on failure; the
  // query stays closed then.
  void Open();
  void Close() noexcept override;

  // True when there is no current row (no rows, or past the last one).
  bool Eof() const { return FEof; }
  void Next();
  int FieldCount() const { return FColumnCount; }
  // Column Index (0 is the first) of the current row as text; NULL gives "".
  std::string FieldAsString(int Index) const;

private:
  void Fetch();

  std::string FSQL;
  std::vector<std::string> FParameters;
  int FColumnCount = 0;
  bool FEof = true;
  std::vector<std::optional<std::string>> FRow;
};
