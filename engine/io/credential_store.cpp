/*
 * Keeps each secret in its own encrypted file, all under one random key stored beside them in the
 * same folder. A sealed file is the format tag, the nonce, then the authenticated ciphertext of
 * the name, a zero byte and the value. set() prepares the folder, finds or creates the key and
 * writes the file whole; get() undoes this and checks every layer before returning anything. No
 * key stays in the object: each call reads it from disk and wipes it after use.
 */
#include "engine/io/credential_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "engine/io/file_write.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr char kMagic[] = "TWS1";  // format tag, so a future format can be told apart
// Leaves out the terminating zero that the array carries.
constexpr size_t kMagicSize = 4;
using Key = std::vector<unsigned char>;

// sodium_init runs once, and its result is kept. It returns 1 when the library was already
// started, which also counts as ready.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) log::error("credential store: libsodium cannot start; secrets are not stored");
  return ready;
}

// Mode 0600 lets only the owning user read or write the file.
bool write_private(const fs::path& file, const std::string& bytes, std::string* error) {
  return write_file_atomically(file, bytes, error, 0600);
}

// A key file others may read is no secret: tightened to 0600 (logged), or refused when that
// cannot be done. A link in its place is refused too, so the key is never read from elsewhere.
bool key_file_is_private(const fs::path& file) {
  // lstat looks at the link itself where stat would follow it, which is what lets the next check
  // refuse links.
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return true;  // the read reports it
  if (!S_ISREG(st.st_mode)) {
    log::error("credential store: the key file " + file.string() +
               " is not a plain file; stored secrets cannot be read");
    return false;
  }
  // The mask keeps the group and other bits: 0600 gives 0 and passes, 0644 gives 044 and goes on
  // to be tightened.
  if ((st.st_mode & 077) == 0) return true;
  if (::chmod(file.c_str(), 0600) != 0) {
    log::error("credential store: the key file " + file.string() +
               " can be read by others and cannot be made private (" + std::strerror(errno) +
               "); stored secrets are not used");
    return false;
  }
  log::error("credential store: the key file " + file.string() +
             " could be read by others; it is now private to this user (0600)");
  return true;
}

// Sets *missing so the caller can tell an absent key, which is not logged here, from an unusable
// one, which is.
std::optional<Key> read_key(const fs::path& file, bool* missing) {
  std::error_code ec;
  *missing = !fs::exists(file, ec);
  if (*missing || !key_file_is_private(file)) return std::nullopt;
  std::optional<std::string> bytes = read_file(file, nullptr, 4096);
  if (!bytes || bytes->size() != crypto_secretbox_KEYBYTES) {
    log::error("credential store: the key file " + file.string() +
               " is unreadable or damaged; stored secrets cannot be read");
    return std::nullopt;
  }
  Key key(bytes->begin(), bytes->end());
  // Wipes the string copy; the returned key is left for the caller to wipe.
  sodium_memzero(bytes->data(), bytes->size());
  return key;
}

// The key is returned only once its file is written, so no value is sealed under a key that a
// later get() could not find.
std::optional<Key> make_key(const fs::path& file) {
  Key key(crypto_secretbox_KEYBYTES);
  crypto_secretbox_keygen(key.data());
  std::string error;
  std::string bytes(key.begin(), key.end());
  bool ok = write_private(file, bytes, &error);
  sodium_memzero(bytes.data(), bytes.size());
  if (!ok) {
    log::error("credential store: " + error);
    return std::nullopt;
  }
  return key;
}

}  // namespace

CredentialStore::CredentialStore(fs::path folder) : folder_(std::move(folder)) {}

// The same secret always gives the same text. Each of the 16 hash bytes becomes two digits, high
// half first: 0xa7 gives "a7".
std::string CredentialStore::digest(const std::string& secret) {
  if (secret.empty() || !sodium_ready()) return {};
  unsigned char hash[16];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(secret.data()),
                     secret.size(), nullptr, 0);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : hash) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

// Names become file names, so a slash or a leading dot is refused, which keeps every file directly
// inside the folder. The cast matters because isalnum is undefined for negative char values.
bool CredentialStore::valid_name(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 64) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
      return false;
  return true;
}

