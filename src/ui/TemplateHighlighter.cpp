// SPDX-License-Identifier: Apache-2.0
#include "TemplateHighlighter.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <string>

namespace {

// The UTF-16 position in Text of byte Offset of its UTF-8 form.
int Utf16Position(const QString& Text, std::size_t Offset) {
  // Walks whole characters until Offset bytes are counted. In "あb" the first character takes 3
  // bytes, so offset 3 gives position 1 and offset 4 gives 2. An offset inside a character gives
  // the position after it, and one past the end gives the text's size.
  std::size_t bytes = 0;
  int i = 0;
  while (i < Text.size() && bytes < Offset) {
    const char16_t c = Text.at(i).unicode();
    // A surrogate pair is one character of 4 bytes in UTF-8 but two positions in the QString, so
    // both halves are stepped over together.
    if (QChar::isHighSurrogate(c) && i + 1 < Text.size()) {
      bytes += 4;
      i += 2;
    } else {
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
      i += 1;
    }
  }
  return i;
}

// The block that Block's line stands in, as the line before it keeps it.
TTemplateBlock BlockBefore(const QTextBlock& Block) {
  const QTextBlock previous = Block.previous();
  // Qt reports -1 for a line whose state was never set; the first line, which has no predecessor,
  // is treated alike, and both mean no block.
  const int state = previous.isValid() ? previous.userState() : -1;
  return state < 0 ? TTemplateBlock::None : static_cast<TTemplateBlock>(state);
}

// The weight is set only for bold, so merging a plain format keeps the weight beneath it, while
// italic is set either way and replaces what was there.
QTextCharFormat Coloured(const QColor& Colour, bool Bold = false, bool Italic = false) {
  QTextCharFormat format;
  format.setForeground(Colour);
  if (Bold) format.setFontWeight(QFont::Bold);
  format.setFontItalic(Italic);
  return format;
}

}  // namespace

TTemplateHighlighter::TTemplateHighlighter(QTextDocument* Document)
    : QObject(Document),
      FDocument(Document),
      FComment(Coloured(QColor(0x6a, 0x73, 0x7d), false, true)),
      FSetting(Coloured(QColor(0x00, 0x5c, 0xc5), true)),
      FUnknownSetting(Coloured(QColor(0xb3, 0x1d, 0x28), true)),
      FSettingValue(Coloured(QColor(0x03, 0x2f, 0x62))),
      FFieldLine(Coloured(QColor(0x22, 0x86, 0x3a))),
      FWhereLine(Coloured(QColor(0x6f, 0x42, 0xc1))),
      FPrefix(Coloured(QColor(0x00, 0x00, 0x00), true)),
      FPlaceholder(Coloured(QColor(0xb0, 0x58, 0x00), true)),
      FUnknownPlaceholder(Coloured(QColor(0xd7, 0x3a, 0x49), true)),
      FCondition(Coloured(QColor(0x00, 0x7a, 0x87), true)),
      FBlockMark(Coloured(QColor(0x00, 0x00, 0x00), true)) {
  FUnknownPlaceholder.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  FUnknownPlaceholder.setUnderlineColor(QColor(0xd7, 0x3a, 0x49));
  FUnknownSetting.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  FUnknownSetting.setUnderlineColor(QColor(0xd7, 0x3a, 0x49));
  connect(Document, &QTextDocument::contentsChange, this,
          [this](int From, int /*Removed*/, int Added) { ContentsChange(From, Added); });
  // Runs from the top down, because Apply reads the state that the line before has just stored.
  for (QTextBlock block = Document->begin(); block.isValid(); block = block.next()) Apply(block);
  Document->markContentsDirty(0, Document->characterCount());
}

void TTemplateHighlighter::ContentsChange(int From, int Added) {
  // A change notice that arrives while formats are being set is dropped, so the pass cannot start
  // itself again.
  if (FApplying) return;
  FApplying = true;
  // The lines the change touched; the document lays them out next. Then the
  // lines after them while the block they stand in changes: those the
  // document is told to lay out again as well.
  QTextBlock block = FDocument->findBlock(From);
  // If this position lies past the end, the block is invalid and equals none in the loop, which
  // then runs through to the document's end.
  const QTextBlock last = FDocument->findBlock(From + Added);
  bool past = false;
  int laterFrom = -1;
  int laterTo = -1;
  for (; block.isValid(); block = block.next()) {
    if (past) {
      if (laterFrom < 0) laterFrom = block.position();
      laterTo = block.position() + block.length();
    }
    const bool changed = Apply(block);
    if (block == last) past = true;
    if (past && !changed) break;
  }
  if (laterFrom >= 0) {
    laterTo = std::min(laterTo, FDocument->characterCount());
    FDocument->markContentsDirty(laterFrom, laterTo - laterFrom);
  }
  FApplying = false;
}

