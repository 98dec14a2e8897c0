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

bool GameServicesManager::InitAuthenticate() {
  engine::services::GameServicesClient* games = GameServices();
  if (!games) {
    engine::log::error("GameServicesManager: no game-services sign-in available");
    return false;
  }
  games->configure(/*request_server_auth_code=*/true, /*force_refresh=*/false);
  games->activate();
  engine::log::info("Game services configuration initialized");
  serviceAuth = world().service<engine::services::AuthService>();
  if (games->is_authenticated()) return false;
  games->authenticate([this, alive = lifetime()](bool success) {
    if (auto flag = alive.lock(); flag && *flag) GameServicesAuthenticate(success);
  });
  return true;
}

bool GameServicesManager::SignInWithGameServices() {
  engine::services::GameServicesClient* games = GameServices();
  if (!games) return false;
  if (games->is_authenticated()) {
    games->sign_out();
    engine::log::info("Signed out of game services");
    return true;
  }
  games->authenticate([this, alive = lifetime()](bool success) {
    if (auto flag = alive.lock(); flag && *flag) GameServicesAuthenticate(success);
  });
  return false;
}

void GameServicesManager::GameServicesAuthenticate(bool success) {
  if (!success) {
    engine::log::error("Game services sign-in failed");
    return;
  }
  std::string code = GameServices() ? GameServices()->server_auth_code() : "";
  if (code.empty()) {
    engine::log::error("Game services sign-in gave no server code");
    return;
  }
  engine::log::info("Signed in to game services; signing in to the authentication service");
  start_routine(ServiceSignIn(code));
}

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
