// SPDX-License-Identifier: Apache-2.0
// The window program's command line: its own --help and --version, and the
// options that Qt's application object takes. Read before the application
// object is made, so that neither needs a display.
#pragma once

#include <optional>

namespace app {

// The usage text of --help, in the user's language.
const char* Usage();

// Reads the arguments. Returns the exit status when the program ends here:
// 0 after printing the usage or the version on standard output, 1 after
// naming a wrong argument on standard error. Returns nothing when the window
// is to be opened; Qt's options are then left for the application object.
std::optional<int> CheckCommandLine(int Argc, const char* const* Argv);

}  // namespace app
