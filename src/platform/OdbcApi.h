// RAII handles over the ODBC API and the one checked path that every call of
// the data-access layer goes through. Texts cross the API as UTF-16
// (SQLWCHAR) through the Unicode calls; everything else is UTF-8.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC uses 16-bit SQLWCHAR");

// One ODBC handle. Allocation failures throw; the destructor frees the handle
// (disconnecting a connection handle first) and never throws.
class THandle {
public:
  THandle() = default;
  // Allocates a handle of Type under Parent (SQL_NULL_HANDLE for an environment).
  THandle(SQLSMALLINT Type, SQLHANDLE Parent);
  ~THandle() { Reset(); }
  THandle(THandle&& Other) noexcept;
  THandle& operator=(THandle&& Other) noexcept;
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  SQLHANDLE Get() const { return FHandle; }
  SQLSMALLINT Type() const { return FType; }
  explicit operator bool() const { return FHandle != SQL_NULL_HANDLE; }

  // Marks a connection handle as connected so that Reset disconnects it.
  void SetConnected(bool On) { FConnected = On; }
  // Frees the handle now; errors are ignored.
  void Reset() noexcept;

private:
  SQLHANDLE FHandle = SQL_NULL_HANDLE;
  SQLSMALLINT FType = 0;
  bool FConnected = false;
};

// Throws EOdbcError with the diagnostics of Handle unless Result is a success,
// SQL_NO_DATA or SQL_NEED_DATA; returns Result. Every occurrence of each
// non-empty text in Secrets is blanked out of the message.
SQLRETURN Check(SQLRETURN Result, const THandle& Handle, const char* Call,
                const std::vector<std::string>& Secrets = {});

// Like Check, but reports a failure as false instead of throwing: for
// settings that a driver may not support and that the layer can do without.
bool Succeeded(SQLRETURN Result);

// Text of the program as a null-terminated UTF-16 buffer for the Unicode calls.
class TWideText {
public:
  explicit TWideText(const std::string& Utf8);
  SQLWCHAR* Data() { return reinterpret_cast<SQLWCHAR*>(FText.data()); }
  SQLINTEGER Length() const { return static_cast<SQLINTEGER>(FText.size()); }
  // Length in bytes, for bound parameters.
  SQLLEN ByteLength() const { return static_cast<SQLLEN>(FText.size() * sizeof(char16_t)); }

private:
  std::u16string FText;
};

// UTF-8 of Length characters of an ODBC text buffer.
std::string FromWide(const SQLWCHAR* Text, std::size_t Length);

// Reads column Column (1-based) of the current row as text with SQLGetData in
// as many parts as it takes. Nothing for SQL NULL.
std::optional<std::string> GetText(const THandle& Statement, SQLUSMALLINT Column);

// Names of the registered ODBC drivers, in the driver manager's order.
std::vector<std::string> RegisteredDrivers();

// A new environment handle with ODBC 3 behaviour.
THandle NewEnvironment();

}  // namespace platform::odbc
