/*
 * Runs the start-up sign-in as a chain of callbacks and routines. InitAuthenticate either restores
 * an earlier user or asks the game services to authenticate; success there yields a server code,
 * which ServiceSignIn exchanges for a user. Both ways end in RaiseServiceLoggedIn, so listeners
 * need not know which one was taken.
 */
#include "game/core/GameServicesManager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/ServiceSignInRoutine.h"

namespace Tintwise::Core {

engine::services::GameServicesClient* GameServicesManager::GameServices() const {
  return world().service<engine::services::GameServicesClient>();
}

void GameServicesManager::AfterManagersInit() {
  InitAuthenticate();
}

// True means only that a fresh sign-in was started. False covers both a missing client and a
// player already signed in, whose restore is then under way.
bool GameServicesManager::InitAuthenticate() {
  engine::services::GameServicesClient* games = GameServices();
  if (!games) {
    engine::log::error("GameServicesManager: no game-services sign-in available");
    return false;
  }
  // The server code is requested here because GameServicesAuthenticate cannot go on without one.
  games->configure(/*request_server_auth_code=*/true, /*force_refresh=*/false);
  games->activate();
  engine::log::info("Game services configuration initialized");
  // Fetched before the branch, since both ways use it later.
  serviceAuth = world().service<engine::services::AuthService>();
  if (games->is_authenticated()) {
    start_routine(RestoreSignIn());
    return false;
  }
  Authenticate(*games);
  return true;
}

void GameServicesManager::Authenticate(engine::services::GameServicesClient& games) {
  games.authenticate(engine::services::main_thread_callback(
      *this, &GameServicesManager::GameServicesAuthenticate));
}

// Signed in by an earlier run: the user goes to OnServiceLoggedIn as a new sign-in's would.
// When the authentication service has nobody to give back, the player signs in afresh.
engine::Routine GameServicesManager::RestoreSignIn() {
  if (!serviceAuth) {
    engine::log::error("Sign-in: no authentication service available");
    co_return;
  }
  SignedInHandler loggedIn = [this](const engine::services::AuthUser& user) {
    RaiseServiceLoggedIn(user);
  };
  // Holding the operation here lets its result be read after the wait.
  std::shared_ptr<engine::services::SignInOperation> restored = serviceAuth->restore_sign_in();
  co_await FinishSignIn(restored, loggedIn);
  if (restored->failed() && GameServices()) Authenticate(*GameServices());
}

// True means the player was signed out; false means a sign-in was started or there is no client.
bool GameServicesManager::SignInWithGameServices() {
  engine::services::GameServicesClient* games = GameServices();
  if (!games) return false;
  if (games->is_authenticated()) {
    games->sign_out();
    engine::log::info("Signed out of game services");
    return true;
  }
  Authenticate(*games);
  return false;
}

void GameServicesManager::GameServicesAuthenticate(bool success) {
  if (!success) {
    engine::log::error("Game services sign-in failed");
    return;
  }
  // A client that is gone by now counts as an empty code and ends in the same error.
  std::string code = GameServices() ? GameServices()->server_auth_code() : "";
  if (code.empty()) {
    engine::log::error("Game services sign-in gave no server code");
    return;
  }
  engine::log::info("Signed in to game services; signing in to the authentication service");
  start_routine(ServiceSignIn(code));
}

// The code is taken by value: the caller's string ends while this routine may still be suspended.
engine::Routine GameServicesManager::ServiceSignIn(std::string authCode) {
  SignedInHandler loggedIn = [this](const engine::services::AuthUser& user) {
    RaiseServiceLoggedIn(user);
  };
  co_await ServerCodeSignIn(serviceAuth, authCode, loggedIn);
}

void GameServicesManager::RaiseServiceLoggedIn(const engine::services::AuthUser& user) {
  if (!OnServiceLoggedIn.empty()) OnServiceLoggedIn.raise(user);
}

}  // namespace Tintwise::Core
