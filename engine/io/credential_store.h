// Protected storage for a few secrets (the session token), one text value per name.
//
// Each value is sealed with libsodium's crypto_secretbox (XSalsa20-Poly1305, a fresh random
// nonce per write) under a key kept in its own file; the folder is 0700 and every file 0600.
// A value that was tampered with, or cannot be read, is logged as an error and read as absent.
// Values are never logged. Main thread or any single thread; not for concurrent writers.
//
//   CredentialStore credentials(folders.user_data / "credentials");
//   credentials.set("token", token);
//   std::string token = credentials.get("token");   // "" when absent
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class CredentialStore {
 public:
  explicit CredentialStore(std::filesystem::path folder);

  // "" when absent, unreadable or tampered with (the last two with an error line).
  std::string get(const std::string& name) const;
  bool has(const std::string& name) const;
  // False, with an error line, when the value cannot be written.
  bool set(const std::string& name, const std::string& value);
  bool remove(const std::string& name);

  // Names are letters, digits, '-', '_' and '.', not starting with '.'.
  static bool valid_name(const std::string& name);
  // A stand-in for a secret where something must tell one secret from another without
  // carrying it (analytics rows, logs): 32 hex digits of BLAKE2b, one way; "" for "".
  static std::string digest(const std::string& secret);
  std::filesystem::path file_for(const std::string& name) const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace engine
