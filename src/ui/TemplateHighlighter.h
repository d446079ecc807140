// SPDX-License-Identifier: Apache-2.0
// Colours each line of a template by its kind, and its placeholders, known
// or not, its conditions and blocks, as the loader and the expansion read
// them. A line inside a block ("##F{" ... "##}") is coloured as a repeated
// line; each line keeps the block that the next one stands in as its user
// state, so a change that opens or closes a block recolours the lines after
// it, up to the first whose block stays as it was.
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

#include "TemplateCheck.h"

class QTextBlock;
class QTextDocument;

class TTemplateHighlighter : public QObject {
public:
  // Colours Document's text from now on; a child of Document.
  explicit TTemplateHighlighter(QTextDocument* Document);

  // The formats of one line of template text, standing in Block.
  QList<QTextLayout::FormatRange> FormatsOf(const QString& Text,
                                            TTemplateBlock Block = TTemplateBlock::None) const;

private:
  void ContentsChange(int From, int Added);
  // Sets the formats of Block and the block that the next line stands in;
  // whether that block changed.
  bool Apply(QTextBlock Block) const;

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
  QTextCharFormat FCondition;
  QTextCharFormat FBlockMark;
  bool FApplying = false;
};
