// SPDX-License-Identifier: Apache-2.0
// The settings object: every value of the settings file, in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ConvertError.h"

class TIni_Main {
public:
  TIni_Main();
  virtual ~TIni_Main();  // saves when AutoSave is on

  // A copy would write the same file again from its own destructor.
  TIni_Main(const TIni_Main&) = delete;
  TIni_Main& operator=(const TIni_Main&) = delete;

  // Keeps the path even when no file is there, since Save writes to it without asking FileFound.
  void SetIniFileName(const std::string& Path);
  const std::string& IniFileName() const { return FIniFileName; }
  bool FileFound() const { return FFileFound; }
  void SetAutoSave(bool On) { FAutoSave = On; }

  // A number above 2147483647 ends the load with EConvertError.
  void Load();
  void Save();

  int32_t Left() const { return FLeft; }
  void SetLeft(int32_t v) { FLeft = v; }
  int32_t Top() const { return FTop; }
  void SetTop(int32_t v) { FTop = v; }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t v) { FWidth = v; }
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t v) { FHeight = v; }
  int32_t State() const { return FState; }
  void SetState(int32_t v) { FState = v; }
  bool Login() const { return FLogin; }
  void SetLogin(bool v) { FLogin = v; }
  bool Sw1() const { return FSw1; }
  void SetSw1(bool v) { FSw1 = v; }
  bool Sw2() const { return FSw2; }
  void SetSw2(bool v) { FSw2 = v; }
  int32_t SelDB() const { return FSelDB; }
  void SetSelDB(int32_t v) { FSelDB = v; }
  const std::string& Format() const { return FFormat; }
  void SetFormat(const std::string& v) { FFormat = v; }
  const std::string& DSN() const { return FDSN; }
  void SetDSN(const std::string& v) { FDSN = v; }
  const std::string& Database() const { return FDatabase; }
  void SetDatabase(const std::string& v) { FDatabase = v; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& v) { FFileName = v; }
  const std::string& Pass() const { return FPass; }
  void SetPass(const std::string& v) { FPass = v; }
  const std::string& Server() const { return FServer; }
  void SetServer(const std::string& v) { FServer = v; }
  const std::string& User() const { return FUser; }
  void SetUser(const std::string& v) { FUser = v; }

  // The result pane's save dialog: the folder of the last save (empty before
  // the first one) and whether that save wrote LF line ends instead of CR LF.
  // Section "Source", written once a save has set the folder.
  const std::string& SaveFolder() const { return FSaveFolder; }
  void SetSaveFolder(const std::string& v) { FSaveFolder = v; }
  bool SaveLf() const { return FSaveLf; }
  void SetSaveLf(bool v) { FSaveLf = v; }

private:
  std::string ReadValue(const std::string& Section, const std::string& Key,
                        const std::string& Default) const;
  // Like ReadValue, but never cut and with an empty default.
  std::string ReadWholeValue(const std::string& Section, const std::string& Key) const;
  // A failed write shows a message and returns, so Save still goes on to the remaining keys.
  void WriteValue(const std::string& Section, const std::string& Key, const std::string& Value);

  bool FFileFound = false;
  std::string FIniFileName;
  bool FAutoSave = true;
  int32_t FLeft = 0;
  int32_t FTop = 64;
  int32_t FHeight = 640;
  int32_t FWidth = 800;
  int32_t FState = 0;
  bool FInsert = false;
  bool FLogin = false;
  bool FDelete = false;
  bool FSw1 = true;
  bool FField = false;
  bool FSw2 = false;
  bool FSelect = false;
  bool FUpdate = false;
  int32_t FSelDB = 0;
  std::string FFormat;
  std::string FDSN;
  std::string FDatabase;
  std::string FFileName;
  std::string FPass;
  std::string FServer;
  std::string FUser;
  std::string FSaveFolder;
  bool FSaveLf = false;
};

// The format ticks of the "Format" value: one character per entry of the
// format list in list order, "1" ticked. Entry i of EntryCount entries is
// ticked when Format is longer than i and its character i is "1"; characters
// beyond the entries are ignored.
std::vector<bool> FormatTicks(const std::string& Format, std::size_t EntryCount);
// The "Format" value of Ticks: "1" for a ticked entry, "0" otherwise.
std::string FormatText(const std::vector<bool>& Ticks);

// Helpers of the settings object, exposed for tests.
int32_t DigitsToInt(const std::string& Text);  // throws EConvertError
// True for "1" and for "true" in any ASCII case; other text, "yes" or an empty value included,
// gives false.
bool TextToBool(const std::string& Text);
std::string BoolToText(bool Value);
