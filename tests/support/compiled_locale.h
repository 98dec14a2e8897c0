// Locales this machine may not have installed, compiled for the test run with localedef into a
// folder of the run's own, so date formats can be checked under real locales:
//
//   std::string path = testing_support::compiled_locales({"en_GB.UTF-8"});
//   if (path.empty()) GTEST_SKIP() << "localedef or the locale sources are missing";
//   ScopedEnv locpath("LOCPATH", path.c_str());
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/temp_folder.h"

namespace testing_support {

// The folder to put in LOCPATH, holding every locale named ("en_GB.UTF-8": language, then the
// character set); empty when one of them cannot be compiled. Compiles each locale once a run.
inline std::string compiled_locales(std::initializer_list<const char*> names) {
  static TempFolder folder;
  for (std::string name : names) {
    if (std::filesystem::exists(folder / name)) continue;
    size_t dot = name.find('.');
    if (dot == std::string::npos) return "";
    std::string command = "localedef -i " + name.substr(0, dot) + " -f " + name.substr(dot + 1) +
                          " '" + (folder / name).string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());  // warnings give a non-zero status; the folder tells
    if (!std::filesystem::exists(folder / name)) return "";
  }
  return folder.path().string();
}

}  // namespace testing_support
