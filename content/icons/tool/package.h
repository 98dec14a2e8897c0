// The zip asset packages the engine opens ("bn_icons", "guessed_icons_parts"): entries stored
// uncompressed (the images already are), sorted by name, every time stamp fixed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct zip;

namespace tintwise::content {

// entry name -> file on disk
void WritePackage(const std::string& path, const std::map<std::string, std::string>& entries);

class PackageReader {
 public:
  explicit PackageReader(const std::string& path);  // throws when the archive cannot be opened
  ~PackageReader();
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;

  bool Has(const std::string& name) const;
  std::vector<uint8_t> Read(const std::string& name) const;  // throws naming a missing entry
  std::vector<std::string> Names() const;

 private:
  std::string path_;
  ::zip* zip_ = nullptr;
};

}  // namespace tintwise::content
