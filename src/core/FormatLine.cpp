// SPDX-License-Identifier: Apache-2.0
#include "FormatLine.h"

#include <memory>
#include <ostream>

TFormatLine::~TFormatLine() {
  const std::unique_ptr<std::string> own(FOwn);
}

TFormatLine& TFormatLine::operator=(std::string_view Text) {
  // Text may be this line's own text or lie in it; assign copies it first.
  if (FOwn != nullptr) {
    FOwn->assign(Text.data(), Text.size());
  } else {
    FOwn = std::make_unique<std::string>(Text).release();
  }
  FShown = nullptr;
  FShownSize = 0;
  return *this;
}

std::string& TFormatLine::Own() {
  if (FShown != nullptr) {
    *this = View();
  } else if (FOwn == nullptr) {
    FOwn = std::make_unique<std::string>().release();
  }
  return *FOwn;
}

void TFormatLine::clear() {
  FShown = nullptr;
  FShownSize = 0;
  if (FOwn != nullptr) FOwn->clear();
}

void TFormatLine::Show(std::string_view Text) {
  clear();
  if (Text.empty()) return;  // the empty own text reads the same
  FShown = Text.data();
  FShownSize = Text.size();
}

std::ostream& operator<<(std::ostream& Out, const TFormatLine& Line) {
  return Out << Line.View();
}
