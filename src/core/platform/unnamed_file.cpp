// A file that has no name until it is whole: Linux's O_TMPFILE, named by
// linkat through /proc. Elsewhere it cannot be had, and callers fall back on
// a hidden name.
#include <cerrno>
#include <string>

#include "core/platform/platform.h"

#if defined(__linux__)
#define QM_HAVE_UNNAMED_FILES 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#else
#define QM_HAVE_UNNAMED_FILES 0
#endif

namespace qm {

#if QM_HAVE_UNNAMED_FILES

namespace {

std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

int LinkAs(int fd, const std::string& path) {
  if (::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) ==
      0)
    return 0;
  return errno;
}

// A name beside `path` that nothing has: the link is made there and renamed
// over `path`, which replaces whatever is there (a link itself, never what it
// points at).
int LinkOver(int fd, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string hidden = folder + ".qm-new-";
    for (int i = 0; i < 8; ++i) hidden += kLetters[random() % 36];
    const int error = LinkAs(fd, hidden);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    const CleanupToken cleanup = RemoveIfStopped(hidden);
    if (::rename(hidden.c_str(), path.c_str()) == 0) return 0;
    const int renameError = errno;
    ::unlink(hidden.c_str());
    return renameError;
  }
  return EEXIST;
}

}  // namespace

int UnnamedFile::Open(const std::string& folder) {
  Close();
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) return errno;
  // Named, and opened by other programs, through /proc: no use without it.
  if (::access(DescriptorPath(fd_).c_str(), F_OK) != 0) {
    const int error = errno;
    Close();
    return error;
  }
  return 0;
}

int UnnamedFile::Name(const std::string& path) {
  if (fd_ < 0) return EBADF;
  // The usual mode of a user's new file, which an unnamed one is not given.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  const int error = LinkAs(fd_, path);
  return error == EEXIST ? LinkOver(fd_, path) : error;
}

void UnnamedFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

#else

int UnnamedFile::Open(const std::string&) {
  return ENOTSUP;
}

int UnnamedFile::Name(const std::string&) {
  return EBADF;
}

void UnnamedFile::Close() {}

#endif

UnnamedFile::~UnnamedFile() {
  Close();
}

}  // namespace qm
