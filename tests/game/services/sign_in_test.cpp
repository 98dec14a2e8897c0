// Signing in (GameServicesManager at start-up, the GameServicesSignIn panel, the anonymous
// sign-in and its stored token), the services' dependency check and push messaging, over the
// local account, platform and messaging providers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/io/credential_store.h"
#include "engine/io/prefs_store.h"
#include "engine/ui/text.h"
#include "game/core/GameServicesSignIn.h"
#include "game/core/MessagingInitializer.h"
#include "game/core/ServicesDependencyCheck.h"
#include "services_fixture.h"

namespace {

using namespace Tintwise::Core;
using engine::services::AuthUser;
using engine::services::DependencyStatus;
using testing_support::tick_until;

class SignInTest : public testing_support::ServicesTest {
 protected:
  // Starts the game and counts OnServiceLoggedIn (raised in a later frame, never at start).
  void start_counting() {
    start_game();
    manager = GameServicesManager::Instance();
    ASSERT_NE(manager, nullptr);
    loggedIn = manager->OnServiceLoggedIn.connect([this](const AuthUser& user) {
      ++raised;
      raisedOnMain = engine::on_main_thread();
      lastUser = user;
    });
  }

  // The panel with its label; its first frame runs on the next tick.
  GameServicesSignIn& add_panel(const std::string& sceneText = "Sign In") {
    engine::Object& o = scene->create_object("SignInPanel");
    label = &o.add_component<engine::ui::Text>();
    label->set_text(sceneText);
    GameServicesSignIn& p = o.add_component<GameServicesSignIn>();
    p.gameServicesSignText = label;
    panel = &p;
    return p;
  }

  // Signs the player in once through a separate account object on the same folder, as an
  // earlier run would have left it: to game services, then (unless told otherwise) to the
  // authentication service with the server code.
  void signed_in_by_an_earlier_run(bool toTheAuthenticationService = true) {
    engine::services::LocalAccount earlier(world, {folders.user_data, "", true});
    std::atomic<bool> done{false};
    earlier.configure(true, false);
    earlier.authenticate([&](bool) { done = true; });
    ASSERT_TRUE(tick_until(
        world, [&] { return done.load(); }, 5));
    if (!toTheAuthenticationService) return;
    auto signIn = earlier.sign_in_with_credential(
        earlier.credential_from_server_code(earlier.server_auth_code()));
    ASSERT_TRUE(tick_until(
        world, [&] { return signIn->is_done(); }, 5));
    ASSERT_FALSE(signIn->failed()) << signIn->error();
  }

  engine::CredentialStore& credentials() { return *world.service<engine::CredentialStore>(); }

