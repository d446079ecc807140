// SPDX-License-Identifier: Apache-2.0
#include "SecretProtection.h"

#include "FileDescriptor.h"

#include "ProgramFolders.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace platform {

// Braces and a hyphen never occur in base64, and a typed password is very
// unlikely to begin with this text.
const char kProtectedMarker[] = "{sorvane-secretbox-v1}";

namespace {

const char kKeyFileName[] = "secret.key";

// The key, wiped from memory when it goes.
class SecretKey {
public:
  SecretKey() = default;
  // A copy would hold key bytes beyond the reach of this object's wipe, so a key is handed around
  // only by reference.
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  ~SecretKey() { sodium_memzero(Bytes.data(), Bytes.size()); }

  std::array<unsigned char, crypto_secretbox_KEYBYTES> Bytes{};
};

// sodium_init gives 0 on the first call, 1 when the library is already set up and -1 on failure.
// The static keeps the first answer, so a failure lasts for the whole process.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Missing becomes true only when open reports ENOENT. An unreadable file, a symbolic link (refused
// by O_NOFOLLOW) or a file of the wrong size leaves it false, and LoadKey then fails without
// trying to make a new key. On false, Key may be partly filled.
bool ReadKeyFile(const std::string& Path, SecretKey& Key, bool& Missing) {
  FileDescriptor fd(::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  Missing = fd.Get() < 0 && errno == ENOENT;
  if (fd.Get() < 0) return false;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size != static_cast<off_t>(Key.Bytes.size())) {
    return false;
  }
  std::size_t got = 0;
  while (got < Key.Bytes.size()) {
    ssize_t n = ::read(fd.Get(), Key.Bytes.data() + got, Key.Bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file became shorter after fstat measured it, so the key is incomplete.
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes a new key file. The key is written whole to a temporary file and then
// linked under its name, so that no one ever reads a partial key and a key made
// at the same moment by another process wins over ours.
bool CreateKeyFile(const std::string& Folder, const std::string& Path, SecretKey& Key) {
  if (!MakePrivateFolder(Folder)) return false;
  // The temporary file stands in the same folder because link cannot cross file systems. mkstemp
  // replaces the XXXXXX in place, hence the writable, zero-terminated copy below.
  std::string tempName = Folder + "/." + kKeyFileName + ".XXXXXX";
  std::vector<char> temp(tempName.begin(), tempName.end());
  temp.push_back('\0');
  FileDescriptor fd(::mkstemp(temp.data()));
  if (fd.Get() < 0) return false;
  SecretKey fresh;
  randombytes_buf(fresh.Bytes.data(), fresh.Bytes.size());
  // A short write counts as failure, and fsync comes before link so that the final name is not
  // given to data still waiting to be written.
  bool ok = ::fchmod(fd.Get(), 0600) == 0 &&
            ::write(fd.Get(), fresh.Bytes.data(), fresh.Bytes.size()) ==
                static_cast<ssize_t>(fresh.Bytes.size()) &&
            ::fsync(fd.Get()) == 0;
  // Close stands first so that it runs even when an earlier step failed.
  ok = fd.Close() && ok;
  bool linked = ok && ::link(temp.data(), Path.c_str()) == 0;
  // errno is read here because unlink may change it.
  bool lostRace = ok && !linked && errno == EEXIST;
  ::unlink(temp.data());
  if (linked) {
    Key.Bytes = fresh.Bytes;
    return true;
  }
  // After a lost race the winner's key is read back, so both processes seal with the same one.
  bool missing = false;
  return lostRace && ReadKeyFile(Path, Key, missing);
}

// Create is false when unsealing, since a newly made key could not open a text that was sealed
// earlier.
bool LoadKey(bool Create, SecretKey& Key) {
  std::string folder = SecretKeyFolder();
  if (folder.empty()) return false;
  std::string path = folder + "/" + kKeyFileName;
  bool missing = false;
  if (ReadKeyFile(path, Key, missing)) return true;
  return missing && Create && CreateKeyFile(folder, path, Key);
}

}  // namespace

std::string SecretKeyFolder() {
  return UserConfigFolder(UserEnvironment::FromProcess());
}

// Looks at the marker alone, so a true result does not promise that UnprotectSecret succeeds. A
// text shorter than the marker compares unequal.
bool IsProtectedSecret(const std::string& Text) {
  return Text.compare(0, sizeof kProtectedMarker - 1, kProtectedMarker) == 0;
}

std::optional<std::string> ProtectSecret(const std::string& Clear) {
  SecretKey key;
  if (!SodiumReady() || !LoadKey(true, key)) return std::nullopt;

  // The layout is nonce (24 bytes), MAC (16), then ciphertext as long as Clear. A 5-byte secret
  // gives 45 bytes, which become 60 base64 characters.
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                    Clear.size());
  unsigned char* nonce = sealed.data();
  // A fresh nonce for each call is required under a reused key; it also makes equal secrets give
  // different texts.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(Clear.data()), Clear.size(), nonce,
                        key.Bytes.data());

  const int variant = sodium_base64_VARIANT_ORIGINAL;
  std::string encoded(sodium_base64_encoded_len(sealed.size(), variant), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), sealed.size(), variant);
  encoded.resize(encoded.size() - 1);  // the terminating zero
  return kProtectedMarker + encoded;
}

std::optional<std::string> UnprotectSecret(const std::string& Protected) {
  if (!IsProtectedSecret(Protected) || !SodiumReady()) return std::nullopt;
  const std::string encoded = Protected.substr(sizeof kProtectedMarker - 1);

  // An upper bound for the decoded size: 60 characters reserve 48 bytes, of which 45 are used.
  std::vector<unsigned char> sealed(encoded.size() / 4 * 3 + 3);
  std::size_t sealedSize = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at a foreign character without failing, so end must be
  // compared too. The minimum size keeps the unsigned subtractions below from wrapping.
  if (sodium_base642bin(sealed.data(), sealed.size(), encoded.data(), encoded.size(), nullptr,
                        &sealedSize, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != encoded.data() + encoded.size() ||
      sealedSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return std::nullopt;
  }

  SecretKey key;
  if (!LoadKey(false, key)) return std::nullopt;
  const std::size_t boxSize = sealedSize - crypto_secretbox_NONCEBYTES;
  const std::size_t clearSize = boxSize - crypto_secretbox_MACBYTES;
  std::vector<unsigned char> clear(clearSize + 1);  // never empty, so data() is never null
  // The MAC is checked here, so altered data or another key ends in nullopt and not in garbage.
  if (crypto_secretbox_open_easy(clear.data(), sealed.data() + crypto_secretbox_NONCEBYTES, boxSize,
                                 sealed.data(), key.Bytes.data()) != 0) {
    return std::nullopt;
  }
  std::string result(clear.begin(), clear.begin() + static_cast<std::ptrdiff_t>(clearSize));
  sodium_memzero(clear.data(), clear.size());
  return result;
}

}  // namespace platform
