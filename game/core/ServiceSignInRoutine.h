// The sign-in with the authentication service that GameServicesManager and the
// GameServicesSignIn panel share: exchange a game-services server code, wait (checking once per
// frame) and log the outcome. `user` is set when it succeeded.
#pragma once

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/services/accounts.h"

namespace Tintwise::Core {

inline engine::Routine SignInWithServerCode(engine::services::AuthService* auth, std::string authCode,
                                            std::optional<engine::services::AuthUser>& user) {
  if (!auth) {
    engine::log::error("Sign-in: no authentication service available");
    co_return;
  }
  auto operation = auth->sign_in_with_credential(auth->credential_from_server_code(authCode));
  co_await engine::wait_until([operation] { return operation->is_done(); });
  if (operation->cancelled()) {
    engine::log::error("Sign-in with the authentication service was cancelled");
  } else if (operation->failed()) {
    engine::log::error("Sign-in with the authentication service failed: " + operation->error());
  } else {
    user = operation->value();
    engine::log::info("User signed in: " + user->display_name + " (" + user->user_id + ")");
  }
}

}  // namespace Tintwise::Core
