// A web server of a test's own: Debian's nginx on 127.0.0.1 at a free port,
// serving a folder of the test's with range requests and folder listings,
// with its configuration, logs and scratch in a temporary folder. It is
// stopped when the object goes.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/platform/platform.h"
#include "temp_folder.h"

namespace qm::testing {

class WebServer {
 public:
  // Serves `root`; throws std::runtime_error when nginx does not start.
  explicit WebServer(const std::filesystem::path& root) : scratch_(MakeTempFolder("qm-nginx")) {
    // Another program may take a free port between our look and nginx's bind.
    for (int attempt = 0; attempt < 5 && !server_; ++attempt) Start(root, FreePort());
    if (!server_) throw std::runtime_error("nginx did not start: " + Log());
  }
  ~WebServer() {
    server_.reset();  // kills it
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // "http://127.0.0.1:PORT/" + path.
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }
  // The requests served so far, one line each ("HEAD /run/h-1.tif 200").
  std::string Requests() const { return Read(scratch_ / "access.log"); }

 private:
  static int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
      port = ntohs(a.sin_port);
    ::close(fd);
    return port;
  }

  static bool Answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return up;
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string Log() const { return Read(scratch_ / "error.log"); }

  void Start(const std::filesystem::path& root, int port) {
    if (port == 0) return;
    const std::string s = scratch_.string();
    {
      std::ofstream conf(scratch_ / "nginx.conf");
      // One process as the user running the tests: workers of another user
      // could not read the test's private folders.
      conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
           << "pid " << s << "/nginx.pid;\nerror_log " << s << "/error.log;\n"
           << "events { worker_connections 64; }\nhttp {\n"
           << "  log_format requests '$request_method $uri $status';\n"
           << "  access_log " << s << "/access.log requests;\n";
      for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        conf << "  " << temp << "_temp_path " << s << "/" << temp << ";\n";
      conf << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << root.string()
           << ";\n    autoindex on;\n  }\n}\n";
    }
    auto server = std::make_unique<ChildProcess>(
        QM_NGINX,
        std::vector<std::string>{"-p", s, "-c", s + "/nginx.conf", "-e", s + "/error.log"});
    for (int i = 0; i < 500; ++i) {
      if (Answers(port)) {
        server_ = std::move(server);
        port_ = port;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::filesystem::path scratch_;
  std::unique_ptr<ChildProcess> server_;
  int port_ = 0;
};

}  // namespace qm::testing
