// SPDX-License-Identifier: Apache-2.0
// A source view shown on the offscreen platform with a small text of a few
// lines, full-width characters and a tab, for the view's tests.
#pragma once

#include <QFontMetricsF>
#include <QTest>

#include <string>

#include "SourceView.h"
#include "UiTestSupport.h"

namespace source_view_test {

// Lines 0-4: the last one is the empty line after the final line end.
inline const std::string kText = "SELECT a\r\nFROM 表名\r\nWHERE x = 1\r\n\tb\r\n";
inline const QString kPlain = QStringLiteral("SELECT a\nFROM 表名\nWHERE x = 1\n\tb\n");
// The view's margin around the text.
constexpr int kMargin = 4;

struct ShownView {
  TSourceView Widget;
  explicit ShownView(const std::string& Text) {
    ui_test::App();
    Widget.resize(400, 300);
    Widget.SetText(Text);
    Widget.show();
    Widget.activateWindow();
    Widget.setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Widget));
  }
  // Half-width character cells of the fixed-pitch font.
  qreal Cell() const {
    return QFontMetricsF(Widget.font()).horizontalAdvance(QString(10, QLatin1Char('M'))) / 10;
  }
  // A point in the viewport at X pixels into the text on Line.
  QPoint At(int Line, qreal X) const {
    const int height = Widget.fontMetrics().lineSpacing();
    const int row = Line - Widget.FirstVisibleLine();
    return QPoint(kMargin + qRound(X), kMargin + row * height + height / 2);
  }
};

}  // namespace source_view_test
