// The shared entry of the two pipeline tools: parses "--option value" pairs, runs the command,
// turns an exception into an error line naming the command and exit status 1.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "commands.h"

namespace tintwise::content {

int RunCommand(int argc, char** argv,
               const std::map<std::string, std::function<int(const Args&)>>& commands);

}  // namespace tintwise::content
