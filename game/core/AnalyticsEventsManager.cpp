/*
 * Builds analytics events from the game's state and hands them to the world's analytics service.
 * Managers' start-up sets the resource user properties and connects to the login signal; a login
 * stores the user and starts a coroutine that fetches the session token. RiseCustomEvent then
 * combines that stored user, token, last login time and current screen with the caller's event
 * arguments. State that has not arrived yet goes out as empty text, so an event need not wait for
 * a login. The service is looked up again at each use, and without one the event is dropped.
 */
#include "game/core/AnalyticsEventsManager.h"

#include <ctime>
#include <functional>
#include <iterator>
#include <utility>

#include "engine/core/async.h"
#include "engine/core/date_format.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/credential_store.h"
#include "game/core/GameManager.h"
#include "game/core/GameServicesManager.h"
#include "game/core/PlayerSaveManager.h"

namespace Tintwise::Core {
namespace {

using engine::services::EventParameter;
using Args = AnalyticsEventsManager::CustomEvent;
using Params = std::vector<EventParameter>;

// The parameters a type adds after the common nine, in order. One row per type that has any.
struct Extras {
  // The key of the row: AppendExtras compares it with the event's type.
  AnalyticsEventTypes type;
  // A plain function pointer, so the lambdas in the table cannot capture; whatever a row sends has
  // to come from the event arguments.
  void (*append)(Params&, const Args&);
};

// Shared by the earn and spend rows, so both events carry the same three parameters in the same
// order; the event type alone tells them apart.
void currency(Params& p, const Args& a) {
  p.push_back(EventParameter::text("currency", a.currencyType));
  p.push_back(EventParameter::integer("previous_value", a.previousCurrencyValue));
  p.push_back(EventParameter::integer("value", a.currencyValue));
}

// A type without a row sends just the common parameters. To give a type extra ones, add a row
// here; RiseCustomEvent needs no change.
const Extras kExtras[] = {
    {AnalyticsEventTypes::CHALLENGE_END,
     [](Params& p, const Args& a) {
       p.push_back(EventParameter::integer("iconMaxCompleted", a.iconMaxCompleted));
     }},
    {AnalyticsEventTypes::USE_POWER_UP,
     [](Params& p, const Args& a) {
       p.push_back(EventParameter::text("powerUpType", std::string(EnumName(a.powerUpType))));
     }},
    {AnalyticsEventTypes::SPIN_WHEEL,
     [](Params& p, const Args& a) { p.push_back(EventParameter::integer("value", a.spinLifes)); }},
    {AnalyticsEventTypes::RATEUS_PRESSED_RATE,
     [](Params& p, const Args& a) {
       // The value is the name of the event type itself, not a separate answer field, so the two
       // rate-us rows share a key and differ in its value.
       p.push_back(EventParameter::text("RateUs", std::string(EnumName(a.type))));
     }},
    {AnalyticsEventTypes::RATEUS_PRESSED_NO_RATE,
     [](Params& p, const Args& a) {
       p.push_back(EventParameter::text("RateUs", std::string(EnumName(a.type))));
     }},
    {AnalyticsEventTypes::EARN_VIRTUAL_CURRENCY, currency},
    {AnalyticsEventTypes::SPENT_VIRTUAL_CURRENCY, currency},
};

}  // namespace

engine::services::Analytics* AnalyticsEventsManager::Service() const {
  return world().service<engine::services::Analytics>();
}

// The service for an event; without one, one error line per streak of events that go nowhere.
engine::services::Analytics* AnalyticsEventsManager::EventService() {
  engine::services::Analytics* service = Service();
  // The exchange returns the old flag while setting it, so the first miss logs and later ones stay
  // quiet. Finding a service clears the flag, and a later loss is reported once more.
  if (!service && !std::exchange(missingServiceLogged, true))
    engine::log::error("AnalyticsEventsManager: no analytics service; events are not sent");
  if (service) missingServiceLogged = false;
  return service;
}

void AnalyticsEventsManager::AfterManagersInit() {
  // The login connection comes before the save check, because a missing save manager returns early
  // and must not cost the events their user.
  if (auto* services = GameServicesManager::Instance())
    serviceLoggedIn =
        services->OnServiceLoggedIn.connect(this, &AnalyticsEventsManager::SetServiceUser);
  else
    engine::log::error("AnalyticsEventsManager: no GameServicesManager; events carry no user");
  PlayerSaveManager* save = PlayerSaveManager::Instance();
  if (!save) {
    engine::log::error("AnalyticsEventsManager: no PlayerSaveManager; user properties not set");
    return;
  }
  SetUserProperty(AnalyticsUserProperties::LIFES_RESOURCES, std::to_string(save->GetLifes()));
  SetUserProperty(AnalyticsUserProperties::ERASER_RESOURCES,
                  std::to_string(save->PlayerData().EraserAmount));
  SetUserProperty(AnalyticsUserProperties::PAINTBRUSH_RESOURCES,
                  std::to_string(save->PlayerData().PaintbrushAmount));
}

void AnalyticsEventsManager::SetUserProperty(const std::string& userPropertyName,
                                             const std::string& value) {
  if (auto* service = Service()) service->set_user_property(userPropertyName, value);
}

void AnalyticsEventsManager::SetServiceUser(const engine::services::AuthUser& user) {
  serviceUser = user;
  start_routine(FetchSessionToken(user));
}

// Takes the user by value: the coroutine keeps its own copy across the wait, where a reference
// could outlive the caller's object. Both failure paths leave the previous token in place.
engine::Routine AnalyticsEventsManager::FetchSessionToken(engine::services::AuthUser user) {
  auto* auth = world().service<engine::services::AuthService>();
  if (!auth) {
    engine::log::error(
        "AnalyticsEventsManager: no authentication service; the session token stays");
    co_return;
  }
  auto request = auth->request_token(user, /*force_refresh=*/false);
  co_await engine::wait_for(request);
  if (request->failed()) {
    engine::log::error("AnalyticsEventsManager: session token request failed: " + request->error());
    co_return;
  }
  currentSessionToken = request->value();  // never logged
}

void AnalyticsEventsManager::SetCurrentScreenName(const std::string& screenName,
                                                  const std::string& screenClass) {
  if (auto* service = Service()) service->set_current_screen(screenName, screenClass);
  // Remembered even without a service, since later events read their screen from here.
  currentScreen = screenName;
  engine::log::info("Analytics current screen: " + screenName);
}

// Mission types sit one above game types, leaving NONE for no game: game type 0 gives mission type
// 1, while a missing manager gives -1 and so NONE. The shift relies on both enums keeping the same
// order.
AnalyticsMissionType AnalyticsEventsManager::MissionType() const {
  GameManager* game = GameManager::Instance();
  int type = game ? int(game->CurrentGameType()) : -1;
  if (type < 0 || type > int(GameType::CANDIES)) return AnalyticsMissionType::NONE;
  return AnalyticsMissionType(type + 1);
}

int AnalyticsEventsManager::LifesResources() const {
  GameManager* game = GameManager::Instance();
  PlayerSaveManager* save = PlayerSaveManager::Instance();
  if (!game || !save) return 0;
  // The lives field of each game type, by GameType value.
  static constexpr int Pocos::PlayerSaveData::*kLifes[] = {
      &Pocos::PlayerSaveData::DefaultGameLifes, &Pocos::PlayerSaveData::XmasLifesNumber,
      &Pocos::PlayerSaveData::MotorLifesNumber, &Pocos::PlayerSaveData::USASportsLifesNumber,
      &Pocos::PlayerSaveData::CandiesLifesNumber};
  int type = int(game->CurrentGameType());
  // The value indexes the table, so it is checked against the table's own size; a game type added
  // without an entry reports 0 lives rather than reading past the end.
  if (type < 0 || type >= int(std::size(kLifes))) return 0;
  return save->PlayerData().*kLifes[type];
}

void AnalyticsEventsManager::UpdateLastLoginTime() {
  // Without a user the earlier text, if there is one, is kept.
  if (!serviceUser) return;
  // The device's general date-and-time form: short date, then long time.
  std::string text = engine::format_date_time(std::time_t(serviceUser->last_sign_in_ms / 1000));
  engine::log::info("Analytics last login time: " + text);
  lastLoginTime = text;
}

std::string AnalyticsEventsManager::UserId() const {
  return serviceUser ? serviceUser->user_id : "";
}

AnalyticsEventsManager::Params AnalyticsEventsManager::FtueParameters(const CustomEvent& a) const {
  return {EventParameter::text(USER_ID, UserId()), EventParameter::text(FTUE_STEP_NAME, a.ftueName),
          EventParameter::integer(FTUE_STEP_NUMBER, a.ftueStepNumber),
          EventParameter::text(LAST_LOGIN, lastLoginTime.value_or("")),
          EventParameter::text(CURRENT_SCREEN, currentScreen.value_or(""))};
}

// Appends after the common parameters, whose order stays the same for each type. The loop does not
// stop at a match, so a second row for a type would add its parameters too.
void AnalyticsEventsManager::AppendExtras(Params& params, const CustomEvent& a) {
  for (const Extras& row : kExtras)
    if (row.type == a.type) row.append(params, a);
}

void AnalyticsEventsManager::RiseCustomEvent(const CustomEvent& a) {
  // Runs before the branch because both parameter lists read the last login time.
  UpdateLastLoginTime();
  engine::services::Analytics* service = EventService();
  // Landmark events carry their own five parameters and leave here, with no session digest and no
  // extras.
  if (a.type == AnalyticsEventTypes::FTUE_LANDMARK) {
    if (service) service->log_event(a.name, FtueParameters(a));
    return;
  }
  // The digest below dereferences the optional, which must therefore hold a value even when no
  // token has arrived.
  if (!currentSessionToken) currentSessionToken = std::string();
  Params params = {
      EventParameter::text(USER_ID, UserId()),
      // The token signs the player in: rows that outlive the run (the log, the
      // outbox, the database) carry its digest, which still tells sessions apart.
      EventParameter::text(SESSION_ID, engine::CredentialStore::digest(*currentSessionToken)),
      EventParameter::integer(MISSION_LEVEL, a.missionLevel),
      EventParameter::text(MISSION_TYPE, std::string(EnumName(a.missionType))),
      EventParameter::integer(RESOURCE_BALANCE_LIVES, a.resourceBalanceLifes),
      EventParameter::integer(RESOURCE_BALANCE_HAMMER, a.resourceBalanceHammer),
      EventParameter::integer(RESOURCE_BALANCE_BRUSH, a.resourceBalanceBrush),
      EventParameter::text(LAST_LOGIN, lastLoginTime.value_or("")),
      EventParameter::text(CURRENT_SCREEN, currentScreen.value_or(""))};
  AppendExtras(params, a);
  if (!service) return;
  service->log_event(a.name, params);
  engine::log::info("Analytics event sent: " + a.name);
}

}  // namespace Tintwise::Core
