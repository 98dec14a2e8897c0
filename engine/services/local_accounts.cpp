/*
 * Keeps an offline player account in memory, loaded once at construction and written back whole
 * after each change that must outlive the run. A game-services sign-in runs in order:
 * authenticate() prepares a code, server_auth_code() hands it out, and sign_in_with_credential()
 * accepts it once. Successful sign-ins go through signed_in(), which records who and when, while
 * results and failures alike are posted to the main queue by finish_sign_in(). The platform check
 * runs on the worker, and messaging raises its signals through its own dispatcher.
 */
#include "engine/services/local_accounts.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "engine/io/file_write.h"

namespace engine::services {
namespace {

// Returns two hex digits for each random byte, so random_hex(12) is 24 characters long.
std::string random_hex(size_t bytes) {
  // A function-local static runs sodium_init() once, before the first random bytes are drawn, even
  // if two threads arrive together.
  static const bool ready = sodium_init() >= 0;
  (void)ready;
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminating zero, so the buffer has one extra character, which
  // pop_back() removes again.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), bytes);
  hex.pop_back();
  return hex;
}

// An unkeyed 32-byte hash written as 64 lower-case hex digits, the exact form is_token_hash()
// demands when the file is read back.
std::string hash_hex(const std::string& text) {
  unsigned char out[32];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, out, sizeof out);
  return hex;
}

// Wall-clock time, because the value is saved and has to mean the same in a later run.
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
  // Reached only by a value outside the enumeration, which a cast from an integer can produce.
  return "UnavailableOther";
}

// ---- LocalAccount ----------------------------------------------------------------------------

LocalAccount::LocalAccount(World& world, LocalAccountOptions options)
    : world_(world), options_(std::move(options)), dispatcher_(world, "accounts") {
  load();
}

namespace {

// account.json holds a few short fields; anything far larger is not one of ours.
constexpr size_t kMaxAccountFile = 1 << 20;
// save() writes an array inside an object and nothing deeper, so this leaves room to spare.
constexpr int kMaxAccountDepth = 4;

bool is_token_hash(const JsonDocument& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Why `doc` is not an account file, or "" when it has only the fields this class writes, each of
// its type: a file of another shape is not ours, however it parsed.
std::string account_problem(const JsonDocument& doc) {
  if (!doc.is_object()) return "it is not a JSON object";
  using Check = bool (JsonDocument::*)() const noexcept;
  // Pairs each field save() writes with the type test it must pass. A field may be absent, since
  // read_account() has a default for each, but an unknown one rejects the file. The unsigned test
  // also turns away a negative or fractional time.
  static const std::pair<std::string_view, Check> kFields[] = {
      {"user_id", &JsonDocument::is_string},
      {"display_name", &JsonDocument::is_string},
      {"anonymous_id", &JsonDocument::is_string},
      {"signed_in", &JsonDocument::is_boolean},
      {"auth_user", &JsonDocument::is_string},
      {"last_sign_in_ms", &JsonDocument::is_number_unsigned},
      {"token_hashes", &JsonDocument::is_array},
  };
  for (const auto& item : doc.items()) {
    const std::string& key = item.key();
    auto field = std::find_if(std::begin(kFields), std::end(kFields),
                              [&](const auto& f) { return f.first == key; });
    if (field == std::end(kFields)) return "it has a field no account has";
    if (!(item.value().*(field->second))())
      return "its field " + key + " is a " + item.value().type_name();
  }
  // Runs after the type checks, so a token_hashes that is present is known to be an array; a
  // missing one counts as empty.
  for (const auto& hash : doc.value("token_hashes", JsonDocument::array()))
    if (!is_token_hash(hash)) return "its token_hashes are not all token hashes";
  return "";
}

// The parsed file (through the linear reader, whatever its shape), or a short reason it cannot
// be used (never the file's contents).
JsonDocument parse_account(const std::string& text, std::string* problem) {
  if (text.size() > kMaxAccountFile) {
    *problem = "it is " + std::to_string(text.size()) + " bytes long";
    return {};
  }
  std::string why;
  std::optional<JsonDocument> doc = parse_json(text, &why, {}, kMaxAccountDepth);
  *problem = doc ? account_problem(*doc) : "it " + why;
  // The document is dereferenced only when there is no problem, and a failed parse always leaves
  // one, because its text starts with "it ".
  return problem->empty() ? std::move(*doc) : JsonDocument();
}

}  // namespace

void LocalAccount::load() {
  const std::filesystem::path file = options_.folder / "account.json";
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) read_account(file);
  // The id is empty when there was no file, when it could not be used, or when it held no id; in
  // each case a new account starts here.
  bool fresh = user_id_.empty();
  if (fresh) user_id_ = random_hex(12);
  // A configured name wins over the stored one. For an existing account it reaches the file only
  // with the next save. With neither, an id starting "3fa9" gives "Player 3fa9".
  if (!options_.display_name.empty()) display_name_ = options_.display_name;
  if (display_name_.empty()) display_name_ = "Player " + user_id_.substr(0, 4);
  if (fresh && can_save_) save();
}

