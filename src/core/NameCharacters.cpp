// SPDX-License-Identifier: Apache-2.0
#include "NameCharacters.h"

#include <unicode/uchar.h>

bool IsNameCharacter(int32_t Code) {
  if (Code < 0) return false;
  if (Code < 0x80) {
    return (Code >= 'a' && Code <= 'z') || (Code >= 'A' && Code <= 'Z') ||
           (Code >= '0' && Code <= '9');
  }
  const int8_t type = u_charType(Code);
  return u_isalpha(Code) || u_isdigit(Code) || type == U_NON_SPACING_MARK ||
         type == U_COMBINING_SPACING_MARK || type == U_MODIFIER_LETTER;
}

bool CannotBeginAName(int32_t Code) {
  if (Code < 0) return false;
  const int8_t type = u_charType(Code);
  return u_isdigit(Code) || type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK;
}
