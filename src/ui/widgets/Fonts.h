// SPDX-License-Identifier: Apache-2.0
// The window fonts: the Japanese Windows fonts first, then the Japanese fonts
// found on this system; for code, a monospace font before them.
#pragma once

#include <QFont>

namespace fonts {

// Proportional "ＭＳ Ｐゴシック" when installed, else IPAPGothic or Noto Sans CJK JP.
QFont PGothic(int PixelSize);
// The code panes' font: Inconsolata, else DejaVu Sans Mono, else the
// desktop's monospace font, for the characters it has (a backslash for U+005C, where the Japanese
// fonts draw a yen sign), then fixed-pitch "ＭＳ ゴシック", IPAGothic or Noto Sans Mono CJK JP for
// Japanese text. Inconsolata's half-width cell is half an em, so that a full-width character is two
// cells wide, as in the Japanese fonts.
QFont Code(int PixelSize);

}  // namespace fonts
