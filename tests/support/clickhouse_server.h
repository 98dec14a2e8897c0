// A real ClickHouse server for the analytics tests, started from the binary that the variable
// TINTWISE_CLICKHOUSE_SERVER names (CI sets it; `tools/setup.sh clickhouse` installs Debian's),
// on a free loopback port, with its data, configuration and log in a folder of the test's own,
// and killed at the end (its data is thrown away). It starts in a fraction of a second.
//
//   if (ClickHouseServer::binary().empty()) GTEST_SKIP() << ClickHouseServer::kSkipLine;
//   ClickHouseServer db(folder.path());
//   ASSERT_TRUE(db.start(&error)) << error;
//   db.query("SELECT 1");
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

class ClickHouseServer {
 public:
  static constexpr const char* kSkipLine =
      "no ClickHouse server given: set TINTWISE_CLICKHOUSE_SERVER to a clickhouse-server binary "
      "(tools/setup.sh clickhouse installs one) to run this test";
  static std::string binary() {
    const char* path = std::getenv("TINTWISE_CLICKHOUSE_SERVER");
    return path ? path : "";
  }

  // The folder keeps the data between a stop() and the next start(). With `game_password`, a
  // user "game" with that password can post too.
  explicit ClickHouseServer(std::filesystem::path folder, std::string game_password = "")
      : folder_(std::move(folder)), game_password_(std::move(game_password)) {
    port_ = free_port();
  }
  ~ClickHouseServer() { stop(); }
  ClickHouseServer(const ClickHouseServer&) = delete;
  ClickHouseServer& operator=(const ClickHouseServer&) = delete;

  int port() const { return port_; }
  // The address the game posts its rows to.
  std::string insert_address() const {
    return "http://127.0.0.1:" + std::to_string(port_) +
           "/?query=INSERT%20INTO%20tintwise.records%20FORMAT%20JSONEachRow";
  }

  // Starts the server and waits until it answers (at most 20 s).
  bool start(std::string* error) {
    write_config();
    std::string config = "--config-file=" + (folder_ / "config.xml").string();
    std::string bin = binary();
    std::vector<char*> argv = {bin.data(), config.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (folder_ / "server.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      *error = "cannot start " + bin;
      pid_ = -1;
      return false;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      if (auto reply = request("GET", "/ping", ""); reply && reply->first == 200) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = "the ClickHouse server did not answer; its log: " + log;
    stop();
    return false;
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // Runs one statement; its answer's text, or nothing with `error` (the server's message).
  std::optional<std::string> query(const std::string& sql, std::string* error = nullptr) {
    auto reply = request("POST", "/", sql);
    if (reply && reply->first == 200) return reply->second;
    if (error) *error = reply ? reply->second : "no answer";
    return std::nullopt;
  }

  // One HTTP/1.0 exchange: the status and the body.
  std::optional<std::pair<int, std::string>> request(const std::string& method,
                                                     const std::string& target,
                                                     const std::string& body) const {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port_));
    timeval limit{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string text;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      std::string out = method + " " + target +
                        " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                        body;
      for (size_t sent = 0; sent < out.size();) {
        ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
      }
      char buffer[65536];
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, size_t(n));
    }
    close(fd);
    const size_t head = text.find("\r\n\r\n");
    if (text.size() < 12 || head == std::string::npos) return std::nullopt;
    return std::make_pair(std::atoi(text.c_str() + 9), text.substr(head + 4));
  }

 private:
  static int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
  }

  // Only the HTTP interface, on loopback; small caches, the time zone UTC.
  void write_config() const {
    const std::string data = (folder_ / "data").string() + "/";
    std::ofstream(folder_ / "config.xml")
        << "<?xml version=\"1.0\"?>\n<yandex>\n"
        << "  <logger><level>warning</level><console>1</console></logger>\n"
        << "  <http_port>" << port_ << "</http_port>\n"
        << "  <listen_host>127.0.0.1</listen_host>\n"
        << "  <path>" << data << "</path>\n  <tmp_path>" << data << "tmp/</tmp_path>\n"
        << "  <user_files_path>" << data << "user_files/</user_files_path>\n"
        << "  <format_schema_path>" << data << "format_schemas/</format_schema_path>\n"
        << "  <mark_cache_size>67108864</mark_cache_size>\n"
        << "  <users_config>users.xml</users_config>\n"
        << "  <default_profile>default</default_profile>\n"
        << "  <default_database>default</default_database>\n"
        << "  <timezone>UTC</timezone>\n</yandex>\n";
    std::ofstream(folder_ / "users.xml")
        << "<?xml version=\"1.0\"?>\n<yandex>\n  <profiles><default/></profiles>\n"
        << "  <users><default><password></password><networks><ip>127.0.0.1</ip></networks>"
        << "<profile>default</profile><quota>default</quota></default>"
        << (game_password_.empty() ? ""
                                   : "<game><password>" + game_password_ +
                                         "</password><networks><ip>127.0.0.1</ip></networks>"
                                         "<profile>default</profile><quota>default</quota></game>")
        << "</users>\n"
        << "  <quotas><default/></quotas>\n</yandex>\n";
  }

  std::filesystem::path folder_;
  std::string game_password_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace testing_support