  engine::log::Capture capture;
  GameServicesManager* manager = nullptr;
  GameServicesSignIn* panel = nullptr;
  engine::ui::Text* label = nullptr;
  engine::Connection loggedIn;
  int raised = 0;
  bool raisedOnMain = false;
  AuthUser lastUser;
};

TEST_F(SignInTest, StartUpSignsInOnceAndRaisesTheUserOnTheMainThread) {
  settings.account_name = "Robin";
  start_counting();
  EXPECT_EQ(raised, 0) << "the sign-in completes in later frames";
  ASSERT_TRUE(tick_until(
      world, [&] { return raised > 0; }, 20));
  frames(30);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(raisedOnMain);
  EXPECT_EQ(lastUser.display_name, "Robin");
  EXPECT_EQ(lastUser.user_id, services->account().user_id());
  EXPECT_FALSE(lastUser.anonymous);
  EXPECT_TRUE(services->account().is_authenticated());
  EXPECT_TRUE(capture.contains("Game services configuration initialized"));
  EXPECT_TRUE(capture.contains("Robin"));
  EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
  EXPECT_FALSE(manager->InitAuthenticate()) << "a player is signed in now";
}

TEST_F(SignInTest, AlreadySignedInRaisesTheUserWithoutASecondSignInAndThePanelShowsSignOut) {
  signed_in_by_an_earlier_run();
  start_counting();
  add_panel();
  EXPECT_EQ(label->text(), "Sign In") << "the scene text until the panel's first frame";
  frames(1);
  EXPECT_EQ(label->text(), "Sign Out");
  ASSERT_TRUE(tick_until(
      world, [&] { return raised > 0; }, 20));
  frames(30);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(raisedOnMain);
  EXPECT_EQ(lastUser.user_id, services->account().user_id());
  EXPECT_TRUE(capture.contains("User signed in"));
  EXPECT_FALSE(capture.contains("signing in to the authentication service"));
  EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
  EXPECT_FALSE(manager->InitAuthenticate());
}

TEST_F(SignInTest, SignedInToGameServicesAloneSignsInAgain) {
  signed_in_by_an_earlier_run(/*toTheAuthenticationService=*/false);
  start_counting();
  ASSERT_TRUE(tick_until(
      world, [&] { return raised > 0; }, 20));
  frames(30);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(lastUser.user_id, services->account().user_id());
  EXPECT_TRUE(capture.contains_error("no sign-in of an earlier run to restore"));
  EXPECT_TRUE(capture.contains("signing in to the authentication service"));
}

TEST_F(SignInTest, RefusedSignInLogsAnErrorAndRaisesNothing) {
  settings.signin_accepts = false;
  start_counting();
  add_panel("Sign Out");  // whatever the scene says, a refusal shows "Sign In"
  ASSERT_TRUE(tick_until(
      world, [&] { return capture.contains_error("sign-in failed"); }, 20));
  panel->SignInWithGameServices();
  ASSERT_TRUE(tick_until(
      world, [&] { return capture.errors().size() >= 2; }, 20));
  EXPECT_EQ(label->text(), "Sign In");
  frames(30);
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(services->account().is_authenticated());
}

TEST_F(SignInTest, ThePanelTogglesBetweenSignInAndSignOut) {
  start_counting();
  add_panel();
  ASSERT_TRUE(tick_until(
      world, [&] { return raised == 1; }, 20));
  EXPECT_EQ(label->text(), "Sign Out");

  panel->SignInWithGameServices();  // signed in: signs out
  EXPECT_EQ(label->text(), "Sign In");
  EXPECT_FALSE(services->account().is_authenticated());

  capture.clear();
  panel->SignInWithGameServices();  // signed out: a new sign-in
  ASSERT_TRUE(tick_until(
      world, [&] { return capture.contains("User signed in"); }, 20));
  EXPECT_EQ(label->text(), "Sign Out");
  EXPECT_TRUE(services->account().is_authenticated());
  frames(10);
  EXPECT_EQ(raised, 1) << "the panel's sign-in raises no event";

  // The manager's toggle too: true when it signed out, false when it started a sign-in.
  EXPECT_TRUE(manager->SignInWithGameServices());
  EXPECT_FALSE(services->account().is_authenticated());
  EXPECT_FALSE(manager->SignInWithGameServices());
  ASSERT_TRUE(tick_until(
      world, [&] { return raised == 2; }, 20));
  EXPECT_TRUE(raisedOnMain);
}

TEST_F(SignInTest, NoServerCodeOrARefusedCodeEndsTheSignInWithAnError) {
  // Without the manager nobody asked for server codes: the sign-in gives none.
  services =
      std::make_unique<engine::services::Services>(world, folders, *worker, *worker, settings);
  add_panel("Sign Out");
  frames(1);
  panel->SignInWithGameServices();
  ASSERT_TRUE(tick_until(
      world, [&] { return capture.contains_error("no server code"); }, 20));
  EXPECT_EQ(label->text(), "Sign In");
  EXPECT_FALSE(capture.contains("User signed in"));

  // A code the authentication service does not know: the failure's text is logged.
  capture.clear();
  panel->start_routine(panel->ServiceSignIn("made-up"));
  ASSERT_TRUE(tick_until(
      world, [&] { return !capture.errors().empty(); }, 20));
  EXPECT_TRUE(capture.contains_error("failed: the server code is unknown"));
}

TEST_F(SignInTest, TheManagersSignInWithABadCodeRaisesNothing) {
  start_counting();
  ASSERT_TRUE(tick_until(
      world, [&] { return raised == 1; }, 20));
  capture.clear();
  manager->start_routine(manager->ServiceSignIn("made-up"));
  ASSERT_TRUE(tick_until(
      world, [&] { return !capture.errors().empty(); }, 20));
  EXPECT_TRUE(capture.contains_error("the server code is unknown"));
  frames(10);
  EXPECT_EQ(raised, 1);
}

TEST_F(SignInTest, AnonymousTokenIsStoredUnderTokenAndNeverLogged) {
  engine::log::Capture
      whole;  // every line of the flow (the fixture's capture is cleared on the way)
  start_counting();
  add_panel();
  frames(1);
  // The signed-in player's session token (the analytics manager asks for it) is a secret too.
  ASSERT_TRUE(tick_until(
      world, [&] { return raised == 1; }, 20));
  auto session = services->account().request_token(lastUser, /*force_refresh=*/false);
  ASSERT_TRUE(tick_until(
      world, [&] { return session->is_done(); }, 5));
  ASSERT_FALSE(session->failed()) << session->error();
  frames(5);
  ASSERT_TRUE(credentials().get("token").empty());

  panel->SignAnonymous();
  ASSERT_TRUE(tick_until(
      world, [&] { return !credentials().get("token").empty(); }, 20));
  const std::string first = credentials().get("token");
  ASSERT_TRUE(tick_until(
      world, [&] { return capture.contains("User anonymous: anon-"); }, 5));

  // The next one signs in with the stored token: the same anonymous user.
  std::string anonymousLine;
  for (const std::string& line : capture.infos())
    if (line.rfind("User anonymous: ", 0) == 0) anonymousLine = line;
  capture.clear();
  panel->SignAnonymous();
  ASSERT_TRUE(tick_until(
      world, [&] { return capture.contains("User anonymous: "); }, 20));
  EXPECT_TRUE(capture.contains(anonymousLine));
  EXPECT_FALSE(credentials().get("token").empty());

  // A new run on the same account signs in with a stored token it issued.
  ASSERT_TRUE(credentials().set("token", first));
  end_run();
  loggedIn.disconnect();
  start_counting();
  add_panel();
  frames(1);
  capture.clear();
  panel->SignAnonymous();
  ASSERT_TRUE(tick_until(
      world, [&] { return capture.contains("User anonymous: "); }, 20));
  EXPECT_TRUE(capture.contains(anonymousLine));
  const std::string second = credentials().get("token");
  EXPECT_FALSE(second.empty());

  // Neither in the preferences store nor in any line of the whole flow.
  EXPECT_FALSE(store->has_key("token"));
  ASSERT_FALSE(whole.lines().empty());
  for (const std::string& secret : {first, second, session->value()}) {
    ASSERT_FALSE(secret.empty());
    for (const auto& line : whole.lines())
      EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  }
}

TEST_F(SignInTest, AStaleStoredTokenFallsBackToAnAnonymousSignIn) {
  engine::log::Capture whole;
  start_counting();
  add_panel();
  frames(1);
  const std::string stale = "a-token-of-another-install";
  ASSERT_TRUE(credentials().set("token", stale));
  panel->SignAnonymous();
  ASSERT_TRUE(tick_until(
      world, [&] { return capture.contains("User anonymous: anon-"); }, 20));
  EXPECT_TRUE(capture.contains_error("the stored token was refused"));
  const std::string fresh = credentials().get("token");
  EXPECT_FALSE(fresh.empty());
  EXPECT_NE(fresh, stale);

  // The fresh token is good: the next sign-in takes it without an error.
  const size_t errors = capture.errors().size();
  capture.clear();
  panel->SignAnonymous();
  ASSERT_TRUE(tick_until(
      world, [&] { return capture.contains("User anonymous: anon-"); }, 20));
  EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
  EXPECT_EQ(errors, 1u);
  for (const auto& line : whole.lines()) {
    EXPECT_EQ(line.text.find(stale), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(fresh), std::string::npos) << line.text;
  }
}

// ---- Dependency check and messaging
// ---------------------------------------------------------------

class ServicesStartTest : public testing_support::GameTest {
 protected:
  ServicesStartTest() {
    services =
        std::make_unique<engine::services::Services>(world, folders, *worker, *worker, settings);
    listening =
        ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().subscribe(world, [this] {
          ++checked;
          checkedOnMain = engine::on_main_thread();
        });
  }
  ~ServicesStartTest() override {
    listening.disconnect();
    world.remove_scene(*scene);
    services.reset();
  }

