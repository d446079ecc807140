// SPDX-License-Identifier: Apache-2.0
#include "Unitini.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "Localized.h"
#include "MessageHook.h"
#include "ProfileFile.h"
#include "SecretProtection.h"
#include "StringRules.h"

namespace {

const char kForm[] = "Form";
const char kSetting[] = "setting";
const char kSource[] = "Source";
// The buffer of one profile read; a longer value arrives cut to one byte less.
const std::size_t kValueBufferSize = 2048;

void ShowWriteFailure(const std::string& Path) {
  platform::ShowMessage(std::string(Localized("書込みに失敗しました")) + "\r" + Path);
}

// The password as it stands in memory: a protected value is opened, anything
// else is a password entered in the file by hand. A protected value that
// cannot be opened gives no password.
std::string ClearPassword(const std::string& Stored) {
  if (!platform::IsProtectedSecret(Stored)) return Stored;
  return platform::UnprotectSecret(Stored).value_or(std::string());
}

}  // namespace

TIni_Main::TIni_Main() = default;

TIni_Main::~TIni_Main() {
  if (!FAutoSave) return;
  // Save reports its own failures; nothing may leave a destructor.
  try {
    Save();
  } catch (...) {
  }
}

void TIni_Main::SetIniFileName(const std::string& Path) {
  FIniFileName = Path;
  std::error_code error;
  if (std::filesystem::is_regular_file(Path, error)) FFileFound = true;
}

void TIni_Main::Load() {
  if (!FFileFound) return;
  // Each value is stored before the next key is read, so that a conversion
  // error leaves the keys before it loaded and the ones after it untouched.
  FLeft = DigitsToInt(ReadValue(kForm, "left", "0"));
  FTop = DigitsToInt(ReadValue(kForm, "top", "64"));
  FWidth = DigitsToInt(ReadValue(kForm, "width", "800"));
  FHeight = DigitsToInt(ReadValue(kForm, "height", "640"));
  FState = DigitsToInt(ReadValue(kForm, "state", "0"));
  FLogin = TextToBool(ReadValue(kSetting, "Login", "FALSE"));
  FInsert = TextToBool(ReadValue(kSetting, "Insert", "FALSE"));
  FDelete = TextToBool(ReadValue(kSetting, "Delete", "FALSE"));
  FSw1 = TextToBool(ReadValue(kSetting, "Sw1", "TRUE"));
  FField = TextToBool(ReadValue(kSetting, "Field", "FALSE"));
  FSw2 = TextToBool(ReadValue(kSetting, "Sw2", "FALSE"));
  FSelect = TextToBool(ReadValue(kSetting, "Select", "TRUE"));
  FUpdate = TextToBool(ReadValue(kSetting, "Update", "FALSE"));
  FSelDB = DigitsToInt(ReadValue(kSetting, "SelDB", "0"));
  FFormat = ReadValue(kSetting, "Format", "");
  FDSN = ReadValue(kSetting, "DSN", "");
  FDatabase = ReadValue(kSetting, "Database", "");
  FFileName = ReadValue(kSetting, "FileName", "");
  // The protected form is about a third longer than the password, so the
  // password is read whole: cut, it could not be opened and would be lost.
  FPass = ClearPassword(ReadWholeValue(kSetting, "Pass"));
  FServer = ReadValue(kSetting, "Server", "");
  FUser = ReadValue(kSetting, "User", "");
  // A folder is read whole: cut, it would name another folder.
  FSaveFolder = ReadWholeValue(kSource, "SaveFolder");
  FSaveLf = platform::AsciiUppercase(ReadValue(kSource, "LineEnd", "CRLF")) == "LF";
}

