// SPDX-License-Identifier: Apache-2.0
// One ODBC handle, owned. The header names no ODBC type, so that the
// data-access layer's public headers can hold handles without bringing the
// ODBC headers to their users; OdbcApi.h gives the calls that use them.
#pragma once

namespace db::odbc {

// Allocation failures throw; the destructor frees the handle (disconnecting a
// connection handle first) and never throws. The raw handle is an SQLHANDLE
// and the type an SQLSMALLINT (checked where the ODBC headers are seen).
class THandle {
public:
  using TRaw = void*;

  THandle() = default;
  // Allocates a handle of Type under Parent (SQL_NULL_HANDLE for an environment).
  THandle(short Type, TRaw Parent);
  ~THandle() { Reset(); }
  THandle(THandle&& Other) noexcept;
  THandle& operator=(THandle&& Other) noexcept;
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  TRaw Get() const { return FHandle; }
  short Type() const { return FType; }
  explicit operator bool() const { return FHandle != nullptr; }

  // Marks a connection handle as connected so that Reset disconnects it.
  void SetConnected(bool On) { FConnected = On; }
  // Frees the handle now; errors are ignored.
  void Reset() noexcept;

private:
  TRaw FHandle = nullptr;
  short FType = 0;
  bool FConnected = false;
};

}  // namespace db::odbc
