/*
 * Builds two fonts at a size in pixels rather than points: Qt tries the listed families in order
 * and falls back on the style hint, and the second font also asks for fixed pitch.
 */
#include "Fonts.h"

#include <QStringList>

namespace fonts {

QFont PGothic(int PixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PixelSize);
  return font;
}

QFont Gothic(int PixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                    QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(PixelSize);
  return font;
}

}  // namespace fonts
