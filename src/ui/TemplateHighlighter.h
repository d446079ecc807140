// Colours each line of a template by its kind, and its placeholders, known
// or not, as the loader and the expansion read them.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class TTemplateHighlighter : public QSyntaxHighlighter {
public:
  explicit TTemplateHighlighter(QTextDocument* Document);

protected:
  void highlightBlock(const QString& Text) override;

private:
  QTextCharFormat FComment;
  QTextCharFormat FSetting;
  QTextCharFormat FUnknownSetting;
  QTextCharFormat FSettingValue;
  QTextCharFormat FFieldLine;
  QTextCharFormat FWhereLine;
  QTextCharFormat FPrefix;
  QTextCharFormat FPlaceholder;
  QTextCharFormat FUnknownPlaceholder;
};
