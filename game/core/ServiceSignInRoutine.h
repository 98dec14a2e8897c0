// The sign-in with the authentication service that GameServicesManager and the
// GameServicesSignIn panel share: a game-services server code exchanged for a sign-in, waited
// for (checked once per frame), its outcome logged, and the user handed to `signedIn` when it
// succeeded. Routines of the caller, so they end with it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/routine.h"
#include "engine/services/accounts.h"

namespace Tintwise::Core {

using SignedInHandler = std::function<void(const engine::services::AuthUser&)>;

engine::Routine ServerCodeSignIn(engine::services::AuthService* auth, std::string authCode,
                                 SignedInHandler signedIn);

// The wait and the outcome alone, for a sign-in already under way.
engine::Routine FinishSignIn(std::shared_ptr<engine::services::SignInOperation> operation,
                             SignedInHandler signedIn);

}  // namespace Tintwise::Core
