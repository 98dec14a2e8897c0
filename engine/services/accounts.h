// Sign-in, authentication, the services' dependency check and push messaging, as the game sees
// them.
//
// - GameServicesClient: the platform's game-services sign-in (configure, authenticate the local
//   player with a callback from the service's thread, a one-time server authorisation code).
// - AuthService: exchanges a credential (from a server code), signs in anonymously or with a
//   custom token, gives back the user an earlier run left signed in, and hands out session
//   tokens; every call is an AsyncOperation completed on the main thread.
// - ServicesPlatform: the dependency check, whose callback runs on a worker thread.
// - Messaging: a registration token and messages, raised on the messaging thread.
//
// Game code hears every callback and notice on the main thread: it passes
// main_thread_callback(...) as the callback and subscribes to the signals (service_signal.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/async.h"
#include "engine/services/service_signal.h"

namespace engine::services {

class GameServicesClient {
 public:
  virtual ~GameServicesClient() = default;
  virtual void configure(bool request_server_auth_code, bool force_refresh) = 0;
  virtual void activate() = 0;
  virtual bool is_authenticated() const = 0;
  virtual void sign_out() = 0;
  // The callback runs on the service's thread, never inside this call.
  virtual void authenticate(std::function<void(bool success)> callback) = 0;
  // The code of the last successful authentication ("" when there is none); one use only.
  virtual std::string server_auth_code() = 0;
};

struct AuthUser {
  std::string user_id;
  std::string display_name;
  uint64_t last_sign_in_ms = 0;  // since 1970-01-01 00:00 UTC
  bool anonymous = false;
};

struct Credential {
  std::string provider;  // "game-services"
  std::string code;
};

// A sign-in under way: the user when it succeeds; failed() with the reason, or cancelled().
class SignInOperation : public AsyncResult<AuthUser> {
 public:
  bool cancelled() const { return cancelled_; }
  void cancel() {
    cancelled_ = true;
    fail("the sign-in was cancelled");
  }

 private:
  bool cancelled_ = false;
};

class AuthService {
 public:
  virtual ~AuthService() = default;
  virtual Credential credential_from_server_code(const std::string& code) = 0;
  virtual std::shared_ptr<SignInOperation> sign_in_with_credential(
      const Credential& credential) = 0;
  virtual std::shared_ptr<SignInOperation> sign_in_anonymously() = 0;
  virtual std::shared_ptr<SignInOperation> sign_in_with_custom_token(const std::string& token) = 0;
  // The user an earlier run signed in and did not sign out, with the time of that sign-in;
  // fails when there is none.
  virtual std::shared_ptr<SignInOperation> restore_sign_in() = 0;
  // The user's session token; never log it.
  virtual std::shared_ptr<AsyncResult<std::string>> request_token(const AuthUser& user,
                                                                  bool force_refresh) = 0;
};

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableOther
};
const char* dependency_status_name(DependencyStatus status);

class ServicesPlatform {
 public:
  virtual ~ServicesPlatform() = default;
  // The callback runs on a worker thread.
  virtual void check_and_fix_dependencies(std::function<void(DependencyStatus)> callback) = 0;
  // Creates the default application object on first use (any thread).
  virtual void default_app() = 0;
};

struct PushMessage {
  std::string from;
  std::string body;
};

class Messaging {
 public:
  virtual ~Messaging() = default;
  // Raised on the messaging thread. Each new subscriber to token_received is sent the
  // registration token too (never log it).
  ServiceSignal<const std::string&> token_received;
  ServiceSignal<const PushMessage&> message_received;
};

}  // namespace engine::services
