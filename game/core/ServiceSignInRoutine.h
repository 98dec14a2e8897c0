// The sign-in with the authentication service that GameServicesManager and the
// GameServicesSignIn panel share: start the exchange of a game-services server code, and, once
// the operation is done (the callers' routines check once per frame), log the outcome and
// return the user when it succeeded.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/services/accounts.h"

namespace Tintwise::Core {

inline std::shared_ptr<engine::services::SignInOperation> StartServerCodeSignIn(
    engine::services::AuthService* auth, const std::string& authCode) {
  if (!auth) {
    engine::log::error("Sign-in: no authentication service available");
    return nullptr;
  }
  return auth->sign_in_with_credential(auth->credential_from_server_code(authCode));
}

inline std::optional<engine::services::AuthUser> FinishServerCodeSignIn(
    const engine::services::SignInOperation& operation) {
  if (operation.cancelled()) {
    engine::log::error("Sign-in with the authentication service was cancelled");
    return std::nullopt;
  }
  if (operation.failed()) {
    engine::log::error("Sign-in with the authentication service failed: " + operation.error());
    return std::nullopt;
  }
  const engine::services::AuthUser& user = operation.value();
  engine::log::info("User signed in: " + user.display_name + " (" + user.user_id + ")");
  return user;
}

}  // namespace Tintwise::Core
