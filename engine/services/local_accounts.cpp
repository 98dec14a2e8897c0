#include "engine/services/local_accounts.h"

#include <sodium.h>

#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine::services {
namespace {

std::string random_hex(size_t bytes) {
  static const bool ready = sodium_init() >= 0;
  (void)ready;
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), bytes);
  hex.pop_back();
  return hex;
}

std::string hash_hex(const std::string& text) {
  unsigned char out[32];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, out, sizeof out);
  return hex;
}

uint64_t now_ms() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

const char* dependency_status_name(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "UnavailableOther";
}

// ---- LocalAccount ----------------------------------------------------------------------------

LocalAccount::LocalAccount(World& world, LocalAccountOptions options)
    : world_(world), options_(std::move(options)), dispatcher_(world, "accounts") {
  load();
}

void LocalAccount::load() {
  std::ifstream in(options_.folder / "account.json", std::ios::binary);
  nlohmann::json doc = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  if (in && !doc.is_object())
    log::error("Local account: account.json is malformed; a new account is made");
  if (doc.is_object()) {
    user_id_ = doc.value("user_id", "");
    display_name_ = doc.value("display_name", "");
    anonymous_id_ = doc.value("anonymous_id", "");
    signed_in_ = doc.value("signed_in", false);
    auth_user_ = doc.value("auth_user", "");
    last_sign_in_ms_ = doc.value("last_sign_in_ms", uint64_t(0));
    for (const auto& h : doc.value("token_hashes", nlohmann::json::array()))
      if (h.is_string()) token_hashes_.insert(h.get<std::string>());
  }
  bool fresh = user_id_.empty();
  if (fresh) user_id_ = random_hex(12);
  if (!options_.display_name.empty()) display_name_ = options_.display_name;
  if (display_name_.empty()) display_name_ = "Player " + user_id_.substr(0, 4);
  if (fresh) save();
}

void LocalAccount::save() const {
  nlohmann::json doc = {{"user_id", user_id_},           {"display_name", display_name_},
                        {"anonymous_id", anonymous_id_}, {"signed_in", signed_in_},
                        {"auth_user", auth_user_},       {"last_sign_in_ms", last_sign_in_ms_},
                        {"token_hashes", token_hashes_}};
  std::error_code ec;
  std::filesystem::create_directories(options_.folder, ec);
  auto tmp = options_.folder / "account.json.tmp";
  std::ofstream(tmp, std::ios::binary | std::ios::trunc) << doc.dump(1);
  std::filesystem::rename(tmp, options_.folder / "account.json", ec);
  if (ec) log::error("Local account: cannot save account.json in " + options_.folder.string());
}

void LocalAccount::configure(bool request_server_auth_code, bool) {
  configured_ = request_server_auth_code;
}

void LocalAccount::sign_out() {
  signed_in_ = false;
  auth_user_.clear();
  issued_code_.clear();
  save();
}

void LocalAccount::authenticate(std::function<void(bool)> callback) {
  bool ok = options_.accepts;
  if (ok) {
    signed_in_ = true;
    issued_code_ = configured_ ? random_hex(16) : "";
    save();
  }
  dispatcher_.at(0, [callback = std::move(callback), ok] { callback(ok); });
}

std::string LocalAccount::server_auth_code() {
  pending_code_ = std::exchange(issued_code_, "");
  return pending_code_;
}

Credential LocalAccount::credential_from_server_code(const std::string& code) {
  return {"game-services", code};
}

AuthUser LocalAccount::user(bool anonymous) const {
  AuthUser u;
  u.user_id = anonymous ? anonymous_id_ : user_id_;
  u.display_name = anonymous ? "" : display_name_;
  u.last_sign_in_ms = last_sign_in_ms_;
  u.anonymous = anonymous;
  return u;
}

// A successful sign-in: remembered, with its time, for the runs that follow.
std::shared_ptr<SignInOperation> LocalAccount::signed_in(bool anonymous) {
  auth_user_ = anonymous ? "anonymous" : "account";
  last_sign_in_ms_ = now_ms();
  save();
  return finish_sign_in(user(anonymous), "");
}

