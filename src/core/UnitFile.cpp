// SPDX-License-Identifier: Apache-2.0
#include "UnitFile.h"

#include <filesystem>
#include <system_error>

#include "WildcardMask.h"

void ListFiles(const std::string& Mask, std::vector<std::string>* List) {
  if (List == nullptr) return;
  List->clear();

  const std::string::size_type slash = Mask.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : Mask.substr(0, slash + 1);
  const platform::WildcardMask pattern(slash == std::string::npos ? Mask : Mask.substr(slash + 1));

  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    if (error) return;
    const std::string name = it->path().filename().string();
    if (!pattern.Matches(name)) continue;
    // A symbolic link counts as what it points to: a link to a regular file is
    // listed, a link to a folder or a dangling link is not.
    std::error_code statusError;
    if (!it->is_regular_file(statusError) || statusError) continue;
    List->push_back(name);
  }
}
