// SPDX-License-Identifier: Apache-2.0
// Expands the first template of the folder it is given for a small table, and
// makes a connection object, so that the core links with what lies under it.
#include <iostream>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "UnitMkSql.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: host_program FORMAT-FOLDER/\n";
    return 2;
  }
  int entries = 0;
  LoadFormatTable(
      argv[1], [&](const std::string&) { return entries++; },
      [](const std::string& Text) { std::cerr << Text << '\n'; });
  if (entries == 0) return 1;
  const TADOConnection connection;
  if (connection.Connected()) return 1;
  std::string text;
  MakeSource({" id", "*name"}, {" id"}, "db", "customers", 0, text);
  std::cout << text;
  return 0;
}
