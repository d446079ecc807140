// SPDX-License-Identifier: Apache-2.0
#include "SourceView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextLayout>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "AtomicFile.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "GenerationJob.h"
#include "SourceFindBar.h"
#include "SourceViewAccessible.h"
#include "TextEncoding.h"

namespace {

// The pane's margin around the text and its tab stops, as a plain text edit has them.
constexpr int kMargin = 4;
constexpr qreal kTabStop = 80;

bool IsWordChar(QChar Ch) {
  return Ch.isLetterOrNumber() || Ch == QLatin1Char('_') || Ch.isMark();
}

// The length of the well-formed UTF-8 sequence at P, or 0 for a byte that
// starts none (overlong forms, surrogates and values past U+10FFFF included).
int SequenceLength(const unsigned char* P, const unsigned char* End) {
  const unsigned char lead = *P;
  if (lead < 0x80) return 1;
  int length = 0;
  // These bounds apply to the second byte alone, where the special cases show; later bytes need
  // only be continuation bytes. After E0, for instance, the second byte must be A0 to BF, because
  // E0 80 80 would be an overlong form.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length test comes first, so a sequence cut off by End is refused before its second byte is
  // read.
  if (End - P < length || P[1] < low || P[1] > high) return 0;
  for (int i = 2; i < length; ++i) {
    if ((P[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The text with each byte that starts no well-formed sequence shown as U+FFFD.
std::string WellFormed(const std::string& Text) {
  std::string out;
  out.reserve(Text.size() + 16);
  const auto* p = reinterpret_cast<const unsigned char*>(Text.data());
  const unsigned char* end = p + Text.size();
  while (p < end) {
    const int length = SequenceLength(p, end);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // One byte is skipped, not the whole failed sequence, so that what follows gets its own
      // chance. E3 81 41 becomes two U+FFFD and then the letter A.
      ++p;
    } else {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
      p += length;
    }
  }
  return out;
}

// Decodes well-formed UTF-8. A byte order mark is a character like any other
// here, wherever it stands, so that every line decodes to its own length.
QString Decode(const char* Data, int Size) {
  // Size units are always enough: sequences of one to three bytes give one unit and four bytes
  // give two. The surplus is cut off at the end.
  QString out(Size, Qt::Uninitialized);
  auto* to = reinterpret_cast<char16_t*>(out.data());
  const auto* p = reinterpret_cast<const unsigned char*>(Data);
  const unsigned char* end = p + Size;
  int n = 0;
  while (p < end) {
    // The lead byte alone decides how many bytes are read, with no check against the end. Callers
    // must therefore pass well-formed text cut at line boundaries, never inside a sequence.
    const unsigned lead = *p;
    if (lead < 0x80) {
      to[n++] = static_cast<char16_t>(lead);
      ++p;
    } else if (lead < 0xE0) {
      to[n++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (lead < 0xF0) {
      to[n++] = static_cast<char16_t>(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
    } else {
      // Characters past U+FFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600, whose
      // upper bits give D83D and whose lower ten bits give DE00.
      const char32_t code =
          (((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F)) -
          0x10000;
      to[n++] = static_cast<char16_t>(0xD800 + (code >> 10));
      to[n++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      p += 4;
    }
  }
  out.truncate(n);
  return out;
}

// Lays Layout out as one line that never wraps, with the pane's tab stops.
void LayOutLine(QTextLayout& Layout) {
  // The option has to be in place before beginLayout, since the line is shaped with it. Without
  // wrapping, the single createLine call takes the whole text, which is why callers look at
  // lineAt(0) alone.
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(kTabStop);
  Layout.setTextOption(option);
  Layout.setCacheEnabled(true);
  Layout.beginLayout();
  QTextLine line = Layout.createLine();
  if (line.isValid()) line.setPosition(QPointF(0, 0));
  Layout.endLayout();
}

// The folder a save dialog starts in: the last save's while it exists, else
// the user's documents folder, else the home folder; never the working
// folder, which is the source tree when Sorvane is started from it.
QString StartFolder(const QString& LastFolder) {
  if (!LastFolder.isEmpty() && QFileInfo(LastFolder).isDir()) return LastFolder;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

// Adds the choice of line ends under the file type of Dialog (Qt's own
// dialog), starting at Lf, and gives it.
QComboBox* AddLineEndChoice(QFileDialog& Dialog, bool Lf) {
  QComboBox* lineEnds = std::make_unique<QComboBox>(&Dialog).release();
  lineEnds->setObjectName(QStringLiteral("cbLineEnd"));
  lineEnds->addItem(QStringLiteral("CR LF (Windows)"));
  lineEnds->addItem(QCoreApplication::translate("TSourceView", "LF (Linux、macOS)"));
  lineEnds->setCurrentIndex(Lf ? 1 : 0);
  QLabel* label = std::make_unique<QLabel>(
                      QCoreApplication::translate("TSourceView", "改行コード(&L):"), &Dialog)
                      .release();
  label->setBuddy(lineEnds);
  if (auto* grid = qobject_cast<QGridLayout*>(Dialog.layout())) {
    // The rows are the folder, the list, the file name and the file type.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(lineEnds, row, 1);
  }
  return lineEnds;
}

// The detail list of Qt's own dialog gives its name column a fixed width
// and the date column what is left, which cuts the dates: the size, type
// and date columns fit their texts and the name column takes the rest.
void FitDetailColumns(QFileDialog& Dialog) {
  auto* details = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (details == nullptr) return;
  QHeaderView* header = details->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

bool DarkTheme(const QPalette& Palette) {
  return Palette.color(QPalette::Base).lightness() < 128;
}

// The colours of keywords, strings, numbers and comments, in TokenKind's order.
const QColor* TokenColours(bool Dark) {
  // Layout indexes these arrays with the token's kind, so both need an entry for each kind, in the
  // same order.
  static const QColor light[] = {QColor(0, 0, 200), QColor(163, 21, 21), QColor(9, 134, 88),
                                 QColor(0, 128, 0)};
  static const QColor dark[] = {QColor(86, 156, 214), QColor(214, 157, 133), QColor(181, 206, 168),
                                QColor(106, 170, 85)};
  return Dark ? dark : light;
}

}  // namespace

TSourceView::TSourceView(QWidget* Parent)
    : QAbstractScrollArea(Parent), Bar(std::make_unique<TSourceFindBar>(*this)) {
  InstallSourceViewAccessibility();
  setFont(fonts::Code(15));
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  Bar->hide();
  SetText({});
}

// Defined here because the header only forward-declares TSourceFindBar and QTextLayout, and the
// unique_ptr members need the complete types to delete them.
TSourceView::~TSourceView() = default;

void TSourceView::SetText(const std::string& Utf8CrLf) {
  // A screen reader is told what went and what came; nobody else pays for it.
  const bool reader = QAccessible::isActive();
  const QString before = reader ? toPlainText() : QString();
  // What the view showed: the lines that the new text has as they were keep
  // their line starts and layouts, and only the rows that changed are painted
  // again (a text shown at its start and nothing selected).
  const bool atOrigin = verticalScrollBar()->value() == 0 && horizontalScrollBar()->value() == 0;
  const bool selected = Anchor != Caret;
  const int oldCaretLine = LineOf(Caret);
  TShownText old{std::exchange(Bytes, Utf8CrLf), std::exchange(LineStarts, {}),
                 std::exchange(ByteStarts, {}),  PlainSize,
                 std::exchange(LineStates, {}),  std::exchange(Layouts, {})};
  if (!platform::IsValidUtf8(Bytes)) Bytes = WellFormed(Bytes);
  const TKeptLines kept = FollowLines(old);
  ContentWidth = 0;
  Anchor = Caret = 0;
  WantedX = -1;
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  if (atOrigin && !selected) {
    // The rows from the first changed line to the last, and the rows of the
    // caret before and after (it shows while the view has the focus).
    const int height = LineHeight();
    const QRect all = viewport()->rect();
    const int from = kMargin + kept.Top * height;
    const int to = kept.ChangedTo < 0 ? all.bottom() + 1 : kMargin + (kept.ChangedTo + 1) * height;
    QRegion region(QRect(0, from, all.width(), std::max(0, to - from)) & all);
    for (int line : {0, oldCaretLine}) {
      region += QRect(0, kMargin + line * height, all.width(), height) & all;
    }
    viewport()->update(region);
  } else {
    viewport()->update();
  }
  emit TextChanged();
  if (reader) {
    QAccessibleTextUpdateEvent event(this, 0, before, toPlainText());
    QAccessible::updateAccessibility(&event);
  }
  SelectionMoved();
}

namespace {

// How many bytes A and B share at their start, and then at their end
// without reaching into the start's.
std::pair<size_t, size_t> CommonEnds(const std::string& A, const std::string& B) {
  constexpr size_t kBlock = 64;
  const size_t most = std::min(A.size(), B.size());
  size_t prefix = 0;
  while (most - prefix >= kBlock &&
         std::memcmp(A.data() + prefix, B.data() + prefix, kBlock) == 0) {
    prefix += kBlock;
  }
  while (prefix < most && A[prefix] == B[prefix]) ++prefix;
  const char* a = A.data() + A.size();
  const char* b = B.data() + B.size();
  size_t suffix = 0;
  while (most - prefix - suffix >= kBlock &&
         std::memcmp(a - suffix - kBlock, b - suffix - kBlock, kBlock) == 0) {
    suffix += kBlock;
  }
  while (suffix < most - prefix && a[-1 - static_cast<std::ptrdiff_t>(suffix)] ==
                                       b[-1 - static_cast<std::ptrdiff_t>(suffix)]) {
    ++suffix;
  }
  return {prefix, suffix};
}

// The characters in Count bytes of well-formed UTF-8 at P as toPlainText()
// counts them: one per lead byte, two for a character past the basic plane.
int PlainLength(const unsigned char* P, size_t Count) {
  const unsigned char* end = P + Count;
  // Generated text is nearly all ASCII: eight bytes are checked at a time.
  const unsigned char* p = P;
  // The loop ends at the first word with a high bit set, and the rest is counted byte by byte. An
  // ASCII letter, a three-byte kana and a four-byte emoji fill eight bytes and count as 1 + 1 + 2
  // = 4.
  while (end - p >= 8) {
    std::uint64_t word;
    // Copying into a word avoids an unaligned read; p may stand at any address.
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ULL) break;
    p += 8;
  }
  int length = static_cast<int>(p - P);
  for (; p < end; ++p) length += ((*p & 0xC0) != 0x80) + (*p >= 0xF0);
  return length;
}

}  // namespace

// The line starts of the new text: the lines before the first changed byte
// and those after the last one are taken from the old text's, the others
// found. The lines before the change keep their layouts and colour states,
// and so do the lines after it when the changed lines leave the colour state
// at their start as it was.
TSourceView::TKeptLines TSourceView::FollowLines(TShownText& Old) {
  TKeptLines kept;
  const int oldLines = static_cast<int>(Old.ByteStarts.size());
  if (oldLines == 0) {
    FindLines();
    LineStates.assign(1, sqltokens::LineState::Normal);
    return kept;
  }
  const auto [prefix, suffix] = CommonEnds(Old.Bytes, Bytes);
  if (prefix == Old.Bytes.size() && prefix == Bytes.size()) {
    LineStarts = std::move(Old.LineStarts);
    ByteStarts = std::move(Old.ByteStarts);
    PlainSize = Old.PlainSize;
    LineStates = std::move(Old.LineStates);
    Layouts = std::move(Old.Layouts);
    kept.Top = LineCount();
    kept.ChangedTo = kept.Top - 1;
    return kept;
  }
  // Lines [0, Top) end before the change, with their line ends; lines from
  // FirstOld on start after it, the line end before them included.
  kept.Top = static_cast<int>(std::upper_bound(Old.ByteStarts.begin(), Old.ByteStarts.end(),
                                               static_cast<int>(prefix)) -
                              Old.ByteStarts.begin()) -
             1;
  const int firstOld =
      static_cast<int>(std::upper_bound(Old.ByteStarts.begin(), Old.ByteStarts.end(),
                                        static_cast<int>(Old.Bytes.size() - suffix)) -
                       Old.ByteStarts.begin());
  const int byteShift = static_cast<int>(Bytes.size()) - static_cast<int>(Old.Bytes.size());
  const auto top = static_cast<std::ptrdiff_t>(kept.Top) + 1;
  LineStarts.reserve(Old.LineStarts.size() + 16);
  ByteStarts.reserve(Old.ByteStarts.size() + 16);
  LineStarts.assign(Old.LineStarts.begin(), Old.LineStarts.begin() + top);
  ByteStarts.assign(Old.ByteStarts.begin(), Old.ByteStarts.begin() + top);
  const bool after =
      firstOld < oldLines && ScanLines(Old.ByteStarts[static_cast<size_t>(firstOld)] + byteShift);
  if (firstOld >= oldLines) ScanLines(-1);
  if (after) {
    const int plainShift = LineStarts.back() - Old.LineStarts[static_cast<size_t>(firstOld)];
    for (int line = firstOld + 1; line < oldLines; ++line) {
      LineStarts.push_back(Old.LineStarts[static_cast<size_t>(line)] + plainShift);
      ByteStarts.push_back(Old.ByteStarts[static_cast<size_t>(line)] + byteShift);
    }
    PlainSize = Old.PlainSize + plainShift;
  }
  FindLongestLine();
  if (LineStarts.capacity() > LineStarts.size() + LineStarts.size() / 4 + 16) {
    LineStarts.shrink_to_fit();
    ByteStarts.shrink_to_fit();
  }

  // Colour states and layouts.
  LineStates.assign(
      Old.LineStates.begin(),
      Old.LineStates.begin() + std::min(static_cast<std::ptrdiff_t>(Old.LineStates.size()), top));
  for (auto it = Old.Layouts.begin(); it != Old.Layouts.end() && it->first < kept.Top;) {
    Layouts.emplace(it->first, std::move(it->second));
    it = Old.Layouts.erase(it);
  }
  const int shift = LineCount() - oldLines;
  const int firstNew = firstOld + shift;
  if (!after || firstOld >= static_cast<int>(Old.LineStates.size()) || Old.Layouts.empty() ||
      Old.Layouts.rbegin()->first < firstOld) {
    return kept;
  }
  if (StateAt(firstNew) != Old.LineStates[static_cast<size_t>(firstOld)]) return kept;
  LineStates.insert(LineStates.end(),
                    Old.LineStates.begin() + static_cast<std::ptrdiff_t>(firstOld) + 1,
                    Old.LineStates.end());
  for (auto it = Old.Layouts.lower_bound(firstOld); it != Old.Layouts.end(); ++it) {
    Layouts.emplace(it->first + shift, std::move(it->second));
  }
  if (shift == 0) kept.ChangedTo = firstNew - 1;
  return kept;
}

// One pass over the well-formed bytes finds the line starts and counts the
// characters as toPlainText() has them (the CR of each CR LF dropped).
void TSourceView::FindLines() {
  LineStarts.assign(1, 0);
  ByteStarts.assign(1, 0);
  LineStarts.reserve(Bytes.size() / 32 + 1);
  ByteStarts.reserve(Bytes.size() / 32 + 1);
  ScanLines(-1);
  FindLongestLine();
  LineStarts.shrink_to_fit();
  ByteStarts.shrink_to_fit();
}

// Finds the lines from the start of the last line known to the end of the
// text, or up to the line that starts at byte StopAt (then true); to the
// end, it sets the text's size.
bool TSourceView::ScanLines(int StopAt) {
  int plain = LineStarts.back();
  const auto* begin = reinterpret_cast<const unsigned char*>(Bytes.data());
  const unsigned char* end = begin + Bytes.size();
  for (const unsigned char* line = begin + ByteStarts.back();;) {
    const auto* lf =
        static_cast<const unsigned char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    const unsigned char* stop = lf ? lf : end;
    if (lf && stop > line && stop[-1] == '\r') --stop;
    plain += PlainLength(line, static_cast<size_t>(stop - line));
    if (!lf) break;
    LineStarts.push_back(++plain);
    ByteStarts.push_back(static_cast<int>(lf + 1 - begin));
    if (ByteStarts.back() == StopAt) return true;
    line = lf + 1;
  }
  PlainSize = plain;
  return false;
}

// The first of the lines with the most characters.
void TSourceView::FindLongestLine() {
  LongestLine = 0;
  int longest = -1;
  for (int line = 0; line < LineCount(); ++line) {
    const int length = LineEnd(line) - LineStart(line);
    if (length > longest) {
      longest = length;
      LongestLine = line;
    }
  }
}

int TSourceView::ByteEnd(int Line) const {
  if (Line + 1 >= LineCount()) return static_cast<int>(Bytes.size());
  int end = ByteStart(Line + 1) - 1;  // the LF
  // The comparison with the line's start keeps an empty line from looking at a byte before its
  // own.
  if (end > ByteStart(Line) && Bytes[static_cast<size_t>(end - 1)] == '\r') --end;
  return end;
}

QString TSourceView::LineText(int Line) const {
  // The decoded length equals LineEnd - LineStart, so an index into this string is a column that
  // can be added to LineStart.
  return Decode(Bytes.data() + ByteStart(Line), ByteEnd(Line) - ByteStart(Line));
}

QString TSourceView::TextRange(int From, int To) const {
  From = std::clamp(From, 0, PlainSize);
  // Clamping To from below by From makes a reversed range empty instead of negative.
  To = std::clamp(To, From, PlainSize);
  if (From == To) return {};
  const int first = LineOf(From), last = LineOf(To);
  // Whole lines are decoded and then cut. With "ab", CR LF, "c", the range 1 to 4 decodes both
  // lines, drops the CR and takes three characters from column 1: "b", LF, "c".
  QString text = Decode(Bytes.data() + ByteStart(first), ByteEnd(last) - ByteStart(first));
  // This has to precede the cut, because positions do not count the CR. A single line is decoded
  // without its line end, so there is nothing to replace.
  if (last > first) text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text.mid(From - LineStart(first), To - From);
}

QString TSourceView::SelectedText() const {
  return TextRange(std::min(Anchor, Caret), std::max(Anchor, Caret));
}

int TSourceView::FirstVisibleLine() const {
  return verticalScrollBar()->value();
}

int TSourceView::LineOf(int Position) const {
  const auto it = std::upper_bound(LineStarts.begin(), LineStarts.end(), Position);
  return std::max(0, static_cast<int>(it - LineStarts.begin()) - 1);
}

int TSourceView::LineEnd(int Line) const {
  return Line + 1 < LineCount() ? LineStart(Line + 1) - 1 : PlainSize;
}

int TSourceView::LineHeight() const {
  // At least 1, since VisibleLines, PositionAt and paintEvent divide by it.
  return std::max(1, fontMetrics().lineSpacing());
}

int TSourceView::VisibleLines() const {
  return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

// Both ends are clamped, so out-of-range positions are accepted. SelectionMoved runs even if
// nothing changed.
void TSourceView::Select(int NewAnchor, int NewCaret) {
  Anchor = std::clamp(NewAnchor, 0, PlainSize);
  Caret = std::clamp(NewCaret, 0, PlainSize);
  WantedX = -1;
  EnsureCaretVisible();
  viewport()->update();
  SelectionMoved();
}

void TSourceView::SelectAll() {
  // Unlike Select, this does not scroll: the reader keeps their place although the caret goes to
  // the end.
  Anchor = 0;
  Caret = PlainSize;
  viewport()->update();
  SelectionMoved();
}

void TSourceView::Copy() const {
  // Without a selection the clipboard keeps what it has. The copied text has LF line ends, not the
  // CR LF of Bytes.
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void TSourceView::SelectionMoved() {
  // Callers set both Anchor and Caret before coming here, because listeners and the events below
  // read them.
  emit SelectionChanged();
  if (!QAccessible::isActive()) return;
  QAccessibleTextCursorEvent cursor(this, Caret);
  QAccessible::updateAccessibility(&cursor);
  QAccessibleTextSelectionEvent selection(this, std::min(Anchor, Caret), std::max(Anchor, Caret));
  selection.setCursorPosition(Caret);
  QAccessible::updateAccessibility(&selection);
}

std::unique_ptr<QMenu> TSourceView::CreateContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  QAction* copy = menu->addAction(tr("コピー(&C)"), this, [this] { Copy(); });
  copy->setObjectName(QStringLiteral("actCopy"));
  copy->setEnabled(HasSelection());
  menu->addSeparator();
  QAction* all = menu->addAction(tr("すべてを選択"), this, [this] { SelectAll(); });
  all->setObjectName(QStringLiteral("actSelectAll"));
  all->setEnabled(!Bytes.empty());
  menu->addSeparator();
  QAction* find = menu->addAction(tr("検索(&F)...\tCtrl+F"), this, [this] { OpenFindBar(); });
  find->setObjectName(QStringLiteral("actFind"));
  find->setEnabled(!Bytes.empty());
  QAction* save =
      menu->addAction(tr("名前を付けて保存(&S)...\tCtrl+S"), this, [this] { SaveWithDialog(); });
  save->setObjectName(QStringLiteral("actSave"));
  save->setEnabled(!Bytes.empty());
  return menu;
}

TSourceView::FindResult TSourceView::Find(const QString& What, bool MatchCase, FindFrom From) {
  // The search goes through one decoded line at a time, so a text containing a line feed is not
  // found.
  if (What.isEmpty() || Bytes.empty()) return FindResult::NotFound;
  const Qt::CaseSensitivity sensitivity = MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const int lines = LineCount();
  const int start =
      From == FindFrom::AfterSelection ? std::max(Anchor, Caret) : std::min(Anchor, Caret);
  const int startLine = LineOf(start);
  const int startColumn = start - LineStart(startLine);
  auto found = [&](int Line, int Column, bool PastEnd) {
    Select(LineStart(Line) + Column, LineStart(Line) + Column + static_cast<int>(What.size()));
    return PastEnd ? FindResult::FoundPastEnd : FindResult::Found;
  };
  // Line by line from the start line round to it again, where the part not
  // yet searched is taken last.
  if (From != FindFrom::BeforeSelection) {
    // The start line is visited twice: first from startColumn on, and at step == lines for what
    // lies before it. In the one-line text "ab ab" with the second "ab" selected, step 0 finds
    // nothing from column 5 and step 1 finds column 0, reported as FoundPastEnd.
    for (int step = 0; step <= lines; ++step) {
      const int line = (startLine + step) % lines;
      const QString text = LineText(line);
      qsizetype at = text.indexOf(What, step == 0 ? startColumn : 0, sensitivity);
      if (step == lines && at >= startColumn) at = -1;
      if (at >= 0) return found(line, static_cast<int>(at), startLine + step >= lines);
    }
  } else {
    for (int step = 0; step <= lines; ++step) {
      const int line = ((startLine - step) % lines + lines) % lines;
      const QString text = LineText(line);
      qsizetype at = -1;
      if (step > 0) {
        at = text.lastIndexOf(What, sensitivity);
      } else if (startColumn > 0) {
        // Starts one column before the selection, so the current match is not found again at once.
        // Column 0 is left out because a start of -1 would mean the end of the line to
        // lastIndexOf.
        at = text.lastIndexOf(What, startColumn - 1, sensitivity);
      }
      // Back on the start line only a match at startColumn or later is new. When the selected
      // match is the only one, it is found again here.
      if (step == lines && at < startColumn) at = -1;
      if (at >= 0) return found(line, static_cast<int>(at), startLine - step < 0);
    }
  }
  return FindResult::NotFound;
}

void TSourceView::SetHighlight(const QString& What, bool MatchCase) {
  HighlightText = What;
  // Cached layouts stay valid, since the matches are looked up and passed in at each painting.
  HighlightCase = MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  viewport()->update();
}

void TSourceView::OpenFindBar() {
  const QString selected = SelectedText();
  // Find cannot match across lines, so a selection spanning several is not offered as the search
  // text.
  Bar->Open(selected.contains(QLatin1Char('\n')) ? QString() : selected);
  PlaceFindBar();
}

void TSourceView::PlaceFindBar() {
  if (Bar->isVisible()) Bar->Place();
}

bool TSourceView::SaveWithDialog() {
  if (Bytes.empty()) return false;
  SaveChoice& last = LastSave();
  QFileDialog dialog(this, tr("名前を付けて保存"));
  dialog.setObjectName(QStringLiteral("dlgSaveSource"));
  // Qt's own dialog, for the choice of line ends that a desktop's has no room for.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(
      {tr("テキスト ファイル (*.txt)"), tr("SQL ファイル (*.sql)"), tr("すべてのファイル (*)")});
  dialog.setDirectory(StartFolder(last.Folder));
  const QComboBox* lineEnds = AddLineEndChoice(dialog, last.Lf);
  FitDetailColumns(dialog);
  const std::optional<QString> path = dialogs::OpenFile(dialog, SuggestedName);
  if (!path) return false;
  const bool lf = lineEnds->currentIndex() == 1;
  const int error = platform::SaveFile(QFile::encodeName(*path).toStdString(),
                                       lf ? WithLfLineEnds(Bytes) : Bytes);
  if (error != 0) {
    dialogs::ShowMessage(
        tr("「%1」に保存できませんでした。\r\n%2")
            .arg(QDir::toNativeSeparators(*path), QString::fromLocal8Bit(std::strerror(error))),
        dialogs::MessageKind::Error);
    return false;
  }
  last = {QFileInfo(*path).absolutePath(), lf};
  return true;
}

TSourceView::SaveChoice& TSourceView::LastSave() {
  static SaveChoice last;
  return last;
}

// A line's layout, made when the line is first shown and kept while it may be
// shown again; the cache is emptied when it grows well past a screenful.
QTextLayout& TSourceView::Layout(int Line) const {
  auto found = Layouts.find(Line);
  if (found != Layouts.end()) return *found->second;
  // With 40 visible lines the cache is emptied once it holds more than 176 layouts. Any call for
  // an uncached line may do this, so a returned reference must not be used after another call to
  // Layout, XOf or EnsureCaretVisible.
  if (static_cast<int>(Layouts.size()) > 4 * VisibleLines() + 16) Layouts.clear();
  auto layout = std::make_unique<QTextLayout>(LineText(Line), font());
  const QString& text = layout->text();
  std::vector<sqltokens::Token> tokens;
  sqltokens::TokenizeLine(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                              static_cast<size_t>(text.size())),
                          StateAt(Line), tokens);
  if (!tokens.empty()) {
    const QColor* colours = TokenColours(DarkTheme(palette()));
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(static_cast<qsizetype>(tokens.size()));
    for (const sqltokens::Token& token : tokens) {
      QTextLayout::FormatRange range;
      // Token offsets are used directly as layout columns, as both count UTF-16 units of this
      // line.
      range.start = token.Start;
      range.length = token.Length;
      range.format.setForeground(colours[static_cast<int>(token.Kind)]);
      formats.append(range);
    }
    layout->setFormats(formats);
  }
  LayOutLine(*layout);
  return *Layouts.emplace(Line, std::move(layout)).first->second;
}

sqltokens::LineState TSourceView::StateAt(int Line) const {
  // Entry i is the state at the start of line i. A jump far down walks every line not yet covered,
  // once; later requests are plain lookups. The states depend on the text alone, so they outlive
  // ForgetLayouts and are reset by SetText.
  while (static_cast<int>(LineStates.size()) <= Line) {
    const int before = static_cast<int>(LineStates.size()) - 1;
    LineStates.push_back(sqltokens::StateAfter(
        std::string_view(Bytes.data() + ByteStart(before),
                         static_cast<size_t>(ByteEnd(before) - ByteStart(before))),
        LineStates.back()));
  }
  return LineStates[static_cast<size_t>(Line)];
}

void TSourceView::ForgetLayouts() {
  Layouts.clear();
}

void TSourceView::UpdateScrollBars() {
  const int visible = VisibleLines();
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setRange(0, std::max(0, LineCount() - visible));
  if (ContentWidth == 0 && !Bytes.empty()) {
    // Colours do not change the width, and the longest line may be far down:
    // its own plain layout spares walking the colour state to it.
    // A new text whose longest line is the one measured before takes its width.
    QString text = LineText(LongestLine);
    if (LongestWidth < 0 || text != LongestText) {
      QTextLayout longest(text, font());
      LayOutLine(longest);
      LongestWidth = longest.lineCount()
                         ? static_cast<int>(std::ceil(longest.lineAt(0).naturalTextWidth()))
                         : 0;
      LongestText = std::move(text);
    }
    ContentWidth = LongestWidth;
  }
  const int width = viewport()->width();
  horizontalScrollBar()->setPageStep(width);
  horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
  horizontalScrollBar()->setRange(0, std::max(0, ContentWidth + 2 * kMargin - width));
}

void TSourceView::paintEvent(QPaintEvent* Event) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.setPen(pal.color(QPalette::Text));  // the text and the caret
  const QColor matchColour = DarkTheme(pal) ? QColor(120, 96, 16) : QColor(255, 226, 110);
  const int height = LineHeight();
  const int first = FirstVisibleLine();
  const int x0 = kMargin - horizontalScrollBar()->value();
  const int selFrom = std::min(Anchor, Caret), selTo = std::max(Anchor, Caret);
  // Every row shown counts for the width; the rows in the event's rectangle are drawn.
  const QRect dirty = Event->rect();
  const int rowsShown = std::max(dirty.bottom(), viewport()->rect().bottom()) / height + 1;
  const int caretLine = LineOf(Caret);
  int widest = ContentWidth;
  for (int row = 0; row <= rowsShown && first + row < LineCount(); ++row) {
    const int line = first + row;
    const int y = kMargin + row * height;
    QTextLayout& layout = Layout(line);
    if (y > dirty.bottom() || y + height <= dirty.top()) {
      if (layout.lineCount()) {
        widest = std::max(widest, static_cast<int>(std::ceil(layout.lineAt(0).naturalTextWidth())));
      }
      continue;
    }
    const int start = LineStart(line), end = LineEnd(line);
    QList<QTextLayout::FormatRange> selections;
    if (!HighlightText.isEmpty()) {
      const QString& text = layout.text();
      for (qsizetype at = text.indexOf(HighlightText, 0, HighlightCase); at >= 0;
           at = text.indexOf(HighlightText, at + HighlightText.size(), HighlightCase)) {
        QTextLayout::FormatRange match;
        match.start = static_cast<int>(at);
        match.length = static_cast<int>(HighlightText.size());
        match.format.setBackground(matchColour);
        selections.append(match);
      }
    }
    if (selFrom < end && selTo > start) {
      QTextLayout::FormatRange range;
      range.start = std::max(selFrom, start) - start;
      range.length = std::min(selTo, end) - start - range.start;
      range.format.setBackground(pal.brush(QPalette::Highlight));
      range.format.setForeground(pal.brush(QPalette::HighlightedText));
      selections.append(range);
    }
    layout.draw(&painter, QPointF(x0, y), selections);
    const qreal lineWidth = layout.lineCount() ? layout.lineAt(0).naturalTextWidth() : 0;
    widest = std::max(widest, static_cast<int>(std::ceil(lineWidth)));
    // The line end inside the selection shows as a space's width.
    if (selFrom <= end && selTo > end) {
      painter.fillRect(
          QRectF(x0 + lineWidth, y, fontMetrics().horizontalAdvance(QLatin1Char(' ')), height),
          pal.brush(QPalette::Highlight));
    }
    if (line == caretLine && hasFocus() && layout.lineCount()) {
      layout.drawCursor(&painter, QPointF(x0, y), Caret - start);
    }
  }
  if (widest > ContentWidth) {
    ContentWidth = widest;
    UpdateScrollBars();
  }
}

void TSourceView::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  UpdateScrollBars();
  PlaceFindBar();
}

int TSourceView::XOf(int Position) const {
  const int line = LineOf(Position);
  QTextLayout& layout = Layout(line);
  if (!layout.lineCount()) return 0;
  // Measured from the start of the text, without margin or scrolling, the same scale as WantedX
  // and the horizontal scroll bar's value.
  return static_cast<int>(layout.lineAt(0).cursorToX(Position - LineStart(line)));
}

QRect TSourceView::CharacterRect(int Position) const {
  Position = std::clamp(Position, 0, PlainSize);
  const int line = LineOf(Position);
  QTextLayout& layout = Layout(line);
  const int column = Position - LineStart(line);
  qreal left = 0, right = 0;
  if (layout.lineCount()) {
    const QTextLine text = layout.lineAt(0);
    left = text.cursorToX(column);
    right = column < LineEnd(line) - LineStart(line)
                ? text.cursorToX(layout.nextCursorPosition(column))
                : left + fontMetrics().horizontalAdvance(QLatin1Char(' '));
  }
  const int x0 = kMargin - horizontalScrollBar()->value();
  const int y = kMargin + (line - FirstVisibleLine()) * LineHeight();
  // A QRect made from two points includes both, hence the -1. Unscrolled, edges of 10.4 and 18.2
  // give x from 14 to 22. A line scrolled out of view gets a rectangle outside the viewport.
  return QRect(QPoint(x0 + static_cast<int>(std::floor(left)), y),
               QPoint(x0 + static_cast<int>(std::ceil(right)) - 1, y + LineHeight() - 1));
}

int TSourceView::PositionAt(const QPoint& Point, bool OnCharacter) const {
  // Integer division rounds toward zero, so points above the margin need one row less. With a
  // height of 20, y = -10 gives 0 - 1 = -1, the line above the first visible one, which lets a
  // drag past the edge move on.
  const int row = (Point.y() - kMargin) / LineHeight() - (Point.y() < kMargin ? 1 : 0);
  const int line = std::clamp(FirstVisibleLine() + row, 0, LineCount() - 1);
  QTextLayout& layout = Layout(line);
  if (!layout.lineCount()) return LineStart(line);
  const qreal x = Point.x() - kMargin + horizontalScrollBar()->value();
  return LineStart(line) + layout.lineAt(0).xToCursor(x, OnCharacter
                                                             ? QTextLine::CursorOnCharacter
                                                             : QTextLine::CursorBetweenCharacters);
}

// WantedX is left alone so that repeated up and down moves keep their column; callers that move
// the caret in other ways reset it.
void TSourceView::MoveCaret(int Position, bool Extend) {
  Caret = std::clamp(Position, 0, PlainSize);
  if (!Extend) Anchor = Caret;
  EnsureCaretVisible();
  viewport()->update();
  SelectionMoved();
}

void TSourceView::EnsureCaretVisible() {
  const int line = LineOf(Caret);
  QScrollBar* vertical = verticalScrollBar();
  if (line < vertical->value()) {
    vertical->setValue(line);
  } else if (line >= vertical->value() + VisibleLines()) {
    vertical->setValue(line - VisibleLines() + 1);
  }
  const int x = XOf(Caret);
  const int width = viewport()->width() - 2 * kMargin;
  QScrollBar* horizontal = horizontalScrollBar();
  if (x < horizontal->value()) {
    horizontal->setValue(x);
  } else if (x > horizontal->value() + width) {
    horizontal->setValue(x - width);
  }
}

namespace {

bool IsFindNext(const QKeyEvent& Key) {
  // F3 is tested as well as the platform's own binding. event and keyPressEvent share these two
  // tests, so a key claimed in one is handled in the other.
  return Key.matches(QKeySequence::FindNext) ||
         (Key.key() == Qt::Key_F3 && !(Key.modifiers() & Qt::ShiftModifier));
}

bool IsFindPrevious(const QKeyEvent& Key) {
  return Key.matches(QKeySequence::FindPrevious) ||
         (Key.key() == Qt::Key_F3 && (Key.modifiers() & Qt::ShiftModifier));
}

}  // namespace

// The view's own keys win over the window's shortcuts while it has the focus.
bool TSourceView::event(QEvent* Event) {
  // Qt asks with this event before it triggers a shortcut; accepting it makes the key arrive as an
  // ordinary key press. The keys listed here should match those keyPressEvent handles.
  if (Event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(Event);
    // Shift only extends the selection and the keypad flag only tells where the key sits, so
    // neither counts. Arrows with Alt, for example, stay with the window.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool navigation = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                            key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                            key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                            key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll) ||
        key->matches(QKeySequence::Find) || key->matches(QKeySequence::Save) || IsFindNext(*key) ||
        IsFindPrevious(*key) || (key->key() == Qt::Key_Escape && Bar->isVisible()) ||
        (navigation && (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier))) {
      Event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(Event);
}

void TSourceView::keyPressEvent(QKeyEvent* Event) {
  if (Event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  if (Event->matches(QKeySequence::Copy)) {
    Copy();
    return;
  }
  if (Event->matches(QKeySequence::Find)) {
    OpenFindBar();
    return;
  }
  if (Event->matches(QKeySequence::Save)) {
    SaveWithDialog();
    return;
  }
  if (IsFindNext(*Event) || IsFindPrevious(*Event)) {
    // With nothing to search for yet, find next and find previous open the bar instead.
    if (Bar->Text().isEmpty()) {
      OpenFindBar();
    } else {
      Bar->Search(IsFindNext(*Event) ? FindFrom::AfterSelection : FindFrom::BeforeSelection);
    }
    return;
  }
  if (Event->key() == Qt::Key_Escape && Bar->isVisible()) {
    Bar->Close();
    return;
  }
  const bool extend = Event->modifiers() & Qt::ShiftModifier;
  const bool control = Event->modifiers() & Qt::ControlModifier;
  const int line = LineOf(Caret);
  auto toLine = [&](int Target) {
    Target = std::clamp(Target, 0, LineCount() - 1);
    // The first vertical move records the caret's x and later ones reuse it. Passing through a
    // short line puts the caret at its end, and the next long line brings it back to the old x.
    if (WantedX < 0) WantedX = XOf(Caret);
    QTextLayout& layout = Layout(Target);
    const int column = layout.lineCount() ? layout.lineAt(0).xToCursor(WantedX) : 0;
    MoveCaret(LineStart(Target) + column, extend);
  };
  switch (Event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const bool right = Event->key() == Qt::Key_Right;
      // A plain arrow key with a selection only collapses it to the edge on that side, without a
      // further step.
      if (!extend && HasSelection()) {
        MoveCaret(right ? std::max(Anchor, Caret) : std::min(Anchor, Caret), false);
        break;
      }
      QTextLayout& layout = Layout(line);
      const int column = Caret - LineStart(line);
      const auto mode = control ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
      int target = Caret;
      if (right) {
        // The layout knows nothing beyond its own line, so crossing the line end is done by hand
        // as one position, the LF.
        target = Caret == LineEnd(line) ? std::min(PlainSize, Caret + 1)
                                        : LineStart(line) + layout.nextCursorPosition(column, mode);
      } else {
        target = Caret == LineStart(line)
                     ? std::max(0, Caret - 1)
                     : LineStart(line) + layout.previousCursorPosition(column, mode);
      }
      MoveCaret(target, extend);
      break;
    }
    case Qt::Key_Up:
      toLine(line - 1);
      return;
    case Qt::Key_Down:
      toLine(line + 1);
      return;
    case Qt::Key_PageUp:
      // View and caret move by the same number of lines, so the caret keeps its row on the screen
      // unless an end of the text stops one of them.
      verticalScrollBar()->setValue(verticalScrollBar()->value() - VisibleLines());
      toLine(line - VisibleLines());
      return;
    case Qt::Key_PageDown:
      verticalScrollBar()->setValue(verticalScrollBar()->value() + VisibleLines());
      toLine(line + VisibleLines());
      return;
    case Qt::Key_Home:
      MoveCaret(control ? 0 : LineStart(line), extend);
      break;
    case Qt::Key_End:
      MoveCaret(control ? PlainSize : LineEnd(line), extend);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(Event);
      return;
  }
  // Reached by the sideways moves only; the vertical ones return early to keep their recorded x.
  WantedX = -1;
}

void TSourceView::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(Event);
    return;
  }
  Dragging = true;
  DragPoint = Event->position().toPoint();
  WantedX = -1;
  // With Shift the old Anchor stays and the selection stretches to the click.
  MoveCaret(PositionAt(DragPoint), Event->modifiers() & Qt::ShiftModifier);
}

void TSourceView::mouseMoveEvent(QMouseEvent* Event) {
  if (!Dragging || !(Event->buttons() & Qt::LeftButton)) return;
  DragPoint = Event->position().toPoint();
  MoveCaret(PositionAt(DragPoint), true);
  // Past an edge the view keeps scrolling while the button is held.
  if (viewport()->rect().contains(DragPoint)) {
    // The timer is not restarted while active, as a steady stream of mouse moves would keep
    // putting its next tick off.
    AutoScroll.stop();
  } else if (!AutoScroll.isActive()) {
    AutoScroll.start(50, this);
  }
}

void TSourceView::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) {
    Dragging = false;
    AutoScroll.stop();
  }
  Event->accept();
}

void TSourceView::timerEvent(QTimerEvent* Event) {
  if (Event->timerId() != AutoScroll.timerId()) {
    QAbstractScrollArea::timerEvent(Event);
    return;
  }
  if (!Dragging) {
    AutoScroll.stop();
    return;
  }
  const QRect area = viewport()->rect();
  QScrollBar* vertical = verticalScrollBar();
  if (DragPoint.y() < area.top()) vertical->setValue(vertical->value() - 1);
  if (DragPoint.y() > area.bottom()) vertical->setValue(vertical->value() + 1);
  // The mouse may be still, but the text has scrolled beneath DragPoint, so the same point now
  // gives a new position. Sideways scrolling comes from MoveCaret keeping the caret in view.
  MoveCaret(PositionAt(DragPoint), true);
}

void TSourceView::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  const int at = PositionAt(Event->position().toPoint(), true);
  const int line = LineOf(at);
  const QString& text = Layout(line).text();
  // Grows from the clicked character both ways: in "foo_bar+1" a click on the first o selects 0 to
  // 7, and one on the plus sign selects just that. The text reference must be finished with before
  // EnsureCaretVisible, which may empty the layout cache.
  int from = at - LineStart(line), to = from;
  const int size = static_cast<int>(text.size());
  while (from > 0 && IsWordChar(text[from - 1])) --from;
  while (to < size && IsWordChar(text[to])) ++to;
  if (from == to && to < size) ++to;  // a single mark or space
  Anchor = LineStart(line) + from;
  Caret = LineStart(line) + to;
  WantedX = -1;
  Dragging = false;
  EnsureCaretVisible();
  viewport()->update();
  SelectionMoved();
}

void TSourceView::contextMenuEvent(QContextMenuEvent* Event) {
  // The temporary owner lives until exec returns, so the menu exists while it is open and is
  // deleted right after.
  CreateContextMenu()->exec(Event->globalPos());
}

void TSourceView::focusInEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusInEvent(Event);
  // The caret is painted only with the focus, so gaining or losing it needs a repaint.
  viewport()->update();
}

void TSourceView::focusOutEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusOutEvent(Event);
  viewport()->update();
}

void TSourceView::changeEvent(QEvent* Event) {
  QAbstractScrollArea::changeEvent(Event);
  if (Event->type() == QEvent::FontChange || Event->type() == QEvent::PaletteChange) {
    ForgetLayouts();
    ContentWidth = 0;
    LongestWidth = -1;
    UpdateScrollBars();
  }
}

void TSourceView::scrollContentsBy(int, int) {
  // Vertical movement is counted in lines, not pixels, so the deltas are ignored and everything is
  // painted anew from the scroll bars' values.
  viewport()->update();
}
