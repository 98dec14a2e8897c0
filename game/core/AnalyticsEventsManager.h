// The one place that talks to the analytics service: assembles every event's parameter list
// the same way (nine common parameters plus the extras of its type, or the five of a tutorial
// landmark), keeps the context each event carries (signed-in user, session token, last sign-in
// time, current screen) and sets the three user properties at start-up. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/services/accounts.h"
#include "engine/services/analytics.h"
#include "game/core/AnalyticsTypes.h"
#include "game/frame/InitializableBehaviour.h"

namespace Tintwise::Core {

class AnalyticsEventsManager : public Utils::InitializableSingleton<AnalyticsEventsManager> {
 public:
  static constexpr const char* kFullTypeName = "Tintwise.Core.AnalyticsEventsManager";

  void AfterManagersInit() override;

  void SetUserProperty(const std::string& userPropertyName, const std::string& value);
  void SetServiceUser(const engine::services::AuthUser& user);
  void SetCurrentScreenName(const std::string& screenName, const std::string& screenClass = "");
  // One custom event: its type and name, and the fields that type sends; the others stay 0 or
  // empty. Every event but a tutorial landmark sends the mission and the resource balances.
  // (Every field has an initializer, so a designated list may leave any out.)
  struct CustomEvent {
    AnalyticsEventTypes type{};
    std::string name{};
    int32_t missionLevel = 0;
    AnalyticsMissionType missionType = AnalyticsMissionType::NONE;
    int32_t resourceBalanceLifes = 0;
    int32_t resourceBalanceHammer = 0;
    int32_t resourceBalanceBrush = 0;
    int32_t iconMaxCompleted = 0;                                   // a challenge's end
    AnalyticsPowerUpType powerUpType = AnalyticsPowerUpType::NONE;  // a power-up used
    std::string ftueName{};                                         // a tutorial landmark
    int32_t ftueStepNumber = 0;
    int32_t spinLifes = 0;       // the wheel
    std::string currencyType{};  // virtual currency earned or spent
    int32_t currencyValue = 0;
    int32_t previousCurrencyValue = 0;
  };
  void RiseCustomEvent(const CustomEvent& event);

  AnalyticsMissionType MissionType() const;
  int LifesResources() const;

  // State, for the state dump and tests (the token itself is never logged).
  const std::optional<engine::services::AuthUser>& ServiceUser() const { return serviceUser; }
  const std::optional<std::string>& CurrentSessionToken() const { return currentSessionToken; }
  const std::optional<std::string>& LastLoginTime() const { return lastLoginTime; }
  const std::optional<std::string>& CurrentScreen() const { return currentScreen; }

 private:
  engine::Connection serviceLoggedIn;
  using Params = std::vector<engine::services::EventParameter>;
  static constexpr const char* USER_ID = "userID";
  static constexpr const char* SESSION_ID = "sessionID";
  static constexpr const char* MISSION_LEVEL = "missionLevel";
  static constexpr const char* MISSION_TYPE = "missionType";
  static constexpr const char* RESOURCE_BALANCE_LIVES = "resourceBalanceLives";
  static constexpr const char* RESOURCE_BALANCE_HAMMER = "resourceBalanceHammer";
  static constexpr const char* RESOURCE_BALANCE_BRUSH = "resourceBalanceBrush";
  static constexpr const char* ICON_MAX_COMPLETED = "iconMaxCompleted";
  static constexpr const char* POWER_UP_TYPE = "powerUpType";
  static constexpr const char* VALUE = "value";
  static constexpr const char* RATE_US = "RateUs";
  static constexpr const char* FTUE_STEP_NAME = "ftueStepName";
  static constexpr const char* FTUE_STEP_NUMBER = "ftueStepNumber";
  static constexpr const char* LAST_LOGIN = "lastLoginTime";
  static constexpr const char* CURRENT_SCREEN = "customCurrentScreen";

  engine::Routine FetchSessionToken(engine::services::AuthUser user);
  void UpdateLastLoginTime();
  std::string UserId() const;
  Params FtueParameters(const CustomEvent& a) const;
  static void AppendExtras(Params& params, const CustomEvent& a);
  engine::services::Analytics* Service() const;
  engine::services::Analytics* EventService();

  std::optional<engine::services::AuthUser> serviceUser;
  std::optional<std::string> lastLoginTime;
  std::optional<std::string> currentSessionToken;
  std::optional<std::string> currentScreen;
  bool missingServiceLogged = false;
};

}  // namespace Tintwise::Core
