// SPDX-License-Identifier: Apache-2.0
#include "OdbcApi.h"

#include "DatabaseError.h"
#include "Localized.h"
#include "OdbcText.h"

namespace db::odbc {

namespace {

// Wraps ODBC calls so that callers deal with owned handles, UTF-8 strings and exceptions. A result
// goes through Check, which lets usable codes pass and otherwise has ReadDiagnostics collect the
// handle's records for an EOdbcError. Text from drivers is measured by its first NUL and then
// converted by the strict functions of OdbcText, so malformed text throws too. A handle is
// allocated under its parent, and Reset undoes its state before freeing it.
struct TDiagnostics {
  std::string Message;
  std::string SqlState;
  long NativeError = 0;
};

TDiagnostics ReadDiagnostics(SQLSMALLINT Type, SQLHANDLE Handle) {
  TDiagnostics result;
  // ODBC numbers diagnostic records from 1; the loop ends at the first record that cannot be
  // fetched.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::optional<std::string> message;
    try {
      message = ReadDriverText(
          [&](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
            SQLSMALLINT length = 0;
            const SQLRETURN rc = SQLGetDiagRecW(Type, Handle, record, state, &native, Buffer,
                                                static_cast<SQLSMALLINT>(Capacity), &length);
            Reported = length;
            return rc;
          },
          512);
      if (!message) break;
    } catch (const EEncodingError&) {
      // The placeholder keeps message set, so an unreadable record does not end the loop and hide
      // those after it.
      message = Localized("(診断メッセージの文字コードが不明です)");
    }
    std::string stateText;
    try {
      stateText = DriverText(state, 5);
    } catch (const EEncodingError&) {
    }
    if (stateText.empty() && message->empty()) continue;
    // The first record kept supplies SqlState and NativeError; later ones only add lines. Two
    // records give "08001: first" and "HY000: second", one per line.
    if (result.Message.empty()) {
      result.SqlState = stateText;
      result.NativeError = native;
    } else {
      result.Message += "\n";
    }
    result.Message += stateText + ": " + *message;
  }
  return result;
}

// Appends what comes before the first NUL of Buffer (Capacity characters at
// most) to Text; returns the number of characters appended.
std::size_t AppendDriverText(std::u16string& Text, const SQLWCHAR* Buffer, std::size_t Capacity) {
  std::size_t length = 0;
  while (length < Capacity && Buffer[length] != 0) ++length;
  for (std::size_t i = 0; i < length; ++i) Text.push_back(static_cast<char16_t>(Buffer[i]));
  return length;
}

void BlankOut(std::string& Text, const std::string& Secret) {
  // An empty secret would be found at every position, and the loop would insert stars without end.
  if (Secret.empty()) return;
  // The search resumes behind the three stars just written, so a secret made of stars cannot match
  // its own replacement: with "*", "a*b" becomes "a***b" and the search goes on at index 4.
  for (std::size_t at = Text.find(Secret); at != std::string::npos;
       at = Text.find(Secret, at + 3)) {
    Text.replace(at, Secret.size(), "***");
  }
}

}  // namespace

// When allocation fails there is no new handle to ask, so the reason is read from the parent: an
// environment for a connection, a connection for other types. An environment has no parent and
// gets the general message.
THandle::THandle(SQLSMALLINT Type, SQLHANDLE Parent) : FType(Type) {
  SQLRETURN rc = SQLAllocHandle(Type, Parent, &FHandle);
  if (!SQL_SUCCEEDED(rc)) {
    FHandle = SQL_NULL_HANDLE;
    if (Parent != SQL_NULL_HANDLE) {
      const SQLSMALLINT parentType = Type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
      TDiagnostics d = ReadDiagnostics(parentType, Parent);
      if (!d.Message.empty()) throw EOdbcError(d.Message, d.SqlState, d.NativeError);
    }
    throw EDatabaseError(Localized("ODBC ドライバマネージャがハンドルを割り当てられません"));
  }
}

THandle::THandle(THandle&& Other) noexcept
    : FHandle(Other.FHandle), FType(Other.FType), FConnected(Other.FConnected) {
  // The source gives up both the handle and its connected mark, so its destructor neither
  // disconnects nor frees what now belongs here.
  Other.FHandle = SQL_NULL_HANDLE;
  Other.FConnected = false;
}

THandle& THandle::operator=(THandle&& Other) noexcept {
  // Without this test, moving a handle onto itself would free it in Reset and lose it.
  if (this != &Other) {
    Reset();
    FHandle = Other.FHandle;
    FType = Other.FType;
    FConnected = Other.FConnected;
    Other.FHandle = SQL_NULL_HANDLE;
    Other.FConnected = false;
  }
  return *this;
}

void THandle::Reset() noexcept {
  if (FHandle == SQL_NULL_HANDLE) return;
  // Cursor and connection are closed before the handle is freed; ODBC refuses to free a connection
  // handle that is still connected. Clearing the fields afterwards makes a second Reset do
  // nothing.
  if (FType == SQL_HANDLE_STMT) SQLFreeStmt(FHandle, SQL_CLOSE);
  if (FType == SQL_HANDLE_DBC && FConnected) SQLDisconnect(FHandle);
  SQLFreeHandle(FType, FHandle);
  FHandle = SQL_NULL_HANDLE;
  FConnected = false;
}

