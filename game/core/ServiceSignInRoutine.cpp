/*
 * Signs a user in from a server code: ServerCodeSignIn starts the operation and awaits
 * FinishSignIn, which reports the outcome. The handler runs only on success, so callers get no
 * callback for cancellation or failure.
 */
#include "game/core/ServiceSignInRoutine.h"

#include "engine/core/log.h"

namespace Tintwise::Core {

engine::Routine ServerCodeSignIn(engine::services::AuthService* auth, std::string authCode,
                                 SignedInHandler signedIn) {
  if (!auth) {
    engine::log::error("Sign-in: no authentication service available");
    co_return;
  }
  std::shared_ptr<engine::services::SignInOperation> operation =
      auth->sign_in_with_credential(auth->credential_from_server_code(authCode));
  co_await FinishSignIn(operation, signedIn);
}

engine::Routine FinishSignIn(std::shared_ptr<engine::services::SignInOperation> operation,
                             SignedInHandler signedIn) {
  co_await engine::wait_for(operation);
  if (operation->cancelled()) {
    engine::log::error("Sign-in with the authentication service was cancelled");
    co_return;
  }
  if (operation->failed()) {
    engine::log::error("Sign-in with the authentication service failed: " + operation->error());
    co_return;
  }
  // This reference points into the operation, which the by-value shared pointer keeps alive while
  // the handler runs.
  const engine::services::AuthUser& user = operation->value();
  engine::log::info("User signed in: " + user.display_name + " (" + user.user_id + ")");
  // An empty handler is allowed; calling an empty std::function would throw.
  if (signedIn) signedIn(user);
}

}  // namespace Tintwise::Core
