// SPDX-License-Identifier: Apache-2.0
// Conversions between the core's UTF-8 std::string and Qt's QString.
#pragma once

#include <QString>

#include <string>

inline QString Q(const std::string& Text) {
  return QString::fromStdString(Text);
}

inline std::string S(const QString& Text) {
  return Text.toStdString();
}
