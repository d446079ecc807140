// SPDX-License-Identifier: Apache-2.0
#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace fonts {
namespace {

// Fontconfig names a family in the locale's language where the font gives
// such a name: under a Japanese locale the IPA fonts are listed as
// "IPAゴシック" and "IPA Pゴシック", so the lists below carry both names.
// The wanted families that are installed, in order; all of them when none is,
// so that Qt's own fallback still applies. Asking only for installed families
// spares the search for a substitute of a missing one, a noticeable part of
// the start-up.
QStringList Installed(const QStringList& Wanted) {
  const QStringList installed = QFontDatabase::families();
  QStringList found;
  for (const QString& family : Wanted) {
    if (installed.contains(family, Qt::CaseInsensitive)) found << family;
  }
  return found.isEmpty() ? Wanted : found;
}

}  // namespace

QFont PGothic(int PixelSize) {
  static const QStringList families =
      Installed({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                 QStringLiteral("IPA Pゴシック"), QStringLiteral("Noto Sans CJK JP"),
                 QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PixelSize);
  return font;
}

QFont Code(int PixelSize) {
  static const QStringList families = [] {
    // One monospace font for the characters it has: the first installed
    // one, else the desktop's own.
    const QStringList installed = QFontDatabase::families();
    QString code;
    for (const QString& family :
         {QStringLiteral("Inconsolata"), QStringLiteral("DejaVu Sans Mono")}) {
      if (installed.contains(family, Qt::CaseInsensitive)) {
        code = family;
        break;
      }
    }
    if (code.isEmpty()) code = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return QStringList{code} +
           Installed({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                      QStringLiteral("IPAゴシック"), QStringLiteral("Noto Sans Mono CJK JP"),
                      QStringLiteral("Noto Sans CJK JP")});
  }();
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(PixelSize);
  return font;
}

}  // namespace fonts
