// The window fonts: the Japanese Windows fonts first, then the Japanese fonts
// found on this system.
#pragma once

#include <QFont>

namespace fonts {

// Proportional "ＭＳ Ｐゴシック" when installed, else IPAPGothic or Noto Sans CJK JP.
QFont PGothic(int PixelSize);
// Fixed-pitch "ＭＳ ゴシック" when installed, else IPAGothic or Noto Sans Mono CJK JP.
QFont Gothic(int PixelSize);

}  // namespace fonts
