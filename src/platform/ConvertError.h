// SPDX-License-Identifier: Apache-2.0
// The error raised when a text cannot be converted to a number.
#pragma once

#include <stdexcept>

class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
