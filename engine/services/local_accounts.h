// The local game-services account: a sign-in and authentication service that work offline.
//
// The account lives in account.json in the user data folder (written atomically; a malformed one
// is set aside as account.json.corrupt-<n> and a new account made; one that cannot be read is
// left alone and the run's account is not saved): a stable generated user id and a
// display name (set, or "Player ####" from the id), whether the player stayed signed in and who
// the authentication service last signed in (the account's user or the anonymous one) and
// when, the id of the anonymous user, and the hashes (never the values) of the session tokens
// handed out, so a later run can sign in with a stored token. Authentication hands out a fresh
// one-time server code; exchanging it signs the player in; each sign-in gets a new random session
// token. Authentication answers from the account's own thread (ServiceDispatcher); operations
// complete on the main thread one frame later, like a quick network round trip.
//
// LocalServicesPlatform checks, on the worker, that the user data folder is writable.
// LocalMessaging raises a registration token and local messages on its own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/world.h"
#include "engine/io/worker.h"
#include "engine/services/accounts.h"
#include "engine/services/ad_dispatcher.h"

namespace engine::services {

struct LocalAccountOptions {
  std::filesystem::path folder;  // where account.json lives
  std::string display_name;      // empty: "Player ####"
  bool accepts = true;           // false: every game-services authentication is refused
};

class LocalAccount final : public GameServicesClient, public AuthService {
 public:
  LocalAccount(World& world, LocalAccountOptions options);
  // Stops the account's thread before the answers it holds are destroyed.
  ~LocalAccount() override { dispatcher_.stop(); }

  // GameServicesClient
  void configure(bool request_server_auth_code, bool force_refresh) override;
  void activate() override { active_ = true; }
  bool is_authenticated() const override { return signed_in_; }
  void sign_out() override;
  void authenticate(std::function<void(bool)> callback) override;
  std::string server_auth_code() override;

  // AuthService
  Credential credential_from_server_code(const std::string& code) override;
  std::shared_ptr<SignInOperation> sign_in_with_credential(const Credential& credential) override;
  std::shared_ptr<SignInOperation> sign_in_anonymously() override;
  std::shared_ptr<SignInOperation> sign_in_with_custom_token(const std::string& token) override;
  std::shared_ptr<SignInOperation> restore_sign_in() override;
  std::shared_ptr<AsyncResult<std::string>> request_token(const AuthUser& user,
                                                          bool force_refresh) override;

  const std::string& user_id() const { return user_id_; }
  const std::string& display_name() const { return display_name_; }
  void set_accepts(bool accepts) { options_.accepts = accepts; }

 private:
  void load();
  void read_account(const std::filesystem::path& file);
  void save() const;
  std::shared_ptr<SignInOperation> finish_sign_in(AuthUser user, std::string error);
  std::shared_ptr<SignInOperation> signed_in(bool anonymous);
  AuthUser user(bool anonymous) const;
  std::string issue_token(const AuthUser& user);

  World& world_;
  LocalAccountOptions options_;
  ServiceDispatcher dispatcher_;
  bool configured_ = false, active_ = false, signed_in_ = false;
  bool can_save_ = true;  // false: account.json is there but could not be read or set aside
  std::string user_id_, display_name_, anonymous_id_;
  std::string
      auth_user_;  // who the authentication service has signed in: "account", "anonymous", ""
  uint64_t last_sign_in_ms_ = 0;
  std::string pending_code_, issued_code_;
  std::set<std::string> token_hashes_;
  std::map<std::string, std::string> session_of_;  // user id -> current session token
};

class LocalServicesPlatform final : public ServicesPlatform {
 public:
  LocalServicesPlatform(Worker& worker, std::filesystem::path folder)
      : worker_(worker), folder_(std::move(folder)) {}
  // Waits for a check still on the worker, which runs its callback there.
  ~LocalServicesPlatform() override;
  void check_and_fix_dependencies(std::function<void(DependencyStatus)> callback) override;
  void default_app() override { app_created_ = true; }
  bool app_created() const { return app_created_; }
  // Makes the next checks report this status (to exercise the failure path).
  void force_status(DependencyStatus status) { forced_ = int(status); }

 private:
  // Checks queued or running on the worker; each job holds one count until it is destroyed
  // (run or dropped).
  struct InFlight {
    std::mutex mutex;
    std::condition_variable done;
    int count = 0;
  };
  Worker& worker_;
  std::filesystem::path folder_;
  std::shared_ptr<InFlight> in_flight_ = std::make_shared<InFlight>();
  std::atomic<bool> app_created_{false};
  std::atomic<int> forced_{-1};
};

class LocalMessaging final : public Messaging {
 public:
  explicit LocalMessaging(World& world);
  // Stops the messaging thread before the signals it raises are destroyed.
  ~LocalMessaging() override { dispatcher_.stop(); }

  // Raises a message on the messaging thread after `delay` engine seconds.
  void deliver(PushMessage message, double delay = 0);
  ServiceDispatcher& dispatcher() { return dispatcher_; }

 private:
  ServiceDispatcher dispatcher_;
  std::string registration_token_;
};

}  // namespace engine::services
