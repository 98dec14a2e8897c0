/*
 * Drives the sign-in panel along two separate paths. The button signs out at once or starts a
 * sign-in whose callback sets the label and exchanges the server code. The anonymous path tries
 * the stored token first, falls back to a new anonymous user, and then stores a token for the next
 * time.
 */
#include "game/core/GameServicesSignIn.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/credential_store.h"
#include "engine/ui/text.h"
#include "game/core/ServiceSignInRoutine.h"

engine::services::GameServicesClient* GameServicesSignIn::GameServices() const {
  return world().service<engine::services::GameServicesClient>();
}

void GameServicesSignIn::start() {
  serviceAuth = world().service<engine::services::AuthService>();
  // When nobody is signed in, the label keeps the text the scene gave it.
  if (GameServices() && GameServices()->is_authenticated()) SetLabel("Sign Out");
}

// The label is optional, and an unchanged text is not set again.
void GameServicesSignIn::SetLabel(const char* text) {
  if (gameServicesSignText && gameServicesSignText->text() != text)
    gameServicesSignText->set_text(text);
}

// Signing out changes the label right away; signing in leaves it alone until the callback knows
// the result.
void GameServicesSignIn::SignInWithGameServices() {
  engine::services::GameServicesClient* games = GameServices();
  if (!games) return;
  if (games->is_authenticated()) {
    games->sign_out();
    engine::log::info("Signed out of game services");
    SetLabel("Sign In");
    return;
  }
  games->authenticate(
      engine::services::main_thread_callback(*this, &GameServicesSignIn::GameServicesAuthenticate));
}

void GameServicesSignIn::GameServicesAuthenticate(bool success) {
  if (!success) {
    engine::log::error("Game services sign-in failed");
    SetLabel("Sign In");
    return;
  }
  std::string code = GameServices() ? GameServices()->server_auth_code() : "";
  if (code.empty()) {
    engine::log::error("Game services sign-in gave no server code");
    SetLabel("Sign In");
    return;
  }
  // The label follows the game-services sign-in and does not wait for the exchange started next.
  SetLabel("Sign Out");
  start_routine(ServiceSignIn(code));
}

engine::Routine GameServicesSignIn::ServiceSignIn(std::string authCode) {
  // No handler is passed, so this panel does nothing with the resulting user.
  co_await Tintwise::Core::ServerCodeSignIn(serviceAuth, authCode, nullptr);
}

void GameServicesSignIn::SignAnonymous() {
  start_routine(SignAnonymousRoutine());
}

engine::Routine GameServicesSignIn::SignAnonymousRoutine() {
  auto* credentials = world().service<engine::CredentialStore>();
  // Looks the service up again in case start() has not run or found none.
  auto* auth = serviceAuth ? serviceAuth : world().service<engine::services::AuthService>();
  if (!credentials || !auth) {
    engine::log::error("Anonymous sign-in: no credential store or authentication service");
    co_return;
  }
  std::string stored = credentials->get(TOKEN_NAME);
  auto signIn =
      stored.empty() ? auth->sign_in_anonymously() : auth->sign_in_with_custom_token(stored);
  co_await engine::wait_for(signIn);
  // Only a refused token earns a second try; a failed anonymous sign-in is not repeated.
  if (signIn->failed() && !stored.empty()) {
    // A token another install or an expired session left behind would fail every time.
    engine::log::error("Anonymous sign-in: the stored token was refused (" + signIn->error() +
                       "); signing in anonymously instead");
    signIn = auth->sign_in_anonymously();
    co_await engine::wait_for(signIn);
  }
  if (signIn->failed()) {
    engine::log::error("Anonymous sign-in failed: " + signIn->error());
    co_return;
  }
  // By now signIn is whichever attempt succeeded, so the token belongs to that user.
  auto tokenRequest = auth->request_token(signIn->value(), /*force_refresh=*/false);
  co_await engine::wait_for(tokenRequest);
  if (tokenRequest->failed()) {
    engine::log::error("Anonymous sign-in: the session token request failed: " +
                       tokenRequest->error());
    co_return;
  }
  // Written only after every step has succeeded, so a failure above leaves the old token in place.
  credentials->set(TOKEN_NAME, tokenRequest->value());  // the token itself is never logged
  engine::log::info("User anonymous: " + signIn->value().user_id);
}
