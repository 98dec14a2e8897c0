// A button that shrinks toward 80 % of its size while pressed, swells toward 120 % for 0.2 s
// after the release, then settles back; each release ends by switching linesGo (a decoration
// with an animator, optional) off and on so its own animation plays again.
#pragma once

#include "game/widgets/TheChosenOneButton.h"

class FancyButton : public TheChosenOneButton {
 public:
  engine::Object* linesGo = nullptr;  // scene data, optional

  void CustomUpdate() override;
  void Press() override;
  void Release() override;

 protected:
  void start() override;
  void update() override;
  void Rest() override;

 private:
  float maxTimeToUpdate = 0.2f;
  bool ready = false;
};
