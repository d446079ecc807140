// SPDX-License-Identifier: Apache-2.0
// The ODBC calls of the data-access layer and the one checked path that every
// call goes through. Texts cross the API as UTF-16 (SQLWCHAR) through the
// Unicode calls; everything else is UTF-8. Only the layer's own files include this.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <locale.h>

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "OdbcHandle.h"

namespace db::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC uses 16-bit SQLWCHAR");
static_assert(std::is_same_v<SQLHANDLE, THandle::TRaw>, "THandle holds an SQLHANDLE");
static_assert(std::is_same_v<SQLSMALLINT, short>, "THandle types are SQLSMALLINT");

// Throws EOdbcError with the diagnostics of Handle unless Result is a success,
// SQL_NO_DATA or SQL_NEED_DATA; returns Result. Every occurrence of each
// non-empty text in Secrets is blanked out of the message.
SQLRETURN Check(SQLRETURN Result, const THandle& Handle, const char* Call,
                const std::vector<std::string>& Secrets = {});

// Like Check, but reports a failure as false instead of throwing: for
// settings that a driver may not support and that the layer can do without.
bool Succeeded(SQLRETURN Result);

// Makes each SQLFetch on Statement fetch up to Rows rows into its bound
// buffers, telling how many in Fetched. False when the driver refuses.
bool FetchBlocksOf(const THandle& Statement, SQLULEN Rows, SQLULEN& Fetched);

// Whether a cell whose bound length is Bytes (not SQL_NULL_DATA) fits a bound
// SQL_C_WCHAR buffer of Chars units with its terminating NUL.
bool FitsBoundText(SQLLEN Bytes, std::size_t Chars);
// The text of a bound SQL_C_WCHAR cell that fits, read as GetText reads a
// cell: a part that ends at a NUL ends the text.
std::string BoundText(const SQLWCHAR* Cell, SQLLEN Bytes);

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

// UTF-8 of a text that a driver wrote into Buffer, a zeroed buffer of
// Capacity characters: what comes before the first NUL, never more than the
// buffer holds. The length the driver reports does not measure it: drivers
// report bytes for characters (the SQLite3 driver's column names), fewer
// characters than they wrote (MariaDB's current catalog), or fill a buffer
// that is too small without a terminator (PostgreSQL's column names).
std::string DriverText(const SQLWCHAR* Buffer, std::size_t Capacity);

// The largest text buffer, in characters, that every call taking one accepts.
constexpr std::size_t kLargestTextBuffer = 32767;

// Reads a text that one repeatable call writes into a caller's buffer:
// Call(Buffer, Capacity, Reported) makes the ODBC call with a zeroed buffer of
// Capacity characters, sets Reported to the length the driver reports, in
// characters, and returns the call's result. While that length says the text
// may have been cut, the call is made again with a larger buffer: drivers
// behind the driver manager's conversion cut silently and report the length
// they kept. Nothing when the call does not succeed.
template <typename TCall>
std::optional<std::string> ReadDriverText(TCall&& Call, std::size_t Capacity = 256) {
  for (;;) {
    std::vector<SQLWCHAR> buffer(Capacity, 0);
    long long reported = 0;
    if (!SQL_SUCCEEDED(Call(buffer.data(), Capacity, reported))) return std::nullopt;
    if (reported + 1 < static_cast<long long>(Capacity) || Capacity >= kLargestTextBuffer) {
      return DriverText(buffer.data(), Capacity);
    }
    const long long wanted = std::max(reported + 2, static_cast<long long>(Capacity) * 2);
    Capacity =
        static_cast<std::size_t>(std::min(wanted, static_cast<long long>(kLargestTextBuffer)));
  }
}

// Reads column Column (1-based) of the current row as text with SQLGetData in
// as many parts as it takes. Nothing for SQL NULL.
std::optional<std::string> GetText(const THandle& Statement, SQLUSMALLINT Column);

// While it lives, the calling thread takes its character type from UTF-8.
// The driver manager picks the narrow encoding of an ANSI driver (SQLite3,
// MDBTools) from it when a connection handle is allocated, and those drivers
// take and give UTF-8, whatever the user's locale is.
class TUtf8CharacterType {
public:
  TUtf8CharacterType();
  ~TUtf8CharacterType();
  TUtf8CharacterType(const TUtf8CharacterType&) = delete;
  TUtf8CharacterType& operator=(const TUtf8CharacterType&) = delete;

private:
  locale_t FLocale = locale_t();
  locale_t FPrevious = locale_t();
};

// Names of the registered ODBC drivers, in the driver manager's order.
std::vector<std::string> RegisteredDrivers();

// A new environment handle with ODBC 3 behaviour.
THandle NewEnvironment();

}  // namespace db::odbc