// The suffix keeps a secret named "key" (key.sealed) apart from the key file itself.
fs::path CredentialStore::file_for(const std::string& name) const {
  return folder_ / (name + ".sealed");
}

std::string CredentialStore::get(const std::string& name) const {
  if (!valid_name(name) || !sodium_ready()) return {};
  std::error_code ec;
  fs::path file = file_for(name);
  if (!fs::exists(file, ec)) return {};
  bool key_missing = false;
  std::optional<Key> key = read_key(folder_ / "key", &key_missing);
  std::optional<std::string> sealed = read_file(file, nullptr, 1 << 20);
  const size_t header = kMagicSize + crypto_secretbox_NONCEBYTES;
  if (key_missing) log::error("credential store: the key file is missing; " + name + " is lost");
  // The size check must come first: below 4 + 24 + 16 = 44 bytes the unsigned subtraction that
  // sizes the plain text would wrap around.
  if (!key || !sealed || sealed->size() < header + crypto_secretbox_MACBYTES ||
      sealed->compare(0, kMagicSize, kMagic) != 0) {
    // Without a key the reason has already been logged, so only a bad sealed file is reported
    // here.
    if (key) log::error("credential store: " + file.string() + " is unreadable or damaged");
    return {};
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(sealed->data());
  std::string plain(sealed->size() - header - crypto_secretbox_MACBYTES, '\0');
  bool opened =
      crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), bytes + header,
                                 sealed->size() - header, bytes + kMagicSize, key->data()) == 0;
  sodium_memzero(key->data(), key->size());
  // The name is sealed with the value, so a file copied over another name does not open.
  std::string prefix = name + '\0';
  // Names cannot contain a zero byte, so the one after the name marks its end and "a" never
  // matches a file sealed for "ab".
  if (!opened || plain.compare(0, prefix.size(), prefix) != 0) {
    log::error("credential store: " + file.string() + " was altered or sealed with another key");
    return {};
  }
  std::string value = plain.substr(prefix.size());
  sodium_memzero(plain.data(), plain.size());
  return value;
}

// Decrypts the value to find out, so it logs the same errors as get(), and a stored empty value
// counts as absent.
bool CredentialStore::has(const std::string& name) const {
  return !get(name).empty();
}

bool CredentialStore::set(const std::string& name, const std::string& value) {
  if (!valid_name(name)) {
    log::error("credential store: refused the name \"" + name + "\" (letters, digits, - _ .)");
    return false;
  }
  if (!sodium_ready()) return false;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // Also catches a failed create_directories, since setting permissions on a folder that does not
  // exist fails too.
  fs::permissions(folder_, fs::perms::owner_all, ec);
  if (ec) {
    log::error("credential store: cannot prepare " + folder_.string() + ": " + ec.message());
    return false;
  }
  fs::path key_file = folder_ / "key";
  bool key_missing = false;
  std::optional<Key> key = read_key(key_file, &key_missing);
  if (!key) key = make_key(key_file);  // a damaged key can read nothing: start a new one
  if (!key) return false;

  std::string plain = name + '\0' + value;
  // For "token" and "abc" the plain text is 5 + 1 + 3 = 9 bytes and the file 4 + 24 + 16 + 9 = 53.
  std::string sealed(
      kMagicSize + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  std::memcpy(out, kMagic, kMagicSize);
  // The nonce is not secret, but must not repeat under one key; it is stored in the clear because
  // get() needs it to decrypt.
  randombytes_buf(out + kMagicSize, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + kMagicSize + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                        out + kMagicSize, key->data());
  sodium_memzero(plain.data(), plain.size());
  sodium_memzero(key->data(), key->size());
  std::string error;
  if (!write_private(file_for(name), sealed, &error)) {
    log::error("credential store: " + error);
    return false;
  }
  return true;
}

// False also when there was nothing to remove. The key file stays, as other values depend on it.
bool CredentialStore::remove(const std::string& name) {
  if (!valid_name(name)) return false;
  std::error_code ec;
  return fs::remove(file_for(name), ec);
}

}  // namespace engine
