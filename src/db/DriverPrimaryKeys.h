// SPDX-License-Identifier: Apache-2.0
// The primary key of a table as the driver reports it, for the kinds whose
// server has no catalog procedure for it.
#pragma once

#include <string>
#include <vector>

#include "ADOConnection.h"

// Adds the primary-key column names of TableName to Keys, in key order,
// through the driver's primary-key catalog call (SQLPrimaryKeys). Throws
// EDatabaseError naming the table when the driver has no such call.
void LookUpDriverPrimaryKeys(const TADOConnection& Connection, const std::string& TableName,
                             std::vector<std::string>& Keys);
