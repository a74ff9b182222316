#include "core/video/encoder_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace qm {
namespace {

constexpr std::size_t kKeptErrorBytes = 64 * 1024;

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A write to an encoder that has gone must fail with EPIPE, not end us.
void IgnoreBrokenPipes() {
  static const bool once = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)once;
}

}  // namespace

std::optional<std::string> FindOnPath(const std::string& program, const std::string& path) {
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t to = path.find(':', from);
    if (to == std::string::npos) to = path.size();
    const std::string dir = to > from ? path.substr(from, to - from) : ".";
    const std::string candidate = dir + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    from = to + 1;
  }
  return std::nullopt;
}

std::optional<std::string> FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  return FindOnPath(program, path != nullptr ? path : "/usr/bin:/bin");
}

EncoderProcess::EncoderProcess(const std::string& program, const std::vector<std::string>& args) {
  IgnoreBrokenPipes();
  int in[2];
  int err[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe to " + program);
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error("cannot make a pipe from " + program);
  }
  std::vector<std::string> store{program};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(err[1]);
  if (spawned != 0) {
    close(in[1]);
    close(err[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
  }
  input_ = in[1];
  const int from = err[0];
  reader_ = std::thread([this, from] {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(from, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      errors_.append(buffer, static_cast<std::size_t>(n));
      if (errors_.size() > 2 * kKeptErrorBytes) errors_.erase(0, errors_.size() - kKeptErrorBytes);
    }
    close(from);
  });
}

EncoderProcess::~EncoderProcess() {
  Kill();
}

bool EncoderProcess::Write(const uint8_t* data, std::size_t size) {
  while (size > 0 && input_ >= 0) {
    const ssize_t n = write(input_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return input_ >= 0;
}

void EncoderProcess::Wait() {
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
  if (pid_ > 0) {
    int wstatus = 0;
    while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    pid_ = -1;
  }
  if (reader_.joinable()) reader_.join();
}

bool EncoderProcess::Finish() {
  Wait();
  return status_ == 0;
}

void EncoderProcess::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
  Wait();
}

std::string EncoderProcess::ErrorTail(std::size_t lines) const {
  std::vector<std::string> kept;
  std::size_t end = errors_.size();
  while (end > 0 && kept.size() < lines) {
    const std::size_t start = errors_.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    std::string line = errors_.substr(from, end - from);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) kept.insert(kept.begin(), line);
    if (start == std::string::npos) break;
    end = start;
  }
  std::string joined;
  for (const std::string& l : kept) joined += (joined.empty() ? "" : "\n") + l;
  return joined;
}

}  // namespace qm
