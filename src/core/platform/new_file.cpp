// A new file written whole: POSIX descriptors, or a C stream opened
// exclusively. The process's number comes with it, for names of such files.
#include <cerrno>

#include "core/platform/platform.h"

#if !defined(QM_PORTABLE) && defined(__unix__)
#define QM_HAVE_POSIX_FILES 1
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#else
#define QM_HAVE_POSIX_FILES 0
#include <cstdio>
#include <random>
#endif

namespace qm {

#if QM_HAVE_POSIX_FILES

struct NewFile::Handle {
  int fd = -1;
};

int NewFile::Create(const std::string& path) {
  handle_ = std::make_unique<Handle>();
  handle_->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  return handle_->fd < 0 ? errno : 0;
}

int NewFile::Write(const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(handle_->fd, data, std::min<std::size_t>(n, std::size_t{1} << 30));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

int NewFile::Close() {
  if (!handle_ || handle_->fd < 0) return 0;
  const int fd = handle_->fd;
  handle_->fd = -1;
  return ::close(fd) != 0 ? errno : 0;
}

uint64_t ProcessId() {
  return static_cast<uint64_t>(::getpid());
}

#else

struct NewFile::Handle {
  std::FILE* file = nullptr;
};

int NewFile::Create(const std::string& path) {
  handle_ = std::make_unique<Handle>();
  errno = 0;
  handle_->file = std::fopen(path.c_str(), "wbx");
  return handle_->file ? 0 : (errno != 0 ? errno : EIO);
}

int NewFile::Write(const char* data, std::size_t n) {
  errno = 0;
  if (std::fwrite(data, 1, n, handle_->file) == n) return 0;
  return errno != 0 ? errno : EIO;
}

int NewFile::Close() {
  if (!handle_ || !handle_->file) return 0;
  std::FILE* file = handle_->file;
  handle_->file = nullptr;
  errno = 0;
  return std::fclose(file) != 0 ? (errno != 0 ? errno : EIO) : 0;
}

uint64_t ProcessId() {
  static const uint64_t token = std::random_device{}();
  return token;
}

#endif

NewFile::NewFile() = default;

NewFile::~NewFile() {
  Close();
}

}  // namespace qm
