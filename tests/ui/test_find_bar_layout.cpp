// SPDX-License-Identifier: Apache-2.0
// The find bar over the result pane keeps every control whole: at each width
// the main window can have, and with each thing its status line can say, no
// two controls overlap, no text is cut, and the bar stays inside the pane;
// in Japanese and in English (tests/ui/CMakeLists.txt).
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SourceFindBar.h"
#include "SourceView.h"
#include "UiTestSupport.h"

namespace {

using namespace ui_test;

// A status text of the bar, in the window's language.
QString Status(const char* Japanese) {
  return QCoreApplication::translate("TSourceFindBar", Japanese);
}

std::string Describe(const QRect& Rect) {
  std::ostringstream out;
  out << Rect.x() << "," << Rect.y() << " " << Rect.width() << "x" << Rect.height();
  return out.str();
}

std::string NameOf(const QWidget& Widget) {
  return Widget.objectName().isEmpty() ? Widget.metaObject()->className() : S(Widget.objectName());
}

// What is wrong with the bar as it is shown now; nothing when all is well.
std::vector<std::string> Faults(const TSourceView& Pane, const TSourceFindBar& Bar) {
  std::vector<std::string> faults;
  if (!Bar.isVisible()) return {"the bar is hidden"};
  const QRect area = Pane.viewport()->geometry();
  if (!area.contains(Bar.geometry())) {
    faults.push_back("the bar " + Describe(Bar.geometry()) + " leaves the pane's text area " +
                     Describe(area));
  }
  std::vector<const QWidget*> shown;
  for (const QWidget* child : Bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) shown.push_back(child);
  }
  if (shown.size() != 6) faults.push_back(std::to_string(shown.size()) + " controls shown, not 6");
  for (size_t i = 0; i < shown.size(); ++i) {
    const QWidget* child = shown[i];
    const std::string name = NameOf(*child);
    if (!Bar.contentsRect().contains(child->geometry())) {
      faults.push_back(name + " " + Describe(child->geometry()) + " leaves the bar " +
                       Describe(Bar.contentsRect()));
    }
    for (size_t j = 0; j < i; ++j) {
      const QWidget* other = shown[j];
      if (other->geometry().intersects(child->geometry())) {
        faults.push_back(name + " " + Describe(child->geometry()) + " overlaps " + NameOf(*other) +
                         " " + Describe(other->geometry()));
      }
    }
    if (const auto* label = qobject_cast<const QLabel*>(child)) {
      const QFontMetrics metrics(label->font());
      if (metrics.horizontalAdvance(label->text()) > label->contentsRect().width() ||
          metrics.height() > label->contentsRect().height()) {
        faults.push_back(name + " cuts \"" + S(label->text()) + "\" to " +
                         Describe(label->contentsRect()));
      }
    } else if (qobject_cast<const QAbstractButton*>(child)) {
      const QSize wanted = child->sizeHint();
      if (wanted.width() > child->width() || wanted.height() > child->height()) {
        faults.push_back(name + " is " + Describe(child->geometry()) + ", smaller than its " +
                         std::to_string(wanted.width()) + "x" + std::to_string(wanted.height()));
      }
    }
  }
  // The search box's clear button stays inside the box.
  const auto* edit = Bar.findChild<QLineEdit*>(QStringLiteral("edFind"));
  bool clearShown = false;
  for (const QToolButton* button : edit->findChildren<QToolButton*>()) {
    if (!button->isVisible()) continue;
    clearShown = true;
    if (!edit->rect().contains(button->geometry())) {
      faults.push_back("the clear button " + Describe(button->geometry()) +
                       " leaves the search box " + Describe(edit->rect()));
    }
  }
  if (!clearShown) faults.push_back("the search box shows no clear button");
  return faults;
}

std::string Joined(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += "\n  " + line;
  return text;
}

