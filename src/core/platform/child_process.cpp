// Programs started from an argument list: posix_spawn with pipes. Wherever
// there is POSIX this is used, also in the portable build: nothing portable
// starts a program without a shell, and a shell would read the arguments.
#include "core/platform/platform.h"

#if defined(__unix__)
#define QM_HAVE_POSIX_SPAWN 1
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;
#else
#define QM_HAVE_POSIX_SPAWN 0
#endif

#if !defined(QM_PORTABLE) && defined(__unix__)
#define QM_HAVE_POSIX_ACCESS 1
#else
#define QM_HAVE_POSIX_ACCESS 0
#include <filesystem>
#include <system_error>
#endif

namespace qm {

#if QM_HAVE_POSIX_ACCESS

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

#else

bool IsExecutableFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  constexpr fs::perms kRun = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return !ec && fs::is_regular_file(st) && (st.permissions() & kRun) != fs::perms::none;
}

#endif

#if QM_HAVE_POSIX_SPAWN

namespace {

// A write to a program that has gone must fail with EPIPE, not end us.
void IgnoreBrokenPipes() {
  static const bool once = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)once;
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

struct ChildProcess::Handle {
  pid_t pid = -1;
  CleanupToken cleanup;  // killed if a signal stops us
  int input = -1;
  int errors = -1;
  int status = -1;
  ~Handle() {
    CloseIfOpen(input);
    CloseIfOpen(errors);
  }
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args)
    : handle_(std::make_unique<Handle>()) {
  IgnoreBrokenPipes();
  int in[2];
  int err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe to " + program);
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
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
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(err[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
  }
  handle_->pid = pid;
  handle_->cleanup = EndIfStopped(pid);
  handle_->input = in[1];
  handle_->errors = err[0];
}

bool ChildProcess::WriteInput(const uint8_t* data, std::size_t size) {
  const int fd = handle_->input;
  while (size > 0 && fd >= 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return fd >= 0;
}

std::size_t ChildProcess::ReadErrors(char* buffer, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(handle_->errors, buffer, n);
    if (got < 0 && errno == EINTR) continue;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

int ChildProcess::Wait() {
  CloseIfOpen(handle_->input);
  if (handle_->pid > 0) {
    int wstatus = 0;
    while (::waitpid(handle_->pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    handle_->cleanup.Release();  // its number may be another's now
    handle_->status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    handle_->pid = -1;
  }
  return handle_->status;
}

void ChildProcess::Kill() {
  if (handle_->pid > 0) ::kill(handle_->pid, SIGKILL);
  Wait();
}

#else

struct ChildProcess::Handle {};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>&) {
  throw std::runtime_error("cannot start " + program +
                           ": this system cannot start a program from a list of arguments");
}

bool ChildProcess::WriteInput(const uint8_t*, std::size_t) {
  return false;
}

std::size_t ChildProcess::ReadErrors(char*, std::size_t) {
  return 0;
}

int ChildProcess::Wait() {
  return -1;
}

void ChildProcess::Kill() {}

#endif

ChildProcess::~ChildProcess() {
  if (handle_) Kill();
}

}  // namespace qm
