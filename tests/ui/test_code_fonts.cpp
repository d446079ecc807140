// SPDX-License-Identifier: Apache-2.0
// The fonts of the code panes (the result pane, the format editor's text and
// its preview): the Japanese fonts draw U+005C as a yen sign, so code is drawn
// in a monospace font whose U+005C is a backslash, and Japanese text in the
// Japanese font, each full-width character two half-width cells wide.
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>

#include <string>
#include <vector>

#include "SourceView.h"
#include "UiTestSupport.h"
#include "UnitFormat.h"

namespace {

using namespace ui_test;

// A Japanese locale lists the IPA font by its Japanese name.
const QStringList kJapaneseFamilies = {
    QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
    QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")};

// The font that draws Character when it is laid out in Font, and its glyph.
struct Drawn {
  QRawFont Font;
  quint32 Glyph = 0;
};
Drawn DrawnIn(const QFont& Font, const QString& Character) {
  QTextLayout layout(Character, Font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  EXPECT_EQ(runs.size(), 1);
  if (runs.isEmpty() || runs.constFirst().glyphIndexes().isEmpty()) return {};
  return {runs.constFirst().rawFont(), runs.constFirst().glyphIndexes().constFirst()};
}

// A backslash runs from the top left to the bottom right: the ink of its top
// third lies well left of the ink of its bottom third. A yen sign's top is a
// V over a stem in the middle, its ink centred in both.
bool LooksLikeABackslash(const Drawn& Glyph) {
  const QImage ink = Glyph.Font.alphaMapForGlyph(Glyph.Glyph, QRawFont::PixelAntialiasing)
                         .convertToFormat(QImage::Format_Alpha8);
  if (ink.isNull() || ink.height() < 6) return false;
  const auto centre = [&ink](int From, int To) {
    double sum = 0, weighted = 0;
    for (int y = From; y < To; ++y) {
      const uchar* row = ink.constScanLine(y);
      for (int x = 0; x < ink.width(); ++x) {
        const int alpha = row[x];
        sum += alpha;
        weighted += alpha * x;
      }
    }
    return sum > 0 ? weighted / sum : -1.0;
  };
  const int third = ink.height() / 3;
  const double top = centre(0, third);
  const double bottom = centre(ink.height() - third, ink.height());
  return top >= 0 && bottom >= 0 && bottom - top > ink.width() / 4.0;
}

TEST(CodeFonts, BackslashesAreBackslashesAndJapaneseComesFromTheJapaneseFont) {
  ProgramFolder program;
  std::unique_ptr<TFormMain> window = OpenWindow(program);
  TFormFormat editor(program.Formats() + "/new.txt");
  struct Pane {
    const char* Name;
    QWidget* Widget;
  };
  const Pane panes[] = {{"meSQL", Find<TSourceView>(*window, "meSQL")},
                        {"meFormat", Find<QWidget>(editor, "meFormat")},
                        {"meFormatPreview", Find<TSourceView>(editor, "meFormatPreview")}};
  for (const Pane& pane : panes) {
    SCOPED_TRACE(pane.Name);
    ASSERT_NE(pane.Widget, nullptr);
    const QFont font = pane.Widget->font();
    EXPECT_EQ(font.pixelSize(), 15);
    // The first family is installed, monospace, and no Japanese font.
    const QString first = font.families().value(0);
    EXPECT_FALSE(kJapaneseFamilies.contains(first, Qt::CaseInsensitive)) << S(first);
    EXPECT_EQ(QFontInfo(font).family(), first);
    EXPECT_TRUE(QFontInfo(font).fixedPitch());

    const Drawn backslash = DrawnIn(font, QStringLiteral("\\"));
    EXPECT_EQ(backslash.Font.familyName(), first);
    QFont primary(first);
    primary.setPixelSize(15);
    EXPECT_TRUE(QFontMetrics(primary).inFontUcs4(U'\\'));
    EXPECT_TRUE(LooksLikeABackslash(backslash)) << S(backslash.Font.familyName());
    for (const QString& japanese :
         {QStringLiteral("表"), QStringLiteral("ア"), QStringLiteral("ｱ")}) {
      const QString family = DrawnIn(font, japanese).Font.familyName();
      EXPECT_TRUE(kJapaneseFamilies.contains(family, Qt::CaseInsensitive))
          << S(japanese) << " is drawn in " << S(family);
    }

    // Half-width characters share one cell width, full-width ones take two.
    const QFontMetricsF metrics(font);
    const qreal cell = metrics.horizontalAdvance(QLatin1Char('\\'));
    for (const QString& half :
         {QStringLiteral("i"), QStringLiteral("W"), QStringLiteral("\""), QStringLiteral("ｱ")}) {
      EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(half), cell) << S(half);
    }
    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("表名")), 4 * cell);
  }
}

}  // namespace
