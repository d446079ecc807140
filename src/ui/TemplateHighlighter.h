// SPDX-License-Identifier: Apache-2.0
// Colours each line of a template by its kind, and its placeholders, known
// or not, as the loader and the expansion read them.
//
// The formats of a changed line are set while the document tells of the
// change, before it lays the line out again: so a key repaints its own line
// only. (A QSyntaxHighlighter marks every line it formats as changed once
// more, and the editor then repaints its whole view on every key.)
#pragma once

#include <QList>
#include <QObject>
#include <QTextCharFormat>
#include <QTextLayout>

class QTextBlock;
class QTextDocument;

class TTemplateHighlighter : public QObject {
public:
  // Colours Document's text from now on; a child of Document.
  explicit TTemplateHighlighter(QTextDocument* Document);

  // The formats of one line of template text.
  QList<QTextLayout::FormatRange> FormatsOf(const QString& Text) const;

private:
  void ContentsChange(int From, int Added);
  void Apply(const QTextBlock& Block) const;

  QTextDocument* FDocument;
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
