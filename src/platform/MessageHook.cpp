// SPDX-License-Identifier: Apache-2.0
#include "MessageHook.h"

#include <iostream>
#include <utility>

namespace platform {
namespace {
MessageBoxFunction& CurrentHook() {
  static MessageBoxFunction hook;
  return hook;
}
}  // namespace

void ShowMessage(const std::string& Text) {
  if (CurrentHook()) {
    CurrentHook()(Text);
  } else {
    std::cerr << Text << '\n';
  }
}

MessageBoxFunction SetMessageHook(MessageBoxFunction Hook) {
  return std::exchange(CurrentHook(), std::move(Hook));
}

}  // namespace platform
