// The pipeline's steps, one command each of the tintwise_content tool (see main.cpp).
#pragma once

#include <map>
#include <string>

namespace tintwise::content {

using Args = std::map<std::string, std::string>;

// Reads a required option; throws naming it when it is missing.
const std::string& Arg(const Args& args, const std::string& name);

int BakeIconCommand(const Args& args);  // one drawing -> picture, layers, <frame>.json
int SurveyCommand(const Args& args);    // colors per drawing, for drafting lists
int LevelsCommand(const Args& args);    // lists + icon facts -> level files, practice icon
int PackCommand(const Args& args);      // sprites -> the two zip packages
int SwatchesCommand(const Args& args);  // the 35 palette blobs
int SheetCommand(const Args& args);     // contact sheet for review
int CheckCommand(const Args& args);     // the content check run by the tests
int NamesCommand(const Args& args);     // CLDR icon names per language
int MeasureCommand(const Args& args);   // PNG vs WebP size and decode time

}  // namespace tintwise::content
