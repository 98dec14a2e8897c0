// The exact parameter lists of every event type, and the context every event carries.
#include <gtest/gtest.h>

#include "engine/io/credential_store.h"

#include "services_fixture.h"
#include "support/compiled_locale.h"
#include "support/progress_setup.h"
#include "support/scoped_env.h"

namespace {

using namespace Tintwise::Core;
using testing_support::tick_until;
using T = AnalyticsEventTypes;

// Raises events through the game's analytics object and reads back what the analytics service
// stored for them. The helpers look at the newest stored event and address its parameters by
// position, so each expectation has to come before the next event is raised. Settings are changed
// before start_game, because start-up is what uses them. Tests that need a user tick the world
// until the session token is non-empty, while the others refuse the sign-in and work with an empty
// context.
class AnalyticsEventsTest : public testing_support::ServicesTest {
 protected:
  // The last event as "name:type" pairs ("t" text, "i" integer).
  std::vector<std::string> last_shape() {
    // A local copy keeps the document alive for the whole loop below, which walks a reference into
    // it.
    auto dump = services->analytics().dump();
    std::vector<std::string> out;
    // Anything that is not "text" is written as "i", so a third parameter type would show up here
    // as an integer.
    for (auto& p : dump.back()["params"])
      out.push_back(p["name"].get<std::string>() + ":" + (p["type"] == "text" ? "t" : "i"));
    return out;
  }
  // The index counts within the event's own list. In the common list 2 is the mission level and 7
  // the last login time, while in a tutorial landmark 2 is the step number and 3 the last login
  // time.
  nlohmann::json last_param(size_t i) {
    return services->analytics().dump().back()["params"][i]["value"];
  }
  // Works for text parameters only: get<std::string>() throws on an integer value.
  std::string last_text(size_t i) { return last_param(i).get<std::string>(); }
};

// The order is part of the check. These nine entries take indices 0 to 8, so an event's own
// parameters start at index 9, which the tests below rely on.
const std::vector<std::string> kCommon = {"userID:t",
                                          "sessionID:t",
                                          "missionLevel:i",
                                          "missionType:t",
                                          "resourceBalanceLives:i",
                                          "resourceBalanceHammer:i",
                                          "resourceBalanceBrush:i",
                                          "lastLoginTime:t",
                                          "customCurrentScreen:t"};

std::vector<std::string> with(std::vector<std::string> extra) {
  std::vector<std::string> out = kCommon;
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

// Each event is filled with the same complete set of values, so its shape shows which fields the
// type picks. For example iconMaxCompleted is 77 every time, yet only CHALLENGE_END may list it.
TEST_F(AnalyticsEventsTest, EveryTypeSendsItsParameterList) {
  settings.signin_accepts = false;  // no user: the shapes alone
  start_game();
  struct Case {
    T type;
    const char* name;
    std::vector<std::string> shape;
  };
  // Both rating types share one event name and one shape. The landmark is the exception to
  // kCommon: it has five parameters of its own and carries no session, mission or balances.
  const Case cases[] = {
      {T::NONE, "none", kCommon},
      {T::CHALLENGE_START, AnalyticsEventsNames::CHALLENGE_START, kCommon},
      {T::CHALLENGE_LEVEL_START, AnalyticsEventsNames::CHALLENGE_LEVEL_START, kCommon},
      {T::CHALLENGE_END, AnalyticsEventsNames::CHALLENGE_END, with({"iconMaxCompleted:i"})},
      {T::LEVEL_START, AnalyticsEventsNames::LEVEL_START, kCommon},
      {T::LEVEL_END, AnalyticsEventsNames::LEVEL_END, kCommon},
      {T::LOSE_LIVE, AnalyticsEventsNames::LOSE_LIVE, kCommon},
      {T::USE_POWER_UP, AnalyticsEventsNames::USE_POWER_UP, with({"powerUpType:t"})},
      {T::SPIN_WHEEL, AnalyticsEventsNames::SPIN_WHEEL, with({"value:i"})},
      {T::FTUE_LANDMARK,
       AnalyticsEventsNames::FTUE_LANDMARK,
       {"userID:t", "ftueStepName:t", "ftueStepNumber:i", "lastLoginTime:t",
        "customCurrentScreen:t"}},
      {T::RATEUS_PRESSED_RATE, AnalyticsEventsNames::RATE_US, with({"RateUs:t"})},
      {T::RATEUS_PRESSED_NO_RATE, AnalyticsEventsNames::RATE_US, with({"RateUs:t"})},
      {T::EARN_VIRTUAL_CURRENCY, AnalyticsEventsNames::EARN,
       with({"currency:t", "previous_value:i", "value:i"})},
      {T::SPENT_VIRTUAL_CURRENCY, AnalyticsEventsNames::SPENT,
       with({"currency:t", "previous_value:i", "value:i"})},
  };
  for (const Case& c : cases) {
    analytics->RiseCustomEvent({.type = c.type,
                                .name = c.name,
                                .missionLevel = 4,
                                .missionType = AnalyticsMissionType::STORY,
                                .resourceBalanceLifes = 3,
                                .resourceBalanceHammer = 2,
                                .resourceBalanceBrush = 1,
                                .iconMaxCompleted = 77,
                                .powerUpType = AnalyticsPowerUpType::BRUSH,
                                .ftueName = "intro",
                                .ftueStepNumber = 3,
                                .spinLifes = 6,
                                .currencyType = "hearts",
                                .currencyValue = 8,
                                .previousCurrencyValue = 9});
    EXPECT_EQ(services->analytics().dump().back()["name"], c.name);
    EXPECT_EQ(last_shape(), c.shape) << EnumName(c.type);
  }
}

// Neighbouring fields get different numbers, so a value that slipped into the wrong parameter
// would be noticed.
TEST_F(AnalyticsEventsTest, ValuesLandWhereTheyBelong) {
  settings.signin_accepts = false;
  start_game();
  analytics->RiseCustomEvent({.type = T::USE_POWER_UP,
                              .name = "usePowerUp",
                              .missionLevel = 12,
                              .missionType = AnalyticsMissionType::CHALLENGE_CANDIES,
                              .resourceBalanceLifes = 3,
                              .resourceBalanceHammer = 2,
                              .resourceBalanceBrush = 1,
                              .powerUpType = AnalyticsPowerUpType::BRUSH});
  EXPECT_EQ(last_param(2), 12);
  EXPECT_EQ(last_param(3), "CHALLENGE_CANDIES");
  EXPECT_EQ(last_param(9), "BRUSH");
  analytics->RiseCustomEvent({.type = T::SPENT_VIRTUAL_CURRENCY,
                              .name = "spent_virtual_currency",
                              .currencyType = "eraser",
                              .currencyValue = 1,
                              .previousCurrencyValue = 2});
  // The list puts the previous value before the new one, the reverse of the order in the event
  // struct: previousCurrencyValue 2 lands at index 10 and currencyValue 1 at index 11.
  EXPECT_EQ(last_param(9), "eraser");
  EXPECT_EQ(last_param(10), 2);
  EXPECT_EQ(last_param(11), 1);
  // Both rating types send the same event name, so the RateUs text, which is the name of the type,
  // is what tells them apart.
  analytics->RiseCustomEvent({.type = T::RATEUS_PRESSED_NO_RATE, .name = "rateUs"});
  EXPECT_EQ(last_param(9), "RATEUS_PRESSED_NO_RATE");
}

// The token is optional and has two kinds of "nothing": no value at all, and an empty string. A
// landmark must leave it without a value, and the first ordinary event then sets it to the empty
// string because nobody is signed in.
TEST_F(AnalyticsEventsTest, TutorialLandmarksLeaveTheSessionTokenUntouched) {
  settings.signin_accepts = false;
  start_game();
  analytics->RiseCustomEvent(
      {.type = T::FTUE_LANDMARK, .name = "ftueLandMark", .ftueName = "step", .ftueStepNumber = 3});
  EXPECT_EQ(last_param(2), 3);
  EXPECT_FALSE(analytics->CurrentSessionToken().has_value());
  analytics->RiseCustomEvent({.type = T::LEVEL_START, .name = "levelStart"});
  // An optional without a value does not compare equal to an empty string, so this also proves
  // that a value is now present.
  EXPECT_EQ(analytics->CurrentSessionToken(), std::string());
}

TEST_F(AnalyticsEventsTest, ContextFollowsSignInAndScreens) {
  // Created before start_game so that the lines of start-up and sign-in are part of the search for
  // the token at the end.
  engine::log::Capture capture;
  start_game();
  analytics->RiseCustomEvent({.type = T::LEVEL_START, .name = "levelStart"});
  EXPECT_EQ(last_text(1), "") << "before the token answer";
  // The token arrives during later ticks. value_or folds "no value" and "empty" together, so the
  // wait ends only on a real token.
  ASSERT_TRUE(tick_until(
      world, [&] { return analytics->CurrentSessionToken().value_or("") != ""; }, 20));
  analytics->SetCurrentScreenName(AnalyticsScreenNames::STORY_GAME);
  analytics->RiseCustomEvent({.type = T::LEVEL_END, .name = "levelEnd"});
  EXPECT_EQ(last_text(0), services->account().user_id());
  const std::string token = *analytics->CurrentSessionToken();
  // The row holds a digest of 32 characters in place of the token, so rows can be matched to a
  // session without containing the token.
  EXPECT_EQ(last_text(1), engine::CredentialStore::digest(token)) << "the token's stand-in";
  EXPECT_EQ(last_text(1).size(), 32u);
  EXPECT_EQ(last_text(1).find(token), std::string::npos) << "the token itself in a row";
  EXPECT_NE(last_text(7), "");
  EXPECT_EQ(last_text(8), "storyGame");
  for (const auto& line : capture.lines())
    EXPECT_EQ(line.text.find(*analytics->CurrentSessionToken()), std::string::npos)
        << "token in the log";
}

TEST_F(AnalyticsEventsTest, AStartStillSignedInFromTheLastRunCarriesTheUser) {
  // Reads the fixture's analytics member at every call, so the same lambda also serves the second
  // run.
  auto signedIn = [&] { return analytics->CurrentSessionToken().value_or("") != ""; };
  start_game();
  ASSERT_TRUE(tick_until(world, signedIn, 20));
  analytics->RiseCustomEvent({.type = T::LEVEL_START, .name = "levelStart"});
  const std::string firstLogin = last_text(7);
  end_run();

  // Created between the two runs, so the expectation that no sign-in line appears is about the
  // second start alone.
  engine::log::Capture capture;
  start_game();  // the same data folder: the account is still signed in
  // Checked before any tick of this test, so the account has to be signed in by the time start-up
  // returns.
  ASSERT_TRUE(services->account().is_authenticated());
  ASSERT_TRUE(tick_until(world, signedIn, 20));
  analytics->RiseCustomEvent({.type = T::LEVEL_START, .name = "levelStart"});
  EXPECT_EQ(last_text(0), services->account().user_id());
  EXPECT_EQ(last_text(1), engine::CredentialStore::digest(*analytics->CurrentSessionToken()));
  EXPECT_EQ(last_text(7), firstLogin) << "the time of the sign-in, not of this start";
  EXPECT_TRUE(capture.contains("User signed in"));
  EXPECT_FALSE(capture.contains("signing in to the authentication service"))
      << "no second game-services sign-in";
}

TEST_F(AnalyticsEventsTest, StartUpPropertiesAndGameViews) {
  // Fixes the starting lives at 4, which makes the value of the hearts property predictable.
  start_game([](PlayerSaveManager& s) {
    s.testLifes = true;
    s.testInitLifes = 4;
  });
  std::vector<std::string> props;
  for (const auto& r : services->analytics().records())
    if (r.kind == "user_property")
      props.push_back(r.name + "=" + std::get<std::string>(r.parameters[0].value));
  ASSERT_EQ(props.size(), 3u);
  EXPECT_EQ(props[0], "hearts=4");
  // Only the names of these two are compared, each with its equals sign: "eraser=" is 7 characters
  // and "brushes=" is 8.
  EXPECT_EQ(props[1].substr(0, 7), "eraser=");
  EXPECT_EQ(props[2].substr(0, 8), "brushes=");
  GameManager::Instance()->SetCurrentGameType(GameType::CANDIES);
  EXPECT_EQ(analytics->MissionType(), AnalyticsMissionType::CHALLENGE_CANDIES);
  GameManager::Instance()->SetCurrentGameType(GameType::XMAS);
  // The two life counts differ on purpose: with XMAS as the current game the answer must be 3, and
  // 9 would mean the default game's lives were read.
  testing_support::EditProgress(*save, [&](auto& d) {
    d.XmasLifesNumber = 3;
    d.DefaultGameLifes = 9;
  });
  EXPECT_EQ(analytics->LifesResources(), 3);
}

TEST_F(AnalyticsEventsTest, EventSentIsLoggedOnlyWhenAServiceTookTheEvent) {
  settings.signin_accepts = false;
  start_game();
  engine::log::Capture capture;
  struct Case {
    bool service;
    const char* name;
  };
  // The order covers a working service, the loss of it, a second event during the loss and its
  // return.
  for (const Case& c : {Case{true, "levelStart"}, Case{false, "levelEnd"}, Case{false, "loseLive"},
                        Case{true, "spinWheel"}}) {
    SCOPED_TRACE(c.name);
    // Passing nullptr only takes the service out of the world. The object itself lives on in
    // services, so its stored events can still be counted.
    world.set_service<engine::services::Analytics>(c.service ? &services->analytics() : nullptr);
    const size_t before = services->analytics().dump().size();
    capture.clear();
    analytics->RiseCustomEvent({.type = T::LEVEL_START, .name = c.name});
    EXPECT_EQ(services->analytics().dump().size(), before + (c.service ? 1 : 0));
    EXPECT_EQ(capture.contains(std::string("Analytics event sent: ") + c.name), c.service);
  }
  // Without a service: one error line for the whole streak, not one per event.
  world.set_service<engine::services::Analytics>(nullptr);
  // The loop above ended with a service that took its event, so the two events below begin a new
  // streak and owe exactly one error line.
  capture.clear();
  analytics->RiseCustomEvent({.type = T::LEVEL_START, .name = "levelStart"});
  analytics->RiseCustomEvent({.type = T::LEVEL_END, .name = "levelEnd"});
  EXPECT_EQ(capture.errors().size(), 1u);
  EXPECT_TRUE(capture.contains_error("no analytics service"));
}

TEST_F(AnalyticsEventsTest, LastLoginTimeIsTheUsersLocaleWithAFourDigitYear) {
  settings.signin_accepts = false;
  start_game();
  std::string locales = testing_support::compiled_locales({"en_GB.UTF-8"});
  if (locales.empty()) GTEST_SKIP() << "localedef or the en_GB locale sources are missing";
  // The C library looks for locales in LOCPATH. Together with the fixed time zone this makes the
  // expected text independent of the machine.
  testing_support::ScopedEnv locpath("LOCPATH", locales.c_str());
  testing_support::ScopedTimeZone utc("UTC");
  engine::services::AuthUser user;
  user.user_id = "u1";
  user.last_sign_in_ms = 1704164645123;  // 2024-01-02 03:04:05.123 UTC
  analytics->SetServiceUser(user);
  engine::log::Capture capture;
  struct Case {
    const char* locale;
    const char* text;
  };
  static int run = 0;  // a name of its own each time: a missing locale is reported once a run
  const std::string missing = "xx_NOWHERE" + std::to_string(++run) + ".UTF-8";
  // 2 January tells the two orders apart: the British locale writes 02/01 and the fallback for an
  // unknown locale writes 01/02.
  for (const Case& c :
       {Case{"en_GB.UTF-8", "02/01/2024 03:04:05"}, Case{missing.c_str(), "01/02/2024 03:04:05"}}) {
    // Set after start-up and around each pair of events, so the locale has to be looked up when an
    // event is raised.
    testing_support::ScopedEnv all("LC_ALL", c.locale);
    analytics->RiseCustomEvent({.type = T::LEVEL_START, .name = "levelStart"});
    EXPECT_EQ(last_text(7), c.text) << c.locale;
    analytics->RiseCustomEvent({.type = T::FTUE_LANDMARK, .name = "ftueLandMark"});
    EXPECT_EQ(last_text(3), c.text) << c.locale;
  }
  EXPECT_TRUE(capture.contains_error(missing));
}

}  // namespace
