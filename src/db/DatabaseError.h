// SPDX-License-Identifier: Apache-2.0
// Errors of the data-access layer.
#pragma once

#include <stdexcept>
#include <string>

// A failure of the data-access layer that does not come from a driver call:
// an unknown provider, a driver that is not registered, a cancelled login.
class EDatabaseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A failed ODBC call. what() is the driver's diagnostic text, one line per
// diagnostic record, each "SQLSTATE: message".
class EOdbcError : public EDatabaseError {
public:
  EOdbcError(const std::string& Message, std::string SqlState, long NativeError)
      : EDatabaseError(Message), FSqlState(std::move(SqlState)), FNativeError(NativeError) {}

  // SQLSTATE and native code of the first diagnostic record.
  const std::string& SqlState() const { return FSqlState; }
  long NativeError() const { return FNativeError; }

private:
  std::string FSqlState;
  long FNativeError;
};

// Text that is not valid UTF-8 or UTF-16 at the encoding boundary.
class EEncodingError : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};
