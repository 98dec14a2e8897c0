// tintwise_content: the steps over all icons (level files, packages, swatches, contact sheet,
// names in every language) and the content check.
#include "main.h"

int main(int argc, char** argv) {
  using namespace tintwise::content;
  return RunCommand(argc, argv,
                    {{"levels", LevelsCommand},
                     {"pack", PackCommand},
                     {"swatches", SwatchesCommand},
                     {"sheet", SheetCommand},
                     {"check", CheckCommand},
                     {"names", NamesCommand}});
}
