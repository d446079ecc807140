// SPDX-License-Identifier: Apache-2.0
// Directory listing with the wildcard rules of the format loader.
#pragma once

#include <string>
#include <vector>

// Fills List with the names (no folder) of the regular files that match Mask,
// a folder path followed by a pattern with "*" and "?", letter case ignored.
// Hidden (dot) and read-only files count; a symbolic link counts as what it
// points to. The order is the directory's own. Does nothing when List is
// null; a missing folder gives an empty list.
void ListFiles(const std::string& Mask, std::vector<std::string>* List);
