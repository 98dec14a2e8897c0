/*
 * Leads the player through three panels in a row, where finishing one step closes its panel and
 * opens the next. A press must find its own panel shown and take the single busy flag; its panel
 * work then runs in a callback at the end of a tween, and that callback frees the flag again. The
 * last panel either just closes, or also has the store page's address checked, completed with its
 * query and handed to the opener.
 */
#include "game/screens/RateUs.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/url_opener.h"
#include "engine/services/services_settings.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/frame/ShortTween.h"
#include "game/screens/GameUI.h"

using Tintwise::Core::AnalyticsEventsManager;
using Tintwise::Core::AnalyticsEventsNames;
using Tintwise::Core::AnalyticsEventTypes;
using Tintwise::Utils::ShortTween;

namespace {

void ShowPanel(engine::Object* panel, bool on) {
  if (panel && panel->active_self() != on) panel->set_active(on);
}

// Reads the panel's own active flag; a panel the scene data left unset counts as hidden, so its
// buttons do nothing.
bool IsShown(const engine::Object* panel) {
  return panel && panel->active_self();
}

void RiseRateUsEvent(AnalyticsEventTypes type) {
  if (auto* analytics = AnalyticsEventsManager::Instance())
    analytics->RiseCustomEvent({.type = type, .name = AnalyticsEventsNames::RATE_US});
}

}  // namespace

void RateUs::ShowRewardsPanel() {
  // A new prompt begins here, so its gift can be claimed again.
  giftClaimed = false;
  ShowPanel(rewardsPanel, true);
}
void RateUs::CloseRewardsPanel() {
  ShowPanel(rewardsPanel, false);
}
void RateUs::ShowClaimWindow() {
  ShowPanel(claimPanel, true);
}
void RateUs::ShowRateUs() {
  ShowPanel(rateUsPanel, true);
}
void RateUs::CloseRateUsWindow() {
  ShowPanel(rateUsPanel, false);
}

bool RateUs::Shown() const {
  return IsShown(rewardsPanel) || IsShown(claimPanel) || IsShown(rateUsPanel);
}

// The button's action, at the end of its tween (the only call with the end value).
void RateUs::AfterTween(std::function<void()> action) {
  // Named: the callback owns `action` (see engine::kSafeRoutineCallable).
  std::function<void(float)> atTheEnd = [action = std::move(action)](float v) {
    if (v >= 1) action();
  };
  start_routine(ShortTween::Play(0.3, atTheEnd));
}

// Takes the busy flag for one press. Whoever gets true must clear the flag in the tween's
// callback, or every later button stays refused.
bool RateUs::Begin() {
  if (routineISActive) return false;
  routineISActive = true;
  return true;
}

// ---- The buttons -----------------------------------------------------------------------------

void RateUs::ClaimRewards() {
  // Begin() comes last because it sets the flag: a press refused by the earlier tests must not
  // leave the prompt busy with no callback to free it.
  if (giftClaimed || !IsShown(rewardsPanel) || !Begin()) return;
  giftClaimed = true;
  AfterTween([this] {
    // Without a game screen no lives are added, but the prompt still moves on to the confirmation.
    if (gameUIRef) {
      gameUIRef->AddLifesToPlayer(kGiftLifes);
      gameUIRef->UpdateLifes();
    }
    CloseRewardsPanel();
    ShowClaimWindow();
    routineISActive = false;
  });
}

void RateUs::PressDone() {
  if (!IsShown(claimPanel) || !Begin()) return;
  AfterTween([this] {
    ShowPanel(claimPanel, false);
    ShowRateUs();
    routineISActive = false;
  });
}

void RateUs::PressRateUs() {
  if (!IsShown(rateUsPanel) || !Begin()) return;
  AfterTween([this] {
    CloseRateUsWindow();
    routineISActive = false;
    RiseRateUsEvent(AnalyticsEventTypes::RATEUS_PRESSED_RATE);
    OpenStorePage();
  });
}

void RateUs::PressNotNow() {
  if (!IsShown(rateUsPanel) || !Begin()) return;
  RiseRateUsEvent(AnalyticsEventTypes::RATEUS_PRESSED_NO_RATE);
  AfterTween([this] {
    routineISActive = false;
    CloseRateUsWindow();
  });
}

void RateUs::Dismiss() {
  // Goes through the button handlers, so Escape obeys the same tween and busy flag as a press.
  if (IsShown(rateUsPanel))
    PressNotNow();
  else if (IsShown(claimPanel))
    PressDone();
}

// ---- The store page --------------------------------------------------------------------------

std::string RateUs::StorePageAddress(const engine::services::ServicesSettings& settings) {
  const std::string& page = settings.store_page;
  // A '#' is refused because a query appended after it would belong to the fragment and never
  // reach the server.
  if (!engine::UrlOpener::is_secure_web_address(page) || page.find('#') != std::string::npos) {
    engine::log::error(std::string(kLogPrefix) + "the store page \"" + page +
                       "\" is not an https address without a fragment; it is not opened");
    return "";
  }
  // A page without a query gets "?id=...&hl=..."; one that already ends in "?a=1" goes on with
  // "&id=...&hl=...".
  const char joint = page.find('?') == std::string::npos ? '?' : '&';
  return page + joint + "id=" + engine::UrlOpener::encode_query_value(settings.store_app_id) +
         "&hl=" + engine::UrlOpener::encode_query_value(settings.store_page_language);
}

void RateUs::OpenStorePage() {
  // Stands in when the world has no settings service.
  const engine::services::ServicesSettings defaults;
  const auto* settings = world().service<engine::services::ServicesSettings>();
  const std::string address = StorePageAddress(settings ? *settings : defaults);
  if (address.empty()) return;
  auto* opener = world().service<engine::UrlOpener>();
  if (!opener) {
    engine::log::error(std::string(kLogPrefix) + "nothing can open " + address);
    return;
  }
  if (!opener->open(address))
    engine::log::error(std::string(kLogPrefix) + "the store page could not be opened: " + address);
}
