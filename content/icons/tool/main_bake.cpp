// tintwise_icon_bake: the per-drawing steps. Kept apart from tintwise_content so that changing
// the level maker or the check does not re-bake every icon.
#include "main.h"

int main(int argc, char** argv) {
  using namespace tintwise::content;
  return RunCommand(
      argc, argv,
      {{"icon", BakeIconCommand}, {"survey", SurveyCommand}, {"measure", MeasureCommand}});
}