void LocalAccount::read_account(const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = read_file(file, &why, kMaxAccountFile);
  std::error_code ec;
  // Tells a file refused for its size from one that could not be read: the first is treated as
  // malformed and set aside, the second must stay where it is.
  const bool too_large = !text && std::filesystem::is_regular_file(file, ec) &&
                         std::filesystem::file_size(file, ec) > kMaxAccountFile;
  if (!text && !too_large) {
    // Not known to be bad: left alone, and not replaced this run.
    log::error("Local account: " + why + "; this run uses a new account it does not save");
    can_save_ = false;
    return;
  }
  std::string problem =
      too_large ? "it is larger than " + std::to_string(kMaxAccountFile) + " bytes" : "";
  JsonDocument doc = too_large ? JsonDocument() : parse_account(*text, &problem);
  // No member has been assigned yet, so returning from here leaves user_id_ empty and load() makes
  // a new account.
  if (!problem.empty()) {
    std::string error;
    std::optional<std::filesystem::path> aside = set_aside(file, &error);
    if (aside) {
      log::error("Local account: account.json is malformed (" + problem + "); kept as " +
                 aside->string() + ", and a new account is made");
    } else {
      log::error("Local account: account.json is malformed (" + problem + ") and " + error +
                 "; this run uses a new account it does not save");
      // The malformed file is still in place, and a save would overwrite it.
      can_save_ = false;
    }
    return;
  }
  // account_problem() has already checked the types, so these reads cannot meet a wrong one; an
  // absent field takes the default given.
  user_id_ = doc.value("user_id", "");
  display_name_ = doc.value("display_name", "");
  anonymous_id_ = doc.value("anonymous_id", "");
  signed_in_ = doc.value("signed_in", false);
  auth_user_ = doc.value("auth_user", "");
  last_sign_in_ms_ = doc.value("last_sign_in_ms", uint64_t(0));
  for (const auto& h : doc.value("token_hashes", JsonDocument::array()))
    token_hashes_.insert(h.get<std::string>());
}

void LocalAccount::save() const {
  if (!can_save_) return;
  nlohmann::json doc = {{"user_id", user_id_},           {"display_name", display_name_},
                        {"anonymous_id", anonymous_id_}, {"signed_in", signed_in_},
                        {"auth_user", auth_user_},       {"last_sign_in_ms", last_sign_in_ms_},
                        {"token_hashes", token_hashes_}};
  // A display name given from outside may hold bytes that are not UTF-8: saved replaced.
  std::string text = doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
  // A failure to create the folder is not reported here, since the write that follows then fails
  // and logs its own error.
  std::error_code ec;
  std::filesystem::create_directories(options_.folder, ec);
  std::string error;
  if (!write_file_atomically(options_.folder / "account.json", text, &error))
    log::error("Local account: " + error + "; the account saved before is kept");
}

// Only the first flag is kept; it decides whether authenticate() makes a server code.
void LocalAccount::configure(bool request_server_auth_code, bool) {
  configured_ = request_server_auth_code;
}

// The user ids and token hashes stay, so the next sign-in finds the same player.
void LocalAccount::sign_out() {
  signed_in_ = false;
  auth_user_.clear();
  issued_code_.clear();
  save();
}

// The outcome is settled and saved during the call, and only the answer travels through the
// dispatcher. The callback therefore runs on the dispatcher's thread, and a later set_accepts()
// does not alter an answer already queued.
void LocalAccount::authenticate(std::function<void(bool)> callback) {
  bool ok = options_.accepts;
  if (ok) {
    signed_in_ = true;
    // Without configure(true, ...) the code is empty, and sign_in_with_credential() refuses an
    // empty code.
    issued_code_ = configured_ ? random_hex(16) : "";
    save();
  }
  dispatcher_.at(0, [callback = std::move(callback), ok] { callback(ok); });
}

std::string LocalAccount::server_auth_code() {
  // Moves the code from issued to pending, the only state in which it can be exchanged. A second
  // call returns an empty string and also empties the pending code, so call this once per
  // authentication and keep the result.
  pending_code_ = std::exchange(issued_code_, "");
  return pending_code_;
}

// Wraps the code without checking it; the check comes in sign_in_with_credential().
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
  // restore_sign_in() compares against these same words in a later run, so changing one here means
  // changing it there and handling files already saved.
  auth_user_ = anonymous ? "anonymous" : "account";
  // Has to precede user() below, which copies the time into the result.
  last_sign_in_ms_ = now_ms();
  save();
  return finish_sign_in(user(anonymous), "");
}

