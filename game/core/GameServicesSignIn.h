// The sign-in panel: a button that toggles the game-services sign-in (its label reads
// "Sign In" or "Sign Out") and an anonymous sign-in whose session token is kept in the
// credential store under "token" (never in the preferences store, never in the log). A stored
// token the service refuses is logged and replaced through a fresh anonymous sign-in.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/services/accounts.h"

namespace engine::ui {
class Text;
}

class GameServicesSignIn : public engine::Component {
 public:
  static constexpr const char* TOKEN_NAME = "token";

  // Scene data.
  engine::ui::Text* gameServicesSignText = nullptr;

  void SignInWithGameServices();
  void GameServicesAuthenticate(bool success);
  engine::Routine ServiceSignIn(std::string authCode);
  void SignAnonymous();
  engine::Routine SignAnonymousRoutine();

 protected:
  void start() override;

 private:
  void SetLabel(const char* text);
  engine::services::GameServicesClient* GameServices() const;
  engine::services::AuthService* serviceAuth = nullptr;
};
