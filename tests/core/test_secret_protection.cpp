// SPDX-License-Identifier: Apache-2.0
// Per-user secret protection with key files in temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "SecretProtection.h"
#include "SettingsTestSupport.h"

using platform::IsProtectedSecret;
using platform::kProtectedMarker;
using platform::ProtectSecret;
using platform::UnprotectSecret;
using settings_test::ModeOf;
using settings_test::ReadBytes;
using settings_test::ScopedEnv;
using settings_test::TempFolder;
using settings_test::WriteBytes;

namespace {

// Held as a std::string so that tests can join it with other text and use its size.
const std::string kMarker = kProtectedMarker;

// Every test gets its own key folder and home, so no real key file is touched.
class SecretProtection : public ::testing::Test {
protected:
  std::string KeyFolder() const { return Config / "sorvane"; }
  std::string KeyFile() const { return Config / "sorvane/secret.key"; }

  // The folders are declared before the variables that name them. Members are built in this order
  // and destroyed in reverse, so the environment does not outlast its folders in either direction.
  TempFolder Config;
  TempFolder Home;
  ScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Config.Path().string()};
  ScopedEnv HomeEnv{"HOME", Home.Path().string()};
};

TEST_F(SecretProtection, RoundTripsAndNeverShowsTheClearText) {
  // The less obvious entries: a text that starts with the marker must be sealed like any other,
  // not taken as already protected, and the text with a zero byte is built with its length, 10,
  // because it would otherwise end after "nul".
  const std::vector<std::string> secrets = {
      "",
      "a",
      "s3cr3t-password",
      "パスワード",
      "  blanks at both ends  ",
      kMarker + "looks protected",
      std::string("nul\0inside", 10),
      std::string(5000, 'p'),
  };
  for (const std::string& clear : secrets) {
    SCOPED_TRACE(clear.substr(0, 40));
    std::optional<std::string> sealed = ProtectSecret(clear);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(IsProtectedSecret(*sealed));
    EXPECT_EQ(sealed->compare(0, kMarker.size(), kMarker), 0);
    const std::string body = sealed->substr(kMarker.size());
    EXPECT_EQ(
        body.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    // One or two characters could turn up in the base64 text by chance, and an empty string is
    // found in any text, so the search makes sense only for longer secrets.
    if (clear.size() >= 3) {
      EXPECT_EQ(sealed->find(clear), std::string::npos);
    }
    EXPECT_EQ(UnprotectSecret(*sealed), clear);
    // A fresh nonce each time.
    EXPECT_NE(ProtectSecret(clear), sealed);
  }
}

TEST_F(SecretProtection, MakesAnOwnerOnlyKeyFileOnceOnFirstUse) {
  EXPECT_FALSE(std::filesystem::exists(KeyFolder()));
  EXPECT_EQ(platform::SecretKeyFolder(), KeyFolder());
  // With no mask the modes checked below must come from the program itself; a usual mask could
  // hide a file created with wider access. It is put back before the first assertion, which may
  // leave the test early.
  const mode_t oldMask = ::umask(0);
  std::optional<std::string> sealed = ProtectSecret("pw");
  ::umask(oldMask);
  ASSERT_TRUE(sealed.has_value());
  EXPECT_EQ(ModeOf(KeyFolder()), 0700u);
  EXPECT_EQ(ModeOf(KeyFile()), 0600u);
  const std::string key = ReadBytes(KeyFile());
  EXPECT_EQ(key.size(), 32u);
  // Only the key file: the temporary file it was made from is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(KeyFolder()),
                          std::filesystem::directory_iterator()),
            1);

  // A second use must take the existing key. A new one would make the text sealed above
  // unreadable.
  ASSERT_TRUE(ProtectSecret("again").has_value());
  EXPECT_EQ(ReadBytes(KeyFile()), key);
  EXPECT_EQ(UnprotectSecret(*sealed), "pw");
}

TEST_F(SecretProtection, TightensAnExistingKeyFolder) {
  std::filesystem::create_directory(KeyFolder());
  // Set explicitly, because the mode of a newly created folder depends on the process's mask.
  std::filesystem::permissions(KeyFolder(), static_cast<std::filesystem::perms>(0755));
  ASSERT_TRUE(ProtectSecret("pw").has_value());
  EXPECT_EQ(ModeOf(KeyFolder()), 0700u);
}

