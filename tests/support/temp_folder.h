// A fresh folder under the system's temporary folder, removed with its contents at the end.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

class TempFolder {
 public:
  TempFolder() {
    // Shared by all folders of the process and atomic, so threads get distinct names: process 1234
    // makes tintwise-test-1234-0, then -1.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tintwise-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same pid may have left its folder behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