// An empty error means success. Posting the outcome, instead of setting it here, lets the caller
// attach its handlers to the returned operation first; the queued function shares ownership, so
// the operation survives even if the caller drops it.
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
  // Compared before the pending code is cleared, and cleared whatever the result, so a wrong guess
  // uses up the code too.
  bool valid = !credential.code.empty() && credential.code == pending_code_;
  pending_code_.clear();  // one use only
  if (!valid) return finish_sign_in({}, "the server code is unknown or was already used");
  return signed_in(false);
}

std::shared_ptr<SignInOperation> LocalAccount::sign_in_anonymously() {
  // The id is made once and saved, so later anonymous sign-ins return the same user.
  if (anonymous_id_.empty()) {
    anonymous_id_ = "anon-" + random_hex(10);
    save();
  }
  return signed_in(true);
}

std::shared_ptr<SignInOperation> LocalAccount::sign_in_with_custom_token(const std::string& token) {
  // Only hashes are stored, so the given token is hashed and looked up. A match signs in the
  // anonymous user, which is why a missing anonymous id also refuses it.
  if (token.empty() || !token_hashes_.count(hash_hex(token)) || anonymous_id_.empty())
    return finish_sign_in({}, "the custom token is not one this account issued");
  return signed_in(true);
}

// Goes straight to finish_sign_in() and not through signed_in(), so the time reported is that of
// the original sign-in and nothing is written.
std::shared_ptr<SignInOperation> LocalAccount::restore_sign_in() {
  bool anonymous = auth_user_ == "anonymous";
  if (auth_user_.empty() || (anonymous && anonymous_id_.empty()))
    return finish_sign_in({}, "no sign-in of an earlier run to restore");
  return finish_sign_in(user(anonymous), "");
}

std::string LocalAccount::issue_token(const AuthUser& u) {
  std::string token = random_hex(24);
  // Replaces the user's current token for this run, but the hash of the earlier one stays in
  // token_hashes_, so that token is still recognized.
  session_of_[u.user_id] = token;
  token_hashes_.insert(hash_hex(token));
  save();
  return token;
}

std::shared_ptr<AsyncResult<std::string>> LocalAccount::request_token(const AuthUser& u,
                                                                      bool force_refresh) {
  auto op = std::make_shared<AsyncResult<std::string>>();
  // Both are settled now and delivered later through the main queue. The current token is reused
  // unless a refresh is forced; session_of_ is not saved, so the first request for a user in each
  // run issues a new token.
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
  // The count drops only when a job is destroyed, after its callback has returned, so destroying
  // the platform from inside that callback would wait forever.
  std::unique_lock lock(in_flight_->mutex);
  in_flight_->done.wait(lock, [&] { return in_flight_->count == 0; });
}

void LocalServicesPlatform::check_and_fix_dependencies(
    std::function<void(DependencyStatus)> callback) {
  // The job works on copies of the folder and the forced status, so it does not touch this object
  // from the worker.
  std::filesystem::path folder = folder_;
  int forced = forced_;
  {
    std::lock_guard lock(in_flight_->mutex);
    // Counted before the job is posted, so the destructor cannot see zero while a check is queued.
    ++in_flight_->count;
  }
  // Released when the job is destroyed, after its callback ran or when the worker dropped it.
  std::shared_ptr<void> held(nullptr, [in_flight = in_flight_](void*) {
    // The deleter owns a share of the counter block, so the mutex and condition outlive the
    // platform when the destructor wakes and finishes first.
    std::lock_guard lock(in_flight->mutex);
    --in_flight->count;
    in_flight->done.notify_all();
  });
  worker_.post([callback = std::move(callback), folder, forced, held = std::move(held)] {
    DependencyStatus status = DependencyStatus::Available;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    auto probe = folder / ".services-check";
    // Being able to open a file for writing is the test. The temporary stream closes at the end of
    // the condition, before the file is removed.
    if (!std::ofstream(probe)) status = DependencyStatus::UnavailableOther;
    std::filesystem::remove(probe, ec);
    // A forced status replaces the result of the real check; the initial -1 means none is forced.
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
    // Holding a bare `this` works because the destructor stops the dispatcher before the token and
    // the signals go away.
    dispatcher_.at(0, [this, token] { token_received.raise_to(token, registration_token_); });
  });
}

void LocalMessaging::deliver(PushMessage message, double delay) {
  // The closure owns the message, so the caller's copy need not last until the delay has passed.
  dispatcher_.at(delay, [this, message = std::move(message)] { message_received.raise(message); });
}

}  // namespace engine::services