SQLRETURN Check(SQLRETURN Result, const THandle& Handle, const char* Call,
                const std::vector<std::string>& Secrets) {
  if (SQL_SUCCEEDED(Result) || Result == SQL_NO_DATA || Result == SQL_NEED_DATA) return Result;
  TDiagnostics d;
  // An invalid handle has no diagnostics to read; such a result falls through to the general
  // message with the call's name and return code.
  if (Result != SQL_INVALID_HANDLE && Handle) d = ReadDiagnostics(Handle.Type(), Handle.Get());
  if (d.Message.empty()) {
    d.Message = Localized("ドライバがエラーを返しましたが、理由を示しませんでした (%1, 戻り値 %2)",
                          {Call, std::to_string(Result)});
  }
  // Blanking comes last, just before the throw, so it covers all lines joined from the records.
  for (const std::string& secret : Secrets) BlankOut(d.Message, secret);
  throw EOdbcError(d.Message, d.SqlState, d.NativeError);
}

bool Succeeded(SQLRETURN Result) {
  return SQL_SUCCEEDED(Result);
}

// The comparison is strict to leave room for the NUL: with 256 units of 2 bytes, 510 bytes fit and
// 512 do not.
bool FitsBoundText(SQLLEN Bytes, std::size_t Chars) {
  return Bytes >= 0 && static_cast<std::size_t>(Bytes) < Chars * sizeof(SQLWCHAR);
}

std::string BoundText(const SQLWCHAR* Cell, SQLLEN Bytes) {
  std::size_t length = static_cast<std::size_t>(Bytes) / sizeof(SQLWCHAR);
  // Setting length to i also ends the loop. A cell of 10 bytes with a NUL at index 3 starts with
  // length 5 and ends with 3.
  for (std::size_t i = 0; i < length; ++i) {
    if (Cell[i] == 0) length = i;
  }
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(Cell), length);
}

// The statement keeps the address of Fetched and each later fetch writes to it, so the variable
// must outlive the fetching. If the block size is refused, the second attribute is not set.
bool FetchBlocksOf(const THandle& Statement, SQLULEN Rows, SQLULEN& Fetched) {
  return Succeeded(SQLSetStmtAttr(Statement.Get(), SQL_ATTR_ROW_ARRAY_SIZE,
                                  reinterpret_cast<SQLPOINTER>(Rows), 0)) &&
         Succeeded(SQLSetStmtAttr(Statement.Get(), SQL_ATTR_ROWS_FETCHED_PTR, &Fetched, 0));
}

TWideText::TWideText(const std::string& Utf8) : FText(Utf8ToUtf16(Utf8)) {}

std::string DriverText(const SQLWCHAR* Buffer, std::size_t Capacity) {
  std::u16string text;
  AppendDriverText(text, Buffer, Capacity);
  return Utf16ToUtf8(text);
}

// Collects UTF-16 parts and converts them once at the end, so a surrogate pair split between two
// parts is still whole when Utf16ToUtf8 sees it. A text of 1000 characters arrives as 511 and then
// 489, as each part gives one place to the NUL.
std::optional<std::string> GetText(const THandle& Statement, SQLUSMALLINT Column) {
  constexpr std::size_t kChunk = 512;
  std::vector<SQLWCHAR> buffer(kChunk);
  std::u16string text;
  bool any = false;
  for (;;) {
    // Zeroes left by the previous part's text would be missing without this, and a shorter part
    // would seem to run on into old characters.
    std::fill(buffer.begin(), buffer.end(), SQLWCHAR(0));
    SQLLEN indicator = 0;
    SQLRETURN rc =
        Check(SQLGetData(Statement.Get(), Column, SQL_C_WCHAR, buffer.data(),
                         static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR)), &indicator),
              Statement, "SQLGetData");
    if (rc == SQL_NO_DATA) break;
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    any = true;
    // A part that ends before the last place of the buffer ends the text,
    // whatever the driver says is left.
    const std::size_t got = AppendDriverText(text, buffer.data(), buffer.size());
    if (rc == SQL_SUCCESS || got + 1 < buffer.size()) break;
  }
  // No data before any part was read counts as an empty text, not as SQL NULL.
  if (!any) return std::string();
  return Utf16ToUtf8(text);
}

TUtf8CharacterType::TUtf8CharacterType() {
  // uselocale with a null locale only asks for the current one; the copy keeps its other
  // categories while LC_CTYPE alone is replaced. On success newlocale takes over base, so it must
  // not be freed here.
  const locale_t base = duplocale(uselocale(locale_t()));
  if (base == locale_t()) return;
  FLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
  if (FLocale == locale_t()) {
    freelocale(base);  // newlocale leaves its base alone when it fails
    return;
  }
  FPrevious = uselocale(FLocale);
}

TUtf8CharacterType::~TUtf8CharacterType() {
  if (FLocale == locale_t()) return;
  // The previous locale goes back before FLocale is freed, because a locale in use must not be
  // freed. uselocale works per thread, so the object must be destroyed on the thread that made it.
  uselocale(FPrevious);
  freelocale(FLocale);
}

THandle NewEnvironment() {
  THandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  // The version must be set before a connection can be allocated under the environment.
  Check(SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                      0),
        env, "SQLSetEnvAttr");
  return env;
}

std::vector<std::string> RegisteredDrivers() {
  THandle env = NewEnvironment();
  std::vector<std::string> names;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    // One fetch per name, so a cut name cannot be read again: the buffer is
    // far larger than any driver name.
    SQLWCHAR name[512] = {};
    SQLWCHAR attributes[2048] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    // Check passes SQL_NO_DATA through, which ends the list; with no drivers registered the result
    // is empty.
    SQLRETURN rc = Check(SQLDriversW(env.Get(), direction, name, 512, &nameLength, attributes, 2048,
                                     &attributesLength),
                         env, "SQLDrivers");
    if (rc == SQL_NO_DATA) break;
    names.push_back(DriverText(name, 512));
    direction = SQL_FETCH_NEXT;
  }
  return names;
}

}  // namespace db::odbc
