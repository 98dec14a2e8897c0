// A tiny HTTP/1.1 server on 127.0.0.1 for web request tests. It binds port 0 (the system picks
// a free one), serves fixed responses by path, one connection at a time, and stops and joins
// its thread when destroyed. Requests are read up to a bounded size; it never connects out.
//
//   LoopbackHttpServer server;
//   server.route("/config.json", {200, "{}"});
//   server.route("/slow", LoopbackHttpServer::Response::hanging());  // never answers
//   WebRequest::get_text(worker, server.url("/config.json"));
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class LoopbackHttpServer {
 public:
  struct Response {
    Response(int status = 200, std::string body = {}, std::string content_type = "text/plain")
        : status(status), body(std::move(body)), content_type(std::move(content_type)) {}
    // Keeps the connection open without answering until the client leaves (time-out tests).
    static Response hanging() {
      Response r;
      r.hang = true;
      return r;
    }
    // Sends the head and half of the body, then closes: a reply cut short.
    static Response cut(int status = 200, std::string body = "accepted") {
      Response r(status, std::move(body));
      r.cut_short = true;
      return r;
    }
    int status;
    std::string body;
    std::string content_type;
    bool hang = false;
    bool cut_short = false;
  };

  LoopbackHttpServer() {
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // The order matters: getsockname can report the port the system picked only after bind. The
    // thread starts last because it uses both the socket and the pipe.
    if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, 8) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || pipe(wake_) != 0)
      throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttpServer() { stop(); }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void route(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<std::string> requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
  }
  // Each request whole: its head (request line and headers) and body, at most kMaxBody bytes.
  struct Request {
    std::string head, body;
  };
  std::vector<Request> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

  // A second call does nothing, as the thread is no longer joinable. The byte is never read, so
  // each later poll sees it too. Descriptors are closed only after the join, because the thread
  // polls them until then.
  void stop() {
    if (!thread_.joinable()) return;
    char byte = 1;
    (void)!write(wake_[1], &byte, 1);
    thread_.join();
    close(listen_fd_);
    close(wake_[0]);
    close(wake_[1]);
  }

 private:
  static constexpr size_t kMaxRequest = 16 * 1024;
  static constexpr size_t kMaxBody = 4 * 1024 * 1024;

  // Waits until `fd` is readable; false when the server is stopping instead.
  bool wait_readable(int fd, int timeout_ms = -1) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int n = poll(fds, 2, timeout_ms);
    // A time-out or a failed poll also gives false, and stopping wins when both descriptors are
    // ready.
    return n > 0 && !(fds[1].revents & POLLIN) && (fds[0].revents & (POLLIN | POLLHUP));
  }

  void serve() {
    while (wait_readable(listen_fd_)) {
      int conn = accept(listen_fd_, nullptr, nullptr);
      if (conn < 0) continue;
      handle(conn);
      close(conn);
    }
  }

  void handle(int conn) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequest) {
      if (!wait_readable(conn, 5000)) return;
      ssize_t got = recv(conn, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, size_t(got));
    }
    const size_t head_end = request.find("\r\n\r\n");
    Request whole{request.substr(0, head_end), request.substr(head_end + 4)};
    size_t length = 0;
    for (const char* name : {"Content-Length: ", "content-length: "})
      if (size_t at = whole.head.find(name); at != std::string::npos)
        length = std::min(kMaxBody, size_t(std::stoull(whole.head.substr(at + 16))));
    while (whole.body.size() < length) {
      if (!wait_readable(conn, 5000)) return;
      ssize_t got = recv(conn, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      whole.body.append(buffer, size_t(got));
    }
    size_t start = request.find(' ') + 1, end = request.find(' ', start);
    std::string path =
        start > 0 && end != std::string::npos ? request.substr(start, end - start) : "";
    Response response{404, "not found"};
    {
      std::lock_guard lock(mutex_);
      requested_.push_back(path);
      received_.push_back(std::move(whole));
      if (auto it = routes_.find(path); it != routes_.end()) response = it->second;
    }
    if (response.hang) {
      while (wait_readable(conn) && recv(conn, buffer, sizeof buffer, 0) > 0) {
      }
      return;
    }
    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " Status\r\n" +
                        "Content-Type: " + response.content_type + "\r\n" +
                        "Content-Length: " + std::to_string(response.body.size()) + "\r\n" +
                        "Connection: close\r\n\r\n" + response.body;
    if (response.cut_short) reply.resize(reply.size() - (response.body.size() + 1) / 2);
    for (size_t sent = 0; sent < reply.size();) {
      ssize_t n = send(conn, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += size_t(n);
    }
  }

  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Response> routes_;
  std::vector<std::string> requested_;
  std::vector<Request> received_;
  std::thread thread_;
};

}  // namespace testing_support
