// SPDX-License-Identifier: Apache-2.0
// Which characters a name is made of, for the names that need quotes and the
// parameter names alike: ASCII letters and digits, and outside ASCII what
// Unicode calls a letter, mark or digit.
#pragma once

#include <cstdint>

// Whether Code (a code point; negative for a malformed one) is a letter,
// mark or digit.
bool IsNameCharacter(int32_t Code);

// Whether a name cannot begin with Code: a digit, or a mark (spacing or not)
// that joins the character before it.
bool CannotBeginAName(int32_t Code);
