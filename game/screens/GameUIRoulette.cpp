// The spin wheel: opened when the story's wait is over or a rewarded video is watched, one spin
// per opening, eased in and out over a time that grows with the segment drawn, then the lives.
//
// One wait, or one video, gives one spin: the wheel does not open again while it is shown or
// while a spin's lives are not yet granted, and Back is refused meanwhile (GameUINavigation.cpp).
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/frame/CameraFade.h"
#include "game/frame/Color.h"
#include "game/screens/GameUI.h"
#include "game/widgets/Toast.h"

namespace Tintwise::Monos {

using Core::AnalyticsEventsNames;
using Core::AnalyticsEventTypes;
using Core::AnalyticsScreenNames;

namespace {

constexpr float kShownAngle = -45;  // segment 11 under the pointer when the wheel opens
constexpr float kRestAngle = -15;   // segment 0 under the pointer between spins
constexpr int kSegments = 12;
constexpr float kSegmentDegrees = 30;

}  // namespace

void GameUI::ShowRoulette() {
  if (rouletteSpinning || (rouletteCanvas && rouletteCanvas->active_self())) return;
  isRouletteOneShot = true;
  // The wheel holds play from here; a flight or a win under way finishes first and finds the
  // wheel over it.
  if (const Phase now = phase == Phase::LEAVING ? resumePhase : phase;
      now == Phase::PLAYING || now == Phase::LIFE_CHECK || now == Phase::NO_LIVES)
    SetPhase(Phase::WHEEL);
  if (!rouletteImg) engine::log::info("RouletteIMG no exits");
  SetWheelRotation(kShownAngle);
  Show(noLifesCanvas, false);
  Show(rouletteCanvas, true);
  PlayRouletteState("Idle");
  SetScreenName(AnalyticsScreenNames::SPIN_WHEEL);
  PlaySound(Core::Sounds::ALERT);
}

void GameUI::SpinRouletteAndGetBonus() {
  if (rouletteSpinning || !isRouletteOneShot || !rouletteCanvas || !rouletteCanvas->active_self())
    return;
  isRouletteOneShot = false;
  rouletteSpinning = true;
  SpinRouletteV2();
}

void GameUI::SpinRouletteV2() {
  timeToSpinCounter = 0;
  spinRoulette = true;
  previousRouletteAngle = std::fmod(WheelRotation(), 360.0f);
  if (previousRouletteAngle < 0) previousRouletteAngle += 360;
  indexRouletteReward = world().random().range(0, kSegments);
  lifesGainedOnRoulette = rouletteBonusLifes.at(indexRouletteReward);
  // Four full turns and index + 1 segments: from 315 degrees it stops at 30 * index - 15.
  const float delta = static_cast<float>(indexRouletteReward + 49) * kSegmentDegrees;
  nextRouletteAngle = previousRouletteAngle + delta;
  engine::log::info(
      "indice de premio: " + std::to_string(indexRouletteReward) +
      ", numero de corazones de recompensa: " + std::to_string(lifesGainedOnRoulette));
  timeToSpin = delta / rouletteSpeed;
  PlayRouletteState("Spinning");
  PlaySound(Core::Sounds::SPIN);
}

// Each frame: the spin eases in and out over nine tenths of its time and stands still for the
// last tenth; the pointer tips back by up to 15 degrees as each segment passes it.
void GameUI::UpdateRoulette() {
  if (!spinRoulette) {
    if (topTriangle) topTriangle->object().transform().rotation = 0;
    return;
  }
  timeToSpinCounter += static_cast<float>(world().time().delta_time());
  const float t = std::clamp(timeToSpinCounter / (0.9f * timeToSpin), 0.0f, 1.0f);
  const float s = 3 * t * t - 2 * t * t * t;
  const float angle = previousRouletteAngle + (nextRouletteAngle - previousRouletteAngle) * s;
  SetWheelRotation(angle);
  float r = std::fmod(angle, kSegmentDegrees);
  if (r < 0) r += kSegmentDegrees;
  if (topTriangle) topTriangle->object().transform().rotation = -(15 - std::abs(r - 15));
  if (timeToSpinCounter > timeToSpin) RouletteReward();
}

void GameUI::RouletteReward() {
  spinRoulette = false;
  SetWheelRotation(nextRouletteAngle);
  const int won = 2 * lifesGainedOnRoulette;
  AddLifesToPlayer(won);
  rouletteSpinning = false;  // granted and saved: from here nothing can take the spin away
  const int now = playerSaveManager->GetLifes();
  RiseGameplayEvent(AnalyticsEventTypes::SPIN_WHEEL, AnalyticsEventsNames::SPIN_WHEEL,
                    Core::AnalyticsPowerUpType::NONE, "", 0, 0, lifesGainedOnRoulette);
  RiseGameplayEvent(AnalyticsEventTypes::EARN_VIRTUAL_CURRENCY, AnalyticsEventsNames::EARN,
                    Core::AnalyticsPowerUpType::NONE, "hearts", now, now - won);
  const size_t picture = static_cast<size_t>(lifesGainedOnRoulette - 1);
  if (bonusLifesImg) {
    if (picture < rouletteBonusSprites.size())
      bonusLifesImg->sprite = rouletteBonusSprites[picture];
    Show(bonusLifesImg, true);
  }
  if (bonusLifesText) bonusLifesText->set_text("+" + std::to_string(won) + " LIVES!");
  PlayRouletteState("ShowReward");
  PlaySound(Core::Sounds::NEW_LIFE);
  start_routine(PauseAfterRouletteReward());
}

engine::Routine GameUI::PauseAfterRouletteReward() {
  co_await engine::wait_seconds(3);  // the reward on display
  FadeThrough(0.2f, [this] {
    Show(rouletteCanvas, false);
    SetWheelRotation(kRestAngle);
    if (bonusLifesImg) {
      bonusLifesImg->object().transform().scale_x = bonusLifesImg->object().transform().scale_y = 1;
      Show(bonusLifesImg, false);
    }
    rouletteSpinning = false;
    // The hearts show the lives won as the screen comes back, and a toast says how many.
    UpdateLifes();
    if (lifesGainedToast)
      lifesGainedToast->Show("+" + std::to_string(2 * lifesGainedOnRoulette) + " LIVES!");
    StartLifeCheck();
    // Play comes back as the wheel goes, unless something else still holds it.
    EndPhase(Phase::WHEEL);
    SetScreenName(InStory() ? AnalyticsScreenNames::STORY_GAME
                            : AnalyticsScreenNames::CHALLENGE_GAME);
  });
}

void GameUI::PlayRouletteState(const char* state) {
  if (!rouletteCanvas) return;
  if (auto* animator = rouletteCanvas->get_component<engine::fx::Animator>();
      animator && animator->has_state(state))
    animator->play(state);
}

void GameUI::SetWheelRotation(float degrees) {
  if (rouletteImg) rouletteImg->object().transform().rotation = degrees;
}

float GameUI::WheelRotation() const {
  return rouletteImg ? rouletteImg->object().transform().rotation : kShownAngle;
}

// The fade outlives the screen (the scene manager hosts it): what it does to the screen checks
// that the screen is still there, and the fade back to clear always follows.
void GameUI::FadeThrough(float toBlack, std::function<void()> covered) {
  std::weak_ptr<const bool> alive = lifetime();
  Utils::CameraFade::Instance().StartFade(
      Utils::Color::Black(), toBlack, 99, [alive, covered = std::move(covered)] {
        if (auto flag = alive.lock(); flag && *flag) covered();
        Utils::CameraFade::Instance().StartFade(Utils::Color::Clear(), 0.5f, 99);
      });
}

}  // namespace Tintwise::Monos
