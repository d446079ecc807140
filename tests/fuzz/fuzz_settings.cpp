// SPDX-License-Identifier: Apache-2.0
// The settings object. The input gives seven texts (each ended by a backslash
// and another byte; "\\" stands for one backslash), then the settings file,
// and its last bytes give six numbers. Loaded from that file, saved and loaded
// again, every value is the same, the password included, and the password is
// never in the file in the clear. Set from the texts and numbers, saved into a
// new file and loaded, every value comes back as the rules say: numbers
// without their sign, texts cut to 2047 bytes, the password whole; a text that
// cannot stand on one line is refused with a message and reads as empty.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ConvertError.h"
#include "FuzzSupport.h"
#include "ProfileFile.h"
#include "SecretProtection.h"
#include "TextEncoding.h"
#include "Unitini.h"

namespace {

struct Values {
  int32_t Left, Top, Width, Height, State, SelDB;
  bool Login, Sw1, Sw2;
  std::string Format, DSN, Database, FileName, Pass, Server, User;

  bool operator==(const Values& O) const {
    return Left == O.Left && Top == O.Top && Width == O.Width && Height == O.Height &&
           State == O.State && SelDB == O.SelDB && Login == O.Login && Sw1 == O.Sw1 &&
           Sw2 == O.Sw2 && Format == O.Format && DSN == O.DSN && Database == O.Database &&
           FileName == O.FileName && Pass == O.Pass && Server == O.Server && User == O.User;
  }
};

Values Of(const TIni_Main& S) {
  return {S.Left(),     S.Top(),  S.Width(),  S.Height(), S.State(), S.SelDB(),
          S.Login(),    S.Sw1(),  S.Sw2(),    S.Format(), S.DSN(),   S.Database(),
          S.FileName(), S.Pass(), S.Server(), S.User()};
}

std::string Shown(const Values& V) {
  std::string out;
  for (int32_t n : {V.Left, V.Top, V.Width, V.Height, V.State, V.SelDB}) {
    out += std::to_string(n) + " ";
  }
  for (bool b : {V.Login, V.Sw1, V.Sw2}) out += b ? "T " : "F ";
  for (const std::string* s :
       {&V.Format, &V.DSN, &V.Database, &V.FileName, &V.Pass, &V.Server, &V.User}) {
    out += fuzz::Shown(*s) + " ";
  }
  return out;
}

// Loads Path into a new object that does not save; false when a number is too
// large.
bool Load(const std::string& Path, Values& Out) {
  TIni_Main settings;
  settings.SetAutoSave(false);
  settings.SetIniFileName(Path);
  bool complete = true;
  try {
    settings.Load();
  } catch (const EConvertError&) {
    complete = false;
  }
  Out = Of(settings);
  return complete;
}

bool OneLine(const std::string& S) {
  return S.find_first_of(std::string("\r\n\0", 3)) == std::string::npos && platform::IsValidUtf8(S);
}

// A text as it reads back after a save into a new file.
std::string Stored(const std::string& Text, bool& Refused) {
  if (!OneLine(Text)) {
    Refused = true;
    return "";
  }
  return platform::CutAtCharBoundary(Text, 2047);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The secret key of the password goes into a folder of this run.
  const std::string config = fuzz::Folder() + "/config";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  fuzz::RecordMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  FuzzedDataProvider provider(Data, Size);
  std::vector<std::string> texts;
  for (int i = 0; i < 7; ++i) texts.push_back(provider.ConsumeRandomLengthString(3000));
  std::vector<int32_t> numbers;
  for (int i = 0; i < 6; ++i) {
    // Every 32-bit number, negative ones included, reads back as written.
    numbers.push_back(provider.ConsumeIntegral<int32_t>());
  }
  const std::string file = provider.ConsumeRemainingBytesAsString();

  static const std::string path = fuzz::Folder() + "/sorvane.ini";
  static const std::string fresh = fuzz::Folder() + "/new.ini";
  fuzz::WriteFile(path, file);
  fuzz::Messages().clear();

  // The file as it stands: load, save, load.
  {
    TIni_Main settings;
    settings.SetAutoSave(false);
    settings.SetIniFileName(path);
    try {
      settings.Load();
    } catch (const EConvertError&) {
    }
    const Values first = Of(settings);
    settings.Save();
    Values second;
    FUZZ_CHECK(Load(path, second), "the saved file loads without a conversion error");
    FUZZ_CHECK(second == first, "load, save, load: " + Shown(first) + "\nbecame " + Shown(second));
    const std::string stored =
        platform::GetProfileString("setting", "Pass", "", path, platform::kWholeValue);
    FUZZ_CHECK(first.Pass.empty() ? stored.empty() : platform::IsProtectedSecret(stored),
               "the password is not in the file in the clear: " + fuzz::Shown(stored));
  }

  // Values set one by one: save into a new file, load.
  ::unlink(fresh.c_str());
  fuzz::Messages().clear();
  Values expected{};
  {
    TIni_Main settings;
    settings.SetAutoSave(false);
    settings.SetIniFileName(fresh);
    settings.SetLeft(numbers[0]);
    settings.SetTop(numbers[1]);
    settings.SetWidth(numbers[2]);
    settings.SetHeight(numbers[3]);
    settings.SetState(numbers[4]);
    settings.SetSelDB(numbers[5]);
    settings.SetLogin(!texts[0].empty() && (texts[0][0] & 1) != 0);
    settings.SetSw1(!texts[1].empty() && (texts[1][0] & 1) != 0);
    settings.SetSw2(!texts[2].empty() && (texts[2][0] & 1) != 0);
    settings.SetFormat(texts[0]);
    settings.SetDSN(texts[1]);
    settings.SetDatabase(texts[2]);
    settings.SetFileName(texts[3]);
    settings.SetPass(texts[4]);
    settings.SetServer(texts[5]);
    settings.SetUser(texts[6]);
    expected = Of(settings);
    settings.Save();
  }
  std::size_t refused = 0;
  for (std::string* text : {&expected.Format, &expected.DSN, &expected.Database, &expected.FileName,
                            &expected.Server, &expected.User}) {
    bool no = false;
    *text = Stored(*text, no);
    refused += no ? 1 : 0;
  }
  FUZZ_CHECK(fuzz::Messages().size() == refused,
             "one message for each text refused: " + std::to_string(fuzz::Messages().size()) +
                 " for " + std::to_string(refused));
  Values loaded;
  FUZZ_CHECK(Load(fresh, loaded), "the numbers load as written");
  FUZZ_CHECK(loaded == expected,
             "set, save, load: " + Shown(loaded) + "\nexpected " + Shown(expected));
  return 0;
}