class FindBarLayout : public ::testing::Test {
protected:
  void SetUp() override {
    Window = OpenWindow(Program);
    Window->ShowPanel(5);
    Pane = Find<TSourceView>(*Window, "meSQL");
    ASSERT_NE(Pane, nullptr);
    Pane->SetText("SELECT a FROM t\r\nWHERE b = 1\r\n");
    Pane->setFocus();
    QTest::keyClick(Pane, Qt::Key_F, Qt::ControlModifier);
    Bar = Pane->FindBar();
    Edit = Find<QLineEdit>(*Bar, "edFind");
    ASSERT_TRUE(Bar->isVisible() && Edit != nullptr);
    // Typed text shows the search box's clear button, made on its first showing.
    QTest::keyClicks(Edit, QStringLiteral("SELECT"));
  }

  ProgramFolder Program;
  DialogScript Dialogs;
  std::unique_ptr<TFormMain> Window;
  TSourceView* Pane = nullptr;
  TSourceFindBar* Bar = nullptr;
  QLineEdit* Edit = nullptr;
};

TEST_F(FindBarLayout, NothingOverlapsOrIsCutAtAnyWindowWidthWithAnyStatus) {
  // Each status, from a search typed and then a key (none for Key_unknown).
  const struct {
    const char* Name;
    QString What;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QString Status;
  } statuses[] = {
      {"found", QStringLiteral("FROM"), Qt::Key_unknown, Qt::NoModifier, QString()},
      {"not found", QStringLiteral("zz"), Qt::Key_unknown, Qt::NoModifier,
       Status("見つかりません")},
      {"round the end", QStringLiteral("SELECT"), Qt::Key_Return, Qt::NoModifier,
       Status("先頭に戻って検索しました")},
      {"back round the start", QStringLiteral("SELECT"), Qt::Key_Return, Qt::ShiftModifier,
       Status("末尾に戻って検索しました")},
  };
  const int narrowest = std::max(Window->minimumWidth(), Window->minimumSizeHint().width());
  ASSERT_GT(narrowest, 0);
  // Named widths first, then every width in between, where a row may break.
  std::vector<int> widths = {narrowest, 640, 800, 1024, 1500, 1920};
  for (int width = narrowest + 1; width < 1600; width += 3) widths.push_back(width);

  int failed = 0;
  for (const int width : widths) {
    Window->resize(width, 600);
    QCoreApplication::processEvents();
    ASSERT_EQ(Window->width(), width);
    // Resized while open, with the last width's status still shown.
    std::vector<std::string> faults = Faults(*Pane, *Bar);
    EXPECT_TRUE(faults.empty()) << "window resized to " << width << " px:" << Joined(faults);
    if (!faults.empty() && ++failed == 8) return;
    for (const auto& status : statuses) {
      // Opened afresh, with no status yet, as the pane now is.
      QTest::keyClick(Edit, Qt::Key_Escape);
      Pane->Select(0, 0);
      QTest::keyClick(Pane, Qt::Key_F, Qt::ControlModifier);
      Edit->setText(status.What);
      if (status.Key != Qt::Key_unknown) QTest::keyClick(Edit, status.Key, status.Modifiers);
      QCoreApplication::processEvents();
      ASSERT_EQ(Bar->Status(), status.Status) << status.Name;
      faults = Faults(*Pane, *Bar);
      EXPECT_TRUE(faults.empty()) << "window " << width << " px, pane " << Pane->width() << " px, "
                                  << status.Name << ":" << Joined(faults);
      if (faults.empty()) continue;
      if (++failed == 8) return;  // enough to tell what is wrong
      break;
    }
  }
}

// The status keeps room for its longest text in the font it has when the bar
// opens, also after a font change made while the bar was closed.
TEST_F(FindBarLayout, TheStatusKeepsRoomForItsLongestTextInTheFontOfItsOpening) {
  QTest::keyClick(Edit, Qt::Key_Escape);
  ASSERT_FALSE(Bar->isVisible());
  QFont larger = Pane->font();
  larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() * 2 : 30);
  Pane->setFont(larger);
  QTest::keyClick(Pane, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(Bar->isVisible());
  const QLabel* status = Find<QLabel>(*Bar, "lbFindStatus");
  const QFontMetrics metrics(status->font());
  for (const QString& text : {Status("見つかりません"), Status("先頭に戻って検索しました"),
                              Status("末尾に戻って検索しました")}) {
    EXPECT_GE(status->minimumWidth(), metrics.horizontalAdvance(text)) << text.toStdString();
  }
}

}  // namespace
