// Programs started from an argument list: fork and exec with pipes. Wherever
// there is POSIX this is used, also in the portable build: nothing portable
// starts a program without a shell, and a shell would read the arguments.
// Not posix_spawn: the child must ask to end with us before it execs.
#include "core/platform/platform.h"

#if defined(__unix__)
#define QM_HAVE_FORK 1
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#else
#define QM_HAVE_FORK 0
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

#if QM_HAVE_FORK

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

// What the child needs between fork and exec, all made before the fork.
struct Start {
  const char* program;
  char** argv;
  pid_t parent;
  sigset_t mask;          // the signals blocked before the fork
  int report;             // why exec failed goes back through it
  std::vector<int> from;  // become its descriptors 0, 1, 2, 3, ... in this order
};

[[noreturn]] void ReportAndExit(int report) {
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// Only async-signal-safe calls: another thread may have held any lock at the
// fork.
[[noreturn]] void ExecInChild(Start& s) {
#if defined(__linux__)
  // Killed when we end, even by SIGKILL; we may have ended before this ran.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != s.parent) ::_exit(127);
#endif
  // None of our handlers may run in it (one removes our partial files).
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN ||
        action.sa_handler == SIG_DFL)
      continue;
    action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &s.mask, nullptr);
  // Out of the way of the numbers they are to take, so that none is lost.
  const int clear = static_cast<int>(s.from.size());
  s.report = ::fcntl(s.report, F_DUPFD_CLOEXEC, clear);
  for (int& fd : s.from) fd = ::fcntl(fd, F_DUPFD_CLOEXEC, clear);
  for (std::size_t i = 0; i < s.from.size(); ++i)
    if (s.from[i] < 0 || ::dup2(s.from[i], static_cast<int>(i)) < 0) ReportAndExit(s.report);
  ::execve(s.program, s.argv, environ);
  ReportAndExit(s.report);
}

// Forks and execs; the child's pid, or throws with why it did not start.
pid_t StartChild(const std::string& program, Start& s) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("cannot start " + program);
  s.report = report[1];
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &s.mask);
  const pid_t pid = ::fork();
  if (pid == 0) ExecInChild(s);
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &s.mask, nullptr);
  ::close(report[1]);
  int error = 0;
  ssize_t n = 0;
  if (pid > 0) {
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
  }
  ::close(report[0]);
  if (pid < 0)
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(forkError));
  if (n == static_cast<ssize_t>(sizeof error)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
  }
  return pid;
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

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<int>& passed)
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
  int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::vector<std::string> store{program};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  Start start{program.c_str(), argv.data(), ::getpid(), {}, -1, {in[0], discard, err[1]}};
  start.from.insert(start.from.end(), passed.begin(), passed.end());
  pid_t pid = -1;
  try {
    pid = StartChild(program, start);
  } catch (...) {
    for (int fd : {in[0], in[1], err[0], err[1], discard}) CloseIfOpen(fd);
    throw;
  }
  ::close(in[0]);
  ::close(err[1]);
  CloseIfOpen(discard);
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

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>&,
                           const std::vector<int>&) {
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

std::string ChildProcess::PassedPath(std::size_t index) {
#if defined(__linux__)
  return "/proc/self/fd/" + std::to_string(3 + index);
#else
  return "/dev/fd/" + std::to_string(3 + index);
#endif
}

ChildProcess::~ChildProcess() {
  if (handle_) Kill();
}

}  // namespace qm