void TIni_Main::Save() {
  WriteValue(kForm, "left", std::to_string(FLeft));
  WriteValue(kForm, "top", std::to_string(FTop));
  WriteValue(kForm, "width", std::to_string(FWidth));
  WriteValue(kForm, "height", std::to_string(FHeight));
  WriteValue(kForm, "state", std::to_string(FState));
  WriteValue(kSetting, "Login", BoolToText(FLogin));
  WriteValue(kSetting, "Insert", BoolToText(FInsert));
  WriteValue(kSetting, "Delete", BoolToText(FDelete));
  WriteValue(kSetting, "Sw1", BoolToText(FSw1));
  WriteValue(kSetting, "Field", BoolToText(FField));
  WriteValue(kSetting, "Sw2", BoolToText(FSw2));
  WriteValue(kSetting, "Select", BoolToText(FSelect));
  WriteValue(kSetting, "Update", BoolToText(FUpdate));
  WriteValue(kSetting, "SelDB", std::to_string(FSelDB));
  WriteValue(kSetting, "Format", FFormat);
  WriteValue(kSetting, "DSN", FDSN);
  WriteValue(kSetting, "Database", FDatabase);
  WriteValue(kSetting, "FileName", FFileName);
  if (FPass.empty()) {
    WriteValue(kSetting, "Pass", "");
  } else if (std::optional<std::string> sealed = platform::ProtectSecret(FPass)) {
    WriteValue(kSetting, "Pass", *sealed);
  } else {
    // Without the key the password cannot be kept: the file must never hold
    // it in the clear, so the key is emptied and the write counts as failed.
    platform::WriteProfileString(kSetting, "Pass", "", FIniFileName);
    ShowWriteFailure(FIniFileName);
  }
  WriteValue(kSetting, "Server", FServer);
  WriteValue(kSetting, "User", FUser);
  // Before the first save of a result the file has no such section.
  if (!FSaveFolder.empty()) {
    WriteValue(kSource, "SaveFolder", FSaveFolder);
    WriteValue(kSource, "LineEnd", FSaveLf ? "LF" : "CRLF");
  }
}

std::string TIni_Main::ReadValue(const std::string& Section, const std::string& Key,
                                 const std::string& Default) const {
  return platform::GetProfileString(Section, Key, Default, FIniFileName, kValueBufferSize);
}

std::string TIni_Main::ReadWholeValue(const std::string& Section, const std::string& Key) const {
  return platform::GetProfileString(Section, Key, "", FIniFileName, platform::kWholeValue);
}

void TIni_Main::WriteValue(const std::string& Section, const std::string& Key,
                           const std::string& Value) {
  if (!platform::WriteProfileString(Section, Key, Value, FIniFileName)) {
    ShowWriteFailure(FIniFileName);
  }
}

int32_t DigitsToInt(const std::string& Text) {
  // The digits count in order and every other byte is dropped, but a minus
  // sign in front makes the number negative: Save writes negative positions
  // (a window left of the first screen) that way, and must read them back.
  const std::size_t start = Text.find_first_not_of(" \t");
  const bool negative = start != std::string::npos && Text[start] == '-';
  std::string digits;
  for (char c : Text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;  // no digits, or only zeros
  const std::string significant = digits.substr(first);
  // Ten digits compare as numbers when compared as text.
  const char* const limit = negative ? "2147483648" : "2147483647";
  if (significant.size() > 10 || (significant.size() == 10 && significant > limit)) {
    throw EConvertError(
        Localized("'%1' は整数ではありません", {std::string(negative ? "-" : "") + digits}));
  }
  int64_t value = 0;
  for (char c : significant) value = value * 10 + (c - '0');
  return static_cast<int32_t>(negative ? -value : value);
}

bool TextToBool(const std::string& Text) {
  if (Text == "1") return true;
  return platform::AsciiUppercase(Text) == "TRUE";
}

std::string BoolToText(bool Value) {
  return Value ? "TRUE" : "FALSE";
}

std::vector<bool> FormatTicks(const std::string& Format, std::size_t EntryCount) {
  std::vector<bool> ticks(EntryCount, false);
  for (std::size_t i = 0; i < EntryCount && i < Format.size(); ++i) ticks[i] = Format[i] == '1';
  return ticks;
}

std::string FormatText(const std::vector<bool>& Ticks) {
  std::string text;
  text.reserve(Ticks.size());
  for (bool ticked : Ticks) text += ticked ? '1' : '0';
  return text;
}
