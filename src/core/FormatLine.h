// SPDX-License-Identifier: Apache-2.0
// The body line type of the format table.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

// One body line of a format, read and assigned like a std::string. The lines
// of a loaded template show its text, which the loader keeps once per
// template, instead of each holding a copy of its own; a line that is
// assigned holds its own text.
//
// All zero is the empty line, and default construction writes nothing: the
// set-up of the static format table before main writes none of its 263,168
// lines, whose memory is first touched when a template is loaded. A line in
// automatic or heap storage must therefore be value-initialized
// (TFormatLine Line{}, TFormatRec Record{}).
class TFormatLine {
public:
  TFormatLine() = default;
  // A copy holds its own text, so that it outlives the text the original
  // shows; moving copies as well.
  TFormatLine(const TFormatLine& Other) : FOwn(nullptr), FShown(nullptr), FShownSize(0) {
    if (!Other.empty()) *this = Other.View();
  }
  TFormatLine& operator=(const TFormatLine& Other) { return *this = Other.View(); }
  ~TFormatLine();

  TFormatLine& operator=(std::string_view Text);
  TFormatLine& operator=(const std::string& Text) { return *this = std::string_view(Text); }
  TFormatLine& operator=(const char* Text) { return *this = std::string_view(Text); }

  // The line's text, valid until the line or the text it shows changes.
  std::string_view View() const {
    if (FShown != nullptr) return {FShown, FShownSize};
    return FOwn != nullptr ? std::string_view(*FOwn) : std::string_view();
  }
  operator std::string_view() const { return View(); }
  operator std::string() const { return std::string(View()); }
  // The line's own text, to change in place; a line that shows text held
  // elsewhere takes a copy of it first.
  std::string& Own();

  std::size_t size() const { return View().size(); }
  bool empty() const { return View().empty(); }
  void clear();

  // Shows Text without copying it. Whoever holds Text keeps it, unchanged,
  // for as long as the line shows it: the loader with a template's text.
  void Show(std::string_view Text);
  // Whether the line shows text held elsewhere (set by Show, unchanged since).
  bool Shows() const { return FShown != nullptr; }

  friend bool operator==(const TFormatLine& A, const TFormatLine& B) {
    return A.View() == B.View();
  }
  friend bool operator==(const TFormatLine& A, std::string_view B) { return A.View() == B; }
  friend bool operator==(std::string_view A, const TFormatLine& B) { return A == B.View(); }
  friend bool operator!=(const TFormatLine& A, const TFormatLine& B) { return !(A == B); }
  friend bool operator!=(const TFormatLine& A, std::string_view B) { return !(A == B); }
  friend bool operator!=(std::string_view A, const TFormatLine& B) { return !(A == B); }
  friend std::string operator+(const TFormatLine& A, std::string_view B) {
    return std::string(A.View()).append(B);
  }
  friend std::string operator+(std::string_view A, const TFormatLine& B) {
    return std::string(A).append(B.View());
  }
  friend std::ostream& operator<<(std::ostream& Out, const TFormatLine& Line);

private:
  // No member initializers: they would make the table's set-up write every
  // line. The line owns FOwn (made by Own or an assignment, deleted with the
  // line) and keeps it for its capacity while it shows other text.
  std::string* FOwn;
  const char* FShown;  // the text shown, when not the own one
  std::size_t FShownSize;
};
