// A new file written whole: POSIX descriptors, or a C stream opened
// exclusively; a new file of a name no other has (mkstemps, or random names
// tried until one is free). The process's number comes with it, for names of
// such files.
#include <cerrno>

#include "core/platform/platform.h"

#if !defined(QM_PORTABLE) && defined(__unix__)
#define QM_HAVE_POSIX_FILES 1
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>
#else
#define QM_HAVE_POSIX_FILES 0
#include <cstdio>
#include <random>
#include <string>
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

int PrivateFolder::Create(const std::string& name, NewFile& file) const {
  file.handle_ = std::make_unique<NewFile::Handle>();
  file.handle_->fd =
      ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  return file.handle_->fd < 0 ? errno : 0;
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

int MakeUniqueFile(std::string& name, int suffix) {
  std::vector<char> chars(name.begin(), name.end());
  chars.push_back('\0');
  const int fd = ::mkstemps(chars.data(), suffix);
  if (fd < 0) return errno;
  ::close(fd);
  name = chars.data();
  return 0;
}

void GiveUsualMode(const std::string& path) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(path.c_str(), 0666 & ~mask);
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

// The folder is the user's alone, and the exclusive open makes nothing
// through a link.
int PrivateFolder::Create(const std::string& name, NewFile& file) const {
  return file.Create(path_ + "/" + name);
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

int MakeUniqueFile(std::string& name, int suffix) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::size_t tail = static_cast<std::size_t>(suffix) + 6;
  if (suffix < 0 || name.size() < tail || name.compare(name.size() - tail, 6, "XXXXXX") != 0) {
    return EINVAL;
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tried = name;
    for (std::size_t i = 0; i < 6; ++i) tried[name.size() - tail + i] = kLetters[random() % 62];
    NewFile file;
    const int error = file.Create(tried);
    if (error == EEXIST) continue;
    if (error == 0) name = tried;
    return error != 0 ? error : file.Close();
  }
  return EEXIST;
}

// A C stream's new file has the usual mode already.
void GiveUsualMode(const std::string&) {}

#endif

NewFile::NewFile() = default;

NewFile::~NewFile() {
  Close();
}

}  // namespace qm