  engine::services::ServicesSettings settings;
  std::unique_ptr<engine::services::Services> services;
  engine::log::Capture capture;
  engine::services::ServiceConnection listening;
  int checked = 0;
  bool checkedOnMain = false;
};

TEST_F(ServicesStartTest, TheCheckRaisesItsEventOnceOnTheMainThreadWhateverTheStatus) {
  const size_t before = ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().size();
  struct Case {
    DependencyStatus status;
    const char* error;  // "" when available
  };
  const Case cases[] = {
      {DependencyStatus::Available, ""},
      {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
      {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
      {DependencyStatus::UnavailableOther, "UnavailableOther"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::services::dependency_status_name(c.status));
    // A fresh platform per case: whether the default app was made is the platform's.
    engine::services::LocalServicesPlatform platform(*worker, folders.user_data);
    world.set_service<engine::services::ServicesPlatform>(&platform);
    if (c.status != DependencyStatus::Available) platform.force_status(c.status);
    checked = 0;
    checkedOnMain = false;
    capture.clear();
    engine::Object& o = scene->create_object("Check");
    o.add_component<ServicesDependencyCheck>();
    ASSERT_TRUE(tick_until(
        world, [&] { return checked > 0 && worker->busy() == 0; }, 200));
    frames(10);
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(checkedOnMain) << "the worker's answer is handed to the main thread";
    EXPECT_TRUE(capture.contains("dependency check finished"));
    EXPECT_EQ(platform.app_created(), c.status == DependencyStatus::Available);
    if (*c.error)
      EXPECT_TRUE(capture.contains_error(c.error));
    else
      EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
    o.destroy();
    frames(1);
    world.set_service<engine::services::ServicesPlatform>(&services->platform());
  }
  EXPECT_EQ(ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().size(), before);
}

TEST_F(ServicesStartTest, MessagingSubscribesOnceAfterTheCheckAndHearsNothingOnceDestroyed) {
  // What the test itself hears from the messaging service, to compare with the log.
  std::mutex mutex;
  std::string token;
  std::atomic<bool> tokenOffMain{false}, messageOffMain{false};
  std::atomic<int> messages{0};
  auto& messaging = services->messaging();
  uint64_t t = messaging.token_received.add([&](const std::string& value) {
    std::lock_guard lock(mutex);
    token = value;
    tokenOffMain = !engine::on_main_thread();
  });
  uint64_t m = messaging.message_received.add([&](const engine::services::PushMessage&) {
    messageOffMain = !engine::on_main_thread();
    ++messages;
  });

  engine::Object& o = scene->create_object("Services");
  o.add_component<ServicesDependencyCheck>();
  auto& init = o.add_component<MessagingInitializer>();
  EXPECT_EQ(init.Subscriptions(), 0) << "not before the check is over";
  ASSERT_TRUE(tick_until(
      world, [&] { return capture.contains("registration token"); }, 200));
  EXPECT_EQ(init.Subscriptions(), 1);
  EXPECT_EQ(checked, 1);

  // Another end of a check, or a direct call, subscribes no second time.
  ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().raise();
  init.OnDependenciesChecked();
  frames(2);
  EXPECT_EQ(init.Subscriptions(), 1);

  messaging.deliver({"friend@example", "hello"});
  ASSERT_TRUE(tick_until(
      world, [&] { return messages == 1; }, 20));
  frames(2);
  EXPECT_TRUE(capture.contains("Received a new message from: friend@example"));
  EXPECT_TRUE(tokenOffMain) << "the service raises on its own thread";
  EXPECT_TRUE(messageOffMain);
  {
    std::lock_guard lock(mutex);
    ASSERT_FALSE(token.empty());
    for (const auto& line : capture.lines())
      EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
  }

  // A message the service raised just before the component was destroyed is dropped on
  // arrival; and the component is off messaging and the check's event.
  capture.clear();
  const size_t subscribed = ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().size();
  messaging.deliver({"late@example", "bye"});
  messaging.dispatcher().advance(world.time().unscaled_time());  // raised, not handed over yet
  ASSERT_EQ(messages, 2);
  o.destroy();
  frames(2);
  EXPECT_FALSE(capture.contains("late@example"));
  EXPECT_EQ(ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().size(),
            subscribed - 1);
  ServicesDependencyCheck::OnServicesDependenciesCheckedAndFixed().raise();
  frames(2);
  EXPECT_FALSE(capture.contains("registration token"));
  messaging.token_received.remove(t);
  messaging.message_received.remove(m);
}

TEST_F(ServicesStartTest, DestroyedBeforeTheCheckEndsItNeverSubscribes) {
  engine::Object& o = scene->create_object("Services");
  o.add_component<MessagingInitializer>();
  o.destroy();
  frames(1);
  engine::Object& check = scene->create_object("Check");
  check.add_component<ServicesDependencyCheck>();
  ASSERT_TRUE(tick_until(
      world, [&] { return checked > 0 && worker->busy() == 0; }, 200));
  frames(5);
  EXPECT_FALSE(capture.contains("registration token"));
}

}  // namespace