// Block is a handle passed by value, so the state and formats set through it land in the document
// itself. The line before must already hold its current state.
bool TTemplateHighlighter::Apply(QTextBlock Block) const {
  const TTemplateBlock before = BlockBefore(Block);
  const QString text = Block.text();
  QTextLayout* layout = Block.layout();
  if (layout != nullptr) {
    QList<QTextLayout::FormatRange> formats = FormatsOf(text, before);
    // These formats belong to the layout, not to the text, so colouring adds no undo step; equal
    // ones are left alone.
    if (layout->formats() != formats) layout->setFormats(formats);
  }
  const int after = static_cast<int>(BlockAfterTemplateLine(text.toStdString(), before));
  if (Block.userState() == after) return false;
  Block.setUserState(after);
  return true;
}

QList<QTextLayout::FormatRange> TTemplateHighlighter::FormatsOf(const QString& Text,
                                                                TTemplateBlock Block) const {
  QList<QTextLayout::FormatRange> formats;
  const auto add = [&formats](int From, int To, const QTextCharFormat& Format) {
    // Empty ranges are dropped, so an empty line gets no format at all.
    if (To > From) formats.append({From, To - From, Format});
  };
  const std::string line = Text.toStdString();
  const TTemplateLineKind kind = KindOfTemplateLine(line, Block);
  const int size = static_cast<int>(Text.size());
  // The whole line's colour first; the pieces are drawn over it, later
  // ranges winning where they overlap.
  switch (kind) {
    case TTemplateLineKind::Comment:
      add(0, size, FComment);
      // Returns before the spans are read, so nothing inside a comment is coloured as a
      // placeholder or condition.
      return formats;
    case TTemplateLineKind::FieldLine:
      add(0, size, FFieldLine);
      break;
    case TTemplateLineKind::WhereLine:
      add(0, size, FWhereLine);
      break;
    case TTemplateLineKind::BlockEnd:
      // Block is the one this line closes, so the end mark takes the same colour as the lines
      // above it.
      add(0, size, Block == TTemplateBlock::Where ? FWhereLine : FFieldLine);
      break;
    case TTemplateLineKind::Setting:
    case TTemplateLineKind::UnknownSetting:
    case TTemplateLineKind::Body:
      break;
  }
  // Each piece starts from the line's format, or from a default one if the line has no colour, and
  // the merge below replaces only the properties that the span's format sets.
  const QTextCharFormat base = formats.isEmpty() ? QTextCharFormat() : formats.front().format;
  for (const TTemplateSpan& span : SpansOfTemplateLine(line, Block)) {
    // Spans count bytes of the UTF-8 line, while the layout counts UTF-16 positions. Start and end
    // are converted separately, since a length in bytes differs from one in positions once the
    // text is not plain ASCII.
    const int from = Utf16Position(Text, span.Start);
    const int to = Utf16Position(Text, span.Start + span.Length);
    QTextCharFormat format = base;
    switch (span.Kind) {
      case TTemplateSpanKind::Prefix:
        format.merge(FPrefix);
        break;
      case TTemplateSpanKind::SettingName:
        // The span only says that this is a name; whether the setting is known comes from the kind
        // of the whole line.
        format.merge(kind == TTemplateLineKind::UnknownSetting ? FUnknownSetting : FSetting);
        break;
      case TTemplateSpanKind::SettingValue:
        format.merge(FSettingValue);
        break;
      case TTemplateSpanKind::Placeholder:
        format.merge(FPlaceholder);
        break;
      case TTemplateSpanKind::UnknownPlaceholder:
      case TTemplateSpanKind::FaultyCondition:
      case TTemplateSpanKind::Misplaced:
        format.merge(FUnknownPlaceholder);
        break;
      case TTemplateSpanKind::Condition:
        format.merge(FCondition);
        break;
      case TTemplateSpanKind::BlockOpen:
      case TTemplateSpanKind::BlockClose:
        format.merge(FBlockMark);
        break;
    }
    add(from, to, format);
  }
  return formats;
}