std::shared_ptr<SignInOperation> LocalAccount::finish_sign_in(AuthUser u, std::string error) {
  auto op = std::make_shared<SignInOperation>();
  world_.main_queue().post([op, u = std::move(u), error = std::move(error)] {
    if (!error.empty())
      op->fail(error);
    else
      op->complete_with(u);
  });
  return op;
}

std::shared_ptr<SignInOperation> LocalAccount::sign_in_with_credential(
    const Credential& credential) {
  bool valid = !credential.code.empty() && credential.code == pending_code_;
  pending_code_.clear();  // one use only
  if (!valid) return finish_sign_in({}, "the server code is unknown or was already used");
  return signed_in(false);
}

std::shared_ptr<SignInOperation> LocalAccount::sign_in_anonymously() {
  if (anonymous_id_.empty()) {
    anonymous_id_ = "anon-" + random_hex(10);
    save();
  }
  return signed_in(true);
}

std::shared_ptr<SignInOperation> LocalAccount::sign_in_with_custom_token(const std::string& token) {
  if (token.empty() || !token_hashes_.count(hash_hex(token)) || anonymous_id_.empty())
    return finish_sign_in({}, "the custom token is not one this account issued");
  return signed_in(true);
}

std::shared_ptr<SignInOperation> LocalAccount::restore_sign_in() {
  bool anonymous = auth_user_ == "anonymous";
  if (auth_user_.empty() || (anonymous && anonymous_id_.empty()))
    return finish_sign_in({}, "no sign-in of an earlier run to restore");
  return finish_sign_in(user(anonymous), "");
}

std::string LocalAccount::issue_token(const AuthUser& u) {
  std::string token = random_hex(24);
  session_of_[u.user_id] = token;
  token_hashes_.insert(hash_hex(token));
  save();
  return token;
}

std::shared_ptr<AsyncResult<std::string>> LocalAccount::request_token(const AuthUser& u,
                                                                      bool force_refresh) {
  auto op = std::make_shared<AsyncResult<std::string>>();
  std::string error, token;
  if (u.user_id.empty())
    error = "no signed-in user to give a token to";
  else if (auto it = session_of_.find(u.user_id); it != session_of_.end() && !force_refresh)
    token = it->second;
  else
    token = issue_token(u);
  world_.main_queue().post([op, token, error] {
    if (!error.empty())
      op->fail(error);
    else
      op->complete_with(token);
  });
  return op;
}

// ---- LocalServicesPlatform -------------------------------------------------------------------

LocalServicesPlatform::~LocalServicesPlatform() {
  std::unique_lock lock(in_flight_->mutex);
  in_flight_->done.wait(lock, [&] { return in_flight_->count == 0; });
}

void LocalServicesPlatform::check_and_fix_dependencies(
    std::function<void(DependencyStatus)> callback) {
  std::filesystem::path folder = folder_;
  int forced = forced_;
  {
    std::lock_guard lock(in_flight_->mutex);
    ++in_flight_->count;
  }
  // Released when the job is destroyed, after its callback ran or when the worker dropped it.
  std::shared_ptr<void> held(nullptr, [in_flight = in_flight_](void*) {
    std::lock_guard lock(in_flight->mutex);
    --in_flight->count;
    in_flight->done.notify_all();
  });
  worker_.post([callback = std::move(callback), folder, forced, held = std::move(held)] {
    DependencyStatus status = DependencyStatus::Available;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    auto probe = folder / ".services-check";
    if (!std::ofstream(probe)) status = DependencyStatus::UnavailableOther;
    std::filesystem::remove(probe, ec);
    if (forced >= 0) status = DependencyStatus(forced);
    callback(status);
  });
}

// ---- LocalMessaging --------------------------------------------------------------------------

LocalMessaging::LocalMessaging(World& world)
    : dispatcher_(world, "messaging"), registration_token_(random_hex(20)) {
  // Each newcomer is sent the token from the messaging thread, as a real service does; to it
  // alone, so one that goes before the delivery is not called.
  token_received.on_added([this](uint64_t token) {
    dispatcher_.at(0, [this, token] { token_received.raise_to(token, registration_token_); });
  });
}

void LocalMessaging::deliver(PushMessage message, double delay) {
  dispatcher_.at(delay, [this, message = std::move(message)] { message_received.raise(message); });
}

}  // namespace engine::services