TEST_F(SecretProtection, FallsBackToTheHomeConfigFolder) {
  // Unset, empty and relative are treated alike. The first round makes the key in the home folder,
  // and the later rounds find it there.
  for (std::optional<std::string> config :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/config")}) {
    SCOPED_TRACE(config.value_or("(unset)"));
    ScopedEnv env("XDG_CONFIG_HOME", config);
    EXPECT_EQ(platform::SecretKeyFolder(), Home / ".config/sorvane");
    ASSERT_TRUE(ProtectSecret("pw").has_value());
    EXPECT_EQ(ModeOf(Home / ".config"), 0700u);
    EXPECT_EQ(ModeOf(Home / ".config/sorvane"), 0700u);
    EXPECT_EQ(ModeOf(Home / ".config/sorvane/secret.key"), 0600u);
  }
  // The fixture's own config folder stayed unused in all three rounds.
  EXPECT_FALSE(std::filesystem::exists(KeyFolder()));
}

TEST_F(SecretProtection, UnrecoverableTextsGiveNothing) {
  const std::string sealed = *ProtectSecret("the password");
  std::string altered = sealed;
  // One character of the sealed part is swapped for another that is valid in base64, so the text
  // still decodes and the change has to be noticed in the sealed bytes. Choosing between A and B
  // makes sure that it really differs.
  char& c = altered[kMarker.size() + 10];
  c = (c == 'A') ? 'B' : 'A';

  struct Case {
    const char* What;
    std::string Text;
  };
  // Each text fails at a different point: the marker is missing or spelled in capitals, the rest
  // is not base64, it decodes to too little ("AAAA" is just 3 bytes), or the sealed content does
  // not check out.
  const std::vector<Case> cases = {
      {"altered", altered},
      {"cut short", sealed.substr(0, sealed.size() - 8)},
      {"marker only", kMarker},
      {"not base64", kMarker + "!!!!****"},
      {"too short for a box", kMarker + "AAAA"},
      {"trailing garbage", sealed + "x"},
      {"not protected", "the password"},
      {"marker in other case", "{SORVANE-SECRETBOX-V1}" + sealed.substr(kMarker.size())},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.What);
    EXPECT_EQ(UnprotectSecret(item.Text), std::nullopt);
  }
  // The unaltered text still opens, so the refusals above are due to the texts and not to the key.
  EXPECT_EQ(UnprotectSecret(sealed), "the password");
}

TEST_F(SecretProtection, AnotherKeyOrALostKeyGivesNothing) {
  const std::string sealed = *ProtectSecret("the password");
  {
    TempFolder other;
    ScopedEnv env("XDG_CONFIG_HOME", other.Path().string());
    // Gives the other folder a key of its own. Without one, the next line would show a missing key
    // instead of a wrong one.
    ASSERT_TRUE(ProtectSecret("makes a second key").has_value());
    EXPECT_EQ(UnprotectSecret(sealed), std::nullopt);
  }
  EXPECT_EQ(UnprotectSecret(sealed), "the password");

  std::filesystem::remove(KeyFile());
  // The key is the sole way back: once its file is gone, the sealed text is lost for good.
  EXPECT_EQ(UnprotectSecret(sealed), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(KeyFile()));  // reading never makes a key
}

TEST_F(SecretProtection, ABrokenKeyFileOrFolderGivesNothing) {
  const std::string sealed = *ProtectSecret("the password");
  WriteBytes(KeyFile(), std::string(16, 'k'));  // wrong size
  EXPECT_EQ(UnprotectSecret(sealed), std::nullopt);
  // Protecting does not replace a key file of the wrong size with a new one; it gives up, and the
  // caller gets no value.
  EXPECT_EQ(ProtectSecret("pw"), std::nullopt);
  EXPECT_EQ(ReadBytes(KeyFile()), std::string(16, 'k'));  // left for the user to see

  WriteBytes(Config / "plain-file", "x");
  // The config folder is now a plain file, so the key folder below it cannot be made.
  ScopedEnv env("XDG_CONFIG_HOME", Config / "plain-file");
  EXPECT_EQ(ProtectSecret("pw"), std::nullopt);
}

}  // namespace
