// The rate-us prompt of the game screen, in three steps: a gift of 3 lives, the confirmation
// that they were added, then the question whether to rate the game in the store. Every button
// acts at the end of a 0.3-second tween and refuses other presses meanwhile.
//
// The gift is granted once per prompt. Nothing about the prompt is saved: every icon 13 reached
// through Next offers it again, with its gift, whatever the player answered before.
#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"

namespace engine::services {
struct ServicesSettings;
}
namespace Tintwise::Monos {
class GameUI;
}

class RateUs : public engine::Component {
 public:
  static constexpr const char* kLogPrefix = "Tintwise [RateUs]: ";
  static constexpr int kGiftLifes = 3;

  engine::Object* rewardsPanel = nullptr;
  engine::Object* claimPanel = nullptr;
  engine::Object* rateUsPanel = nullptr;

  void SetGameUIRef(Tintwise::Monos::GameUI* _ref) { gameUIRef = _ref; }
  void ShowRewardsPanel();
  void CloseRewardsPanel();
  void ShowClaimWindow();
  void ShowRateUs();
  void CloseRateUsWindow();

  // Bound to the panels' buttons.
  void ClaimRewards();
  void PressDone();
  void PressRateUs();
  void PressNotNow();

  bool Shown() const;
  // Escape: the rate question is Not now, the confirmation is Done; the gift is not closed.
  void Dismiss();

  // The store page with the app id and language in its query, or "" (with an error line) when
  // the configured page is not an https address.
  static std::string StorePageAddress(const engine::services::ServicesSettings& settings);

 private:
  bool Begin();  // false while another button's tween runs
  void AfterTween(std::function<void()> action);
  void OpenStorePage();

  Tintwise::Monos::GameUI* gameUIRef = nullptr;
  bool routineISActive = false;
  bool giftClaimed = false;  // this prompt's gift is taken
};
