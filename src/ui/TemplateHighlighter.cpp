#include "TemplateHighlighter.h"

#include <string>

#include "TemplateCheck.h"

namespace {

// The UTF-16 position in Text of byte Offset of its UTF-8 form.
int Utf16Position(const QString& Text, std::size_t Offset) {
  std::size_t bytes = 0;
  int i = 0;
  while (i < Text.size() && bytes < Offset) {
    const char16_t c = Text.at(i).unicode();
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

QTextCharFormat Coloured(const QColor& Colour, bool Bold = false, bool Italic = false) {
  QTextCharFormat format;
  format.setForeground(Colour);
  if (Bold) format.setFontWeight(QFont::Bold);
  format.setFontItalic(Italic);
  return format;
}

}  // namespace

TTemplateHighlighter::TTemplateHighlighter(QTextDocument* Document)
    : QSyntaxHighlighter(Document),
      FComment(Coloured(QColor(0x6a, 0x73, 0x7d), false, true)),
      FSetting(Coloured(QColor(0x00, 0x5c, 0xc5), true)),
      FUnknownSetting(Coloured(QColor(0xb3, 0x1d, 0x28), true)),
      FSettingValue(Coloured(QColor(0x03, 0x2f, 0x62))),
      FFieldLine(Coloured(QColor(0x22, 0x86, 0x3a))),
      FWhereLine(Coloured(QColor(0x6f, 0x42, 0xc1))),
      FPrefix(Coloured(QColor(0x00, 0x00, 0x00), true)),
      FPlaceholder(Coloured(QColor(0xb0, 0x58, 0x00), true)),
      FUnknownPlaceholder(Coloured(QColor(0xd7, 0x3a, 0x49), true)) {
  FUnknownPlaceholder.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  FUnknownPlaceholder.setUnderlineColor(QColor(0xd7, 0x3a, 0x49));
  FUnknownSetting.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  FUnknownSetting.setUnderlineColor(QColor(0xd7, 0x3a, 0x49));
}

void TTemplateHighlighter::highlightBlock(const QString& Text) {
  const std::string line = Text.toStdString();
  const TTemplateLineKind kind = KindOfTemplateLine(line);
  switch (kind) {
    case TTemplateLineKind::Comment:
      setFormat(0, static_cast<int>(Text.size()), FComment);
      return;
    case TTemplateLineKind::FieldLine:
      setFormat(0, static_cast<int>(Text.size()), FFieldLine);
      break;
    case TTemplateLineKind::WhereLine:
      setFormat(0, static_cast<int>(Text.size()), FWhereLine);
      break;
    case TTemplateLineKind::Setting:
    case TTemplateLineKind::UnknownSetting:
    case TTemplateLineKind::Body:
      break;
  }
  for (const TTemplateSpan& span : SpansOfTemplateLine(line)) {
    const int from = Utf16Position(Text, span.Start);
    const int to = Utf16Position(Text, span.Start + span.Length);
    const QTextCharFormat* format = nullptr;
    switch (span.Kind) {
      case TTemplateSpanKind::Prefix:
        format = &FPrefix;
        break;
      case TTemplateSpanKind::SettingName:
        format = kind == TTemplateLineKind::UnknownSetting ? &FUnknownSetting : &FSetting;
        break;
      case TTemplateSpanKind::SettingValue:
        format = &FSettingValue;
        break;
      case TTemplateSpanKind::Placeholder:
        format = &FPlaceholder;
        break;
      case TTemplateSpanKind::UnknownPlaceholder:
        format = &FUnknownPlaceholder;
        break;
    }
    if (format != nullptr && to > from) setFormat(from, to - from, *format);
  }
}
