// Signs the player in at start-up: the game-services sign-in first, then its one-time server
// code exchanged for a sign-in with the authentication service; OnServiceLoggedIn then carries
// the signed-in user (the analytics manager listens). A player still signed in from an earlier
// run is not asked again: the authentication service gives that user back, and it goes out
// through OnServiceLoggedIn the same way. Main thread; the sign-in routines poll their
// operation once per frame.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/services/accounts.h"
#include "game/frame/InitializableBehaviour.h"

namespace Tintwise::Core {

class GameServicesManager : public Utils::InitializableSingleton<GameServicesManager> {
 public:
  static constexpr const char* kFullTypeName = "Tintwise.Core.GameServicesManager";

  void AfterManagersInit() override;

  bool InitAuthenticate();
  bool SignInWithGameServices();
  void GameServicesAuthenticate(bool success);
  engine::Routine ServiceSignIn(std::string authCode);

  engine::Event<GameServicesManager, const engine::services::AuthUser&> OnServiceLoggedIn;

 private:
  void Authenticate(engine::services::GameServicesClient& games);
  engine::Routine RestoreSignIn();
  void RaiseServiceLoggedIn(const engine::services::AuthUser& user);
  engine::services::GameServicesClient* GameServices() const;
  engine::services::AuthService* serviceAuth = nullptr;
};

}  // namespace Tintwise::Core
