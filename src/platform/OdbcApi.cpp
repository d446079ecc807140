/*
 * Implements handle ownership, error reporting and text reading over the ODBC driver manager.
 * Results of calls pass through Check, which turns a failure into an EOdbcError built from the
 * diagnostic records of the handle involved. THandle frees what it owns on every exit, so a throw
 * from Check leaks nothing. Driver text arrives as UTF-16 and leaves as UTF-8 through the strict
 * converters.
 */
#include "OdbcApi.h"

#include "DatabaseError.h"
#include "OdbcText.h"

namespace platform::odbc {

namespace {

// Message joins the records one per line; SqlState and NativeError come from the first record that
// has any text.
struct TDiagnostics {
  std::string Message;
  std::string SqlState;
  long NativeError = 0;
};

TDiagnostics ReadDiagnostics(SQLSMALLINT Type, SQLHANDLE Handle) {
  TDiagnostics result;
  // Records are numbered from 1, and the loop ends at the first number that yields none.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLWCHAR> text(512);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(Type, Handle, record, state, &native, text.data(),
                                  static_cast<SQLSMALLINT>(text.size()), &length);
    // The length excludes the terminator, so a reported 512 in a buffer of 512 means the text was
    // cut. The same record is read again with room for length + 1.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
      text.resize(static_cast<std::size_t>(length) + 1);
      rc = SQLGetDiagRecW(Type, Handle, record, state, &native, text.data(),
                          static_cast<SQLSMALLINT>(text.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    // Keeps the read inside the buffer even if the reported length is larger than it.
    const std::size_t shown =
        std::min<std::size_t>(static_cast<std::size_t>(length), text.size() - 1);
    std::size_t stateLength = 0;
    while (stateLength < 5 && state[stateLength] != 0) ++stateLength;
    std::string stateText;
    std::string message;
    // Badly encoded driver text must not replace the real failure with an encoding error, so a
    // fixed note stands in for the message.
    try {
      stateText = FromWide(state, stateLength);
      message = FromWide(text.data(), shown);
    } catch (const EEncodingError&) {
      message = "(診断メッセージの文字コードが不明です)";
    }
    if (stateText.empty() && message.empty()) continue;
    if (result.Message.empty()) {
      result.SqlState = stateText;
      result.NativeError = native;
    } else {
      result.Message += "\n";
    }
    result.Message += stateText + ": " + message;
  }
  return result;
}

void BlankOut(std::string& Text, const std::string& Secret) {
  if (Secret.empty()) return;
  // The search resumes after the three asterisks. Otherwise a secret of "*" would be found again
  // in its own replacement, without end.
  for (std::size_t at = Text.find(Secret); at != std::string::npos;
       at = Text.find(Secret, at + 3)) {
    Text.replace(at, Secret.size(), "***");
  }
}

}  // namespace

THandle::THandle(SQLSMALLINT Type, SQLHANDLE Parent) : FType(Type) {
  SQLRETURN rc = SQLAllocHandle(Type, Parent, &FHandle);
  if (!SQL_SUCCEEDED(rc)) {
    FHandle = SQL_NULL_HANDLE;
    if (Parent != SQL_NULL_HANDLE) {
      // A failed allocation leaves no new handle to ask, so the reason is read from the parent:
      // the environment for a connection, the connection for a statement.
      const SQLSMALLINT parentType = Type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
      TDiagnostics d = ReadDiagnostics(parentType, Parent);
      if (!d.Message.empty()) throw EOdbcError(d.Message, d.SqlState, d.NativeError);
    }
    throw EDatabaseError("ODBC ドライバマネージャがハンドルを割り当てられません");
  }
}

THandle::THandle(THandle&& Other) noexcept
    : FHandle(Other.FHandle), FType(Other.FType), FConnected(Other.FConnected) {
  Other.FHandle = SQL_NULL_HANDLE;
  Other.FConnected = false;
}

THandle& THandle::operator=(THandle&& Other) noexcept {
  if (this != &Other) {
    // The handle held so far is freed before the new one is taken over; the source is then emptied
    // so that only one object frees it.
    Reset();
    FHandle = Other.FHandle;
    FType = Other.FType;
    FConnected = Other.FConnected;
    Other.FHandle = SQL_NULL_HANDLE;
    Other.FConnected = false;
  }
  return *this;
}

// The order matters: the driver manager refuses to free a connection handle that is still
// connected. Clearing FHandle makes a second call do nothing.
void THandle::Reset() noexcept {
  if (FHandle == SQL_NULL_HANDLE) return;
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
  // An invalid handle has no diagnostics to read; the general message below is used then.
  if (Result != SQL_INVALID_HANDLE && Handle) d = ReadDiagnostics(Handle.Type(), Handle.Get());
  if (d.Message.empty()) {
    d.Message = "ドライバがエラーを返しましたが、理由を示しませんでした (" + std::string(Call) +
                ", 戻り値 " + std::to_string(Result) + ")";
  }
  for (const std::string& secret : Secrets) BlankOut(d.Message, secret);
  throw EOdbcError(d.Message, d.SqlState, d.NativeError);
}

bool Succeeded(SQLRETURN Result) {
  return SQL_SUCCEEDED(Result);
}

TWideText::TWideText(const std::string& Utf8) : FText(Utf8ToUtf16(Utf8)) {}

std::string FromWide(const SQLWCHAR* Text, std::size_t Length) {
  std::u16string copy(Length, u'\0');
  for (std::size_t i = 0; i < Length; ++i) copy[i] = static_cast<char16_t>(Text[i]);
  return Utf16ToUtf8(copy);
}

// Collects the parts as UTF-16 and converts once at the end, because a surrogate pair may be split
// between two parts.
std::optional<std::string> GetText(const THandle& Statement, SQLUSMALLINT Column) {
  constexpr std::size_t kChunk = 512;
  std::vector<SQLWCHAR> buffer(kChunk);
  std::u16string text;
  bool any = false;
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc =
        Check(SQLGetData(Statement.Get(), Column, SQL_C_WCHAR, buffer.data(),
                         static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR)), &indicator),
              Statement, "SQLGetData");
    if (rc == SQL_NO_DATA) break;
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    any = true;
    // The indicator gives the bytes left before this call. For 600 characters the first call
    // reports 1200 bytes, 600 units, which do not fit in 512, so 511 are taken and the last slot
    // is the terminator. The second reports 178 bytes and yields the other 89.
    std::size_t got = buffer.size() - 1;  // a full part, as when the length is not known
    if (indicator != SQL_NO_TOTAL &&
        static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) < buffer.size()) {
      got = static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
    }
    for (std::size_t i = 0; i < got; ++i) text.push_back(static_cast<char16_t>(buffer[i]));
    if (rc == SQL_SUCCESS) break;  // the last part came whole
  }
  // No part was delivered and no NULL was reported: the value counts as empty text, not as a
  // missing one.
  if (!any) return std::string();
  return Utf16ToUtf8(text);
}

THandle NewEnvironment() {
  THandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  // The version has to be set before a connection handle can be allocated under this environment.
  Check(SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                      0),
        env, "SQLSetEnvAttr");
  return env;
}

std::vector<std::string> RegisteredDrivers() {
  // Uses an environment of its own, freed on return, so the list can be read without a connection.
  THandle env = NewEnvironment();
  std::vector<std::string> names;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLWCHAR name[512];
    SQLWCHAR attributes[2048];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLRETURN rc = Check(SQLDriversW(env.Get(), direction, name, 512, &nameLength, attributes, 2048,
                                     &attributesLength),
                         env, "SQLDrivers");
    if (rc == SQL_NO_DATA) break;
    // The reported length may exceed the buffer when the name was cut; at most 511 characters
    // precede the terminator.
    names.push_back(FromWide(name, std::min<std::size_t>(nameLength, 511)));
    direction = SQL_FETCH_NEXT;
  }
  return names;
}

}  // namespace platform::odbc
